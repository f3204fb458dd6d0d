#include "harvest/fetch_page.h"

#include "net/web/web_request.h"

namespace yj {

Text FetchPageText(const Text& address) {
  return TextFromBytes(WebRequest(address));
}

}  // namespace yj
