// How the program reaches the network: proxy, trusted certificates, the
// user's cookies and the rate limit.
#pragma once

#include <memory>
#include <string>

#include "net/download/cookie_jar.h"
#include "net/download/rate_limit.h"

namespace yj {

struct NetworkSettings {
  // --proxy URL: carries the page and every picture. Empty: the environment's
  // http_proxy, https_proxy, all_proxy and no_proxy (and the upper-case
  // forms but HTTP_PROXY, as curl reads them); none of them set: a direct
  // connection.
  std::string proxy;
  // PEM bundle and directory of trusted CAs; empty: SSL_CERT_FILE and
  // SSL_CERT_DIR, else the system's store.
  std::string caFile;
  std::string caDirectory;
  // --cookies FILE: sent to the page and to the pictures they match. Null: none.
  std::shared_ptr<const CookieJar> cookies;
  // --limit-rate: one budget for every picture of the run, whichever transfer
  // and job carries it. Null: no limit.
  std::shared_ptr<RateLimit> rateLimit;
};

}  // namespace yj
