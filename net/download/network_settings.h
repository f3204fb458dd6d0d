// How the program reaches the network: proxy and trusted certificates.
#pragma once

#include <string>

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
};

}  // namespace yj
