// A small forwarding HTTP proxy on 127.0.0.1 for tests: "CONNECT host:port"
// opens a tunnel (https through the proxy), and a request in absolute form
// ("GET http://host:port/path HTTP/1.1") is passed on to its server in origin
// form, one request per connection. It only ever connects to loopback
// addresses, and records the request line of everything it carried.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace yj::test {

class ForwardingProxy {
 public:
  ForwardingProxy();
  ~ForwardingProxy();  // stops accepting, ends every tunnel, joins its threads
  ForwardingProxy(const ForwardingProxy&) = delete;
  ForwardingProxy& operator=(const ForwardingProxy&) = delete;

  uint16_t port() const;
  std::string Url() const;  // "http://127.0.0.1:<port>"
  // The request lines carried ("CONNECT localhost:443 HTTP/1.1", ...), in arrival order.
  std::vector<std::string> RequestLines() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace yj::test
