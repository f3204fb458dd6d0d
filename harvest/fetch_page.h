// Fetching the article page.
#pragma once

#include <string>

#include "net/download/network_settings.h"

namespace yj {

struct FetchedPage {
  bool ok = false;
  std::string text;          // the page decoded once, by its charset; a zero byte becomes a space
  std::string finalAddress;  // after redirects: the base of relative picture addresses
  std::string reason;        // why the page could not be had (HTTP status, time-out, ...)
};

// A plain GET of `address` under `settings` (proxy, trusted CAs).
FetchedPage FetchPage(const std::string& address, const NetworkSettings& settings = {});

}  // namespace yj
