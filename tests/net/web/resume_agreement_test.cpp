// Both picture transfers take the same resume decision for the same answer: the
// same file, the same outcome and the same requests, whichever transfer ran.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <tuple>

#include "net/download/partial_file.h"
#include "net/socket/http_download.h"
#include "net/web/picture_transfer.h"
#include "tests/net/web/picture_fixture.h"

namespace yj {
namespace {

using test::LoopbackServer;
using test::RecordedRequest;
using test::Reply;

// Every Case runs once with each of these transfers.
enum class Transfer { kSocket, kLibcurl };

// Each case's partial file holds a prefix of these 5000 bytes.
const std::string kPicture = PictureBytes(5000);

struct Case {
  const char* name;
  size_t partialBytes;  // the partial file holds this much of the picture
  // The answer to the range request; the fresh request always gets the whole picture.
  std::function<Reply()> rangeAnswer;
  DownloadResult result;
  // 1 means the range request alone finished the job; 2 means a fresh full request followed it.
  size_t requests;
  bool saved;  // 1.jpg holds the picture; otherwise the partial file is as it was
};

// Range(1000, 5000) gives "Content-Range: bytes 1000-4999/5000", since the last byte's index is
// total - 1.
std::string Range(size_t first, size_t total) {
  return "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(total - 1) + "/" +
         std::to_string(total);
}

// The partial file always carries the origin ETag "v1". A 206 that continues at the file's size
// with "v1" is appended in one request. A 206 at another offset or with a new ETag is dropped and
// refetched. A 416 whose total equals the file's size means the file is complete, while another
// total forces a refetch. A 200 replaces the file, and a 404 fails.
const Case kCases[] = {
    {"206 continuing the file", 1000,
     [] {
       return Reply::Http(206, kPicture.substr(1000), {Range(1000, 5000), "ETag: \"v1\""});
     },
     DownloadResult::kOk, 1, true},
    {"206 at another offset", 1000,
     [] {
       return Reply::Http(206, kPicture, {Range(0, 5000), "ETag: \"v1\""});
     },
     DownloadResult::kOk, 2, true},
    {"206 of a changed picture", 1000,
     [] {
       return Reply::Http(206, kPicture.substr(1000), {Range(1000, 5000), "ETag: \"v2\""});
     },
     DownloadResult::kOk, 2, true},
    {"416 at the file's size", 5000,
     [] { return Reply::Http(416, "", {"Content-Range: bytes */5000"}); }, DownloadResult::kOk, 1,
     true},
    {"416 with another total", 1000,
     [] { return Reply::Http(416, "", {"Content-Range: bytes */999"}); }, DownloadResult::kOk, 2,
     true},
    {"200 instead of a range", 1000, [] { return Reply::Http(200, kPicture); }, DownloadResult::kOk,
     1, true},
    {"404", 1000, [] { return Reply::Http(404, "gone"); }, DownloadResult::kBadAnswer, 1, false},
};

// PictureFixture supplies socket_, session_, progress_ and the file helpers; the parameter is one
// Transfer combined with one Case.
class ResumeAgreementTest : public PictureFixture,
                            public testing::WithParamInterface<std::tuple<Transfer, Case>> {};

TEST_P(ResumeAgreementTest, TheAnswerDecidesAloneWhateverTheTransfer) {
  const auto& [transfer, c] = GetParam();
  // Only a request with a Range header gets the case's answer; a fresh request gets the whole
  // picture under ETag "v2".
  LoopbackServer server([&](const RecordedRequest& request) {
    if (request.HasHeader("Range")) return c.rangeAnswer();
    return Reply::Http(200, kPicture, {"ETag: \"v2\""});
  });
  const PictureRequest request = RequestFor(server.Url("/p/1.jpg"));
  const std::filesystem::path partial = PartialPathFor(request.target);
  const std::string before = kPicture.substr(0, c.partialBytes);
  test::WriteFile(partial, before);
  // The origin record stores the address and ETag "v1" beside the partial file, and resume
  // compares the answer against it.
  ASSERT_TRUE(WriteOrigin(partial, {request.address, "\"v1\""}));

  // The request, the progress and the server are identical for both transfers, so any difference
  // in the outcome comes from the transfer.
  const DownloadOutcome outcome = transfer == Transfer::kSocket
                                      ? HttpDownload(socket_, request, progress_)
                                      : CurlPictureTransfer(*session_, request, progress_);
  EXPECT_EQ(outcome.result, c.result) << outcome.reason;
  EXPECT_EQ(server.RequestCount(), c.requests);
  // Success must leave exactly the picture in the target and remove the partial file. Failure must
  // leave no target and the partial file byte-for-byte as written.
  if (c.saved) {
    EXPECT_TRUE(ReadFile(request.target) == kPicture);
    EXPECT_FALSE(std::filesystem::exists(partial));
  } else {
    EXPECT_FALSE(std::filesystem::exists(request.target));
    EXPECT_TRUE(ReadFile(partial) == before);
  }
}

// The name is the transfer followed by the case name with every character that is not a letter or
// digit replaced by '_'. For example, kSocket with "416 at the file's size" becomes
// "socket_416_at_the_file_s_size".
std::string CaseName(const testing::TestParamInfo<std::tuple<Transfer, Case>>& info) {
  std::string name = std::get<0>(info.param) == Transfer::kSocket ? "socket_" : "libcurl_";
  for (const char* c = std::get<1>(info.param).name; *c != '\0'; ++c) {
    // The cast to unsigned char keeps isalnum away from negative char values, on which it is
    // undefined.
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return name;
}

// Combine yields 2 transfers times 7 cases, 14 instances in all.
INSTANTIATE_TEST_SUITE_P(BothTransfers, ResumeAgreementTest,
                         testing::Combine(testing::Values(Transfer::kSocket, Transfer::kLibcurl),
                                          testing::ValuesIn(kCases)),
                         CaseName);

}  // namespace
}  // namespace yj
