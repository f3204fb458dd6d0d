#include "harvest/fetch_page.h"

#include "net/web/web_request.h"

namespace yj {

FetchedPage FetchPage(const Text& address, const NetworkSettings&) {
  FetchedPage page;
  page.text = TextFromBytes(WebRequest(address));
  page.ok = !page.text.empty();
  page.finalAddress = address;
  return page;
}

Text FetchPageText(const Text& address) {
  return TextFromBytes(WebRequest(address));
}

}  // namespace yj
