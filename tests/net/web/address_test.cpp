// Cutting addresses into host, port and path by the plain text rules.
#include "net/web/address.h"

#include "gtest/gtest.h"

namespace yj {
namespace {

struct AddressCase {
  const char* address;
  const char* host;
  const char* hostWithPort;
  int port;
  const char* path;
};

class AddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, CutsHostPortAndPath) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(HostFromAddress(c.address), c.host);
  EXPECT_EQ(HostFromAddress(c.address, true), c.hostWithPort);
  EXPECT_EQ(PortFromAddress(c.address), c.port);
  EXPECT_EQ(PathFromAddress(c.address), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTest,
    testing::Values(
        AddressCase{"Some.Host:8080/Dir/Page?q=1", "some.host", "some.host:8080", 8080,
                    "/Dir/Page?q=1"},
        AddressCase{"HTTPS://Some.Host:8080/Dir/Page?q=1", "some.host", "some.host:8080", 8080,
                    "/Dir/Page?q=1"},
        AddressCase{"https://Some.Host/Dir/", "some.host", "some.host", 443, "/Dir/"},
        AddressCase{"Some.Host", "some.host", "some.host", 80, "/"},
        AddressCase{"Some.Host?q=1", "some.host?q=1", "some.host?q=1", 80, "/"},
        AddressCase{"Some.Host:/Dir", "some.host", "some.host:", 0, "/Dir"},
        AddressCase{"Some.Host:abc/Dir", "some.host", "some.host:abc", 0, "/Dir"},
        AddressCase{"HTTP://Some.Host:8080", "some.host", "some.host:8080", 8080, "/"},
        AddressCase{"http://Some.Host/A/B#Frag", "some.host", "some.host", 80, "/A/B#Frag"},
        // Without a scheme, a later "http://" (here in the query) gives the host.
        AddressCase{"Some.Host/p?u=http://Other.Host/X", "other.host", "other.host", 80, "/X"},
        // The port is read after the last ":", full-width digits as ASCII ones.
        AddressCase{"Some.Host:1:８０/", "some.host", "some.host:1:８０", 80, "/"},
        // Characters outside ASCII pass lower-casing untouched; only ASCII letters fold.
        AddressCase{"http://XÄ.Host/P", "xÄ.host", "xÄ.host", 80, "/P"},
        // "https" as the first five characters, even without "://", means port 443.
        AddressCase{"httpsite.org/x", "httpsite.org", "httpsite.org", 443, "/x"},
        // The host is searched from the start of the address: a one-letter host
        // is found inside the scheme, and the path starts at the scheme's "/".
        AddressCase{"http://t/x", "t", "t", 80, "//t/x"}, AddressCase{"", "", "", 80, "/"}));

}  // namespace
}  // namespace yj
