// Fetching the article page.
#pragma once

#include <string>

#include "net/download/network_settings.h"
#include "text/text_operations.h"

namespace yj {

struct FetchedPage {
  bool ok = false;
  std::string text;          // GBK: the page in the code page; a zero byte becomes a space
  std::string utf8;          // the page as UTF-8, decoded by its declared character set,
                             // for the texts that must not lose what GBK cannot hold
  std::string finalAddress;  // after redirects: the base of relative picture addresses
  std::string reason;        // GBK, why the page could not be had (HTTP status, time-out, ...)
};

// A plain GET of `address` under `settings` (proxy, trusted CAs).
FetchedPage FetchPage(const std::string& address, const NetworkSettings& settings = {});

// The page as UTF-8 text: a plain GET decoded by its character set; a failed
// request gives the empty text.
std::string FetchPageText(const std::string& address);

}  // namespace yj
