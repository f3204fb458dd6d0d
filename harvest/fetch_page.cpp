#include "harvest/fetch_page.h"

#include <algorithm>

#include "net/web/web_request.h"

namespace yj {

FetchedPage FetchPage(const std::string& address, const NetworkSettings& settings) {
  WebRequestReport report;
  std::string body = WebRequestWithReport(address, settings, report);
  FetchedPage page;
  page.finalAddress = report.finalAddress.empty() ? address : report.finalAddress;
  if (!report.complete || report.status < 200 || report.status >= 300) {
    page.reason = report.reason;
    return page;
  }
  page.ok = true;
  // A zero byte inside a page must not cut it short: it reads as a space.
  std::replace(body.begin(), body.end(), '\0', ' ');
  page.text = std::move(body);
  return page;
}

}  // namespace yj
