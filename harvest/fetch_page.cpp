#include "harvest/fetch_page.h"

#include "net/web/web_request.h"
#include "text/codepage.h"

namespace yj {

FetchedPage FetchPage(const std::string& address, const NetworkSettings& settings) {
  WebRequestReport report;
  const std::string body = WebRequestWithReport(address, settings, report);
  FetchedPage page;
  page.finalAddress = report.finalAddress.empty() ? std::string(address) : report.finalAddress;
  if (!report.complete || report.status < 200 || report.status >= 300) {
    page.reason = report.reason;
    return page;
  }
  page.ok = true;
  // A zero byte inside a page must not cut it short: it reads as a space.
  page.utf8 = body;
  // The harvest still reads the page as GBK until it moves to UTF-8.
  page.text = Utf8ToGbkText(body);
  for (char& byte : page.text) {
    if (byte == '\0') byte = ' ';
  }
  return page;
}

std::string FetchPageText(const std::string& address) {
  return TextFromBytes(WebRequest(address));
}

}  // namespace yj
