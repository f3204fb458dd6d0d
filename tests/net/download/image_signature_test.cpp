/*
 * Checks three things: how the picture check reads a body's first bytes, how addresses are
 * encoded, and the failure texts. Table rows list the signatures the check must accept as images,
 * the bodies it must refuse, and the short prefixes for which it must ask for more bytes. A second
 * argument of true marks the body as ended, so any undecided answer becomes no picture. The last
 * two tests fix the percent-encoding of non-ASCII addresses and the reason strings built from HTTP
 * statuses and errno values.
 */
#include "net/download/image_signature.h"

#include <gtest/gtest.h>

#include <string>

#include "net/download/failure_reason.h"
#include "net/download/web_address.h"

namespace yj {
namespace {

using namespace std::string_literals;

// One table row: the name printed on failure, the leading bytes given to the check, and the answer
// expected for them.
struct SignatureCase {
  const char* name;
  // The rows build these with the s suffix wherever the bytes hold a zero, so the string keeps its
  // full length instead of ending at the first zero byte.
  std::string bytes;
  ImageCheck expected;
};

TEST(ImageSignature, TellsPicturesFromOtherBodies) {
  const SignatureCase cases[] = {
      {"jpeg", "\xFF\xD8\xFF\xE0\x00\x10JFIF"s, ImageCheck::kImage},
      {"png", "\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDR"s, ImageCheck::kImage},
      {"gif87", "GIF87a\x01\x00"s, ImageCheck::kImage},
      {"gif89", "GIF89a\x01\x00"s, ImageCheck::kImage},
      {"webp", "RIFF\x24\x00\x00\x00WEBPVP8 "s, ImageCheck::kImage},
      {"bmp", "BM\x36\x00\x00\x00"s, ImageCheck::kImage},
      {"avif",
       "\x00\x00\x00\x20"
       "ftypavif"s,
       ImageCheck::kImage},
      {"heic",
       "\x00\x00\x00\x18"
       "ftypheic"s,
       ImageCheck::kImage},
      {"html error page", "<!DOCTYPE html><html>", ImageCheck::kNotImage},
      {"text", "not found", ImageCheck::kNotImage},
      {"riff that is no webp", "RIFF\x24\x00\x00\x00WAVEfmt "s, ImageCheck::kNotImage},
      {"too short to tell", "\xFF\xD8"s, ImageCheck::kNeedMore},
      {"riff, kind still unknown", "RIFF\x24\x00"s, ImageCheck::kNeedMore},
      {"empty", "", ImageCheck::kNeedMore},
  };
  // All rows run inside one test, so the row name is streamed into each failure message to tell
  // them apart.
  for (const SignatureCase& c : cases) {
    EXPECT_EQ(CheckImageSignature(c.bytes), c.expected) << c.name;
  }
}

// With the end flag set, a prefix too short to decide and an empty body both count as no picture.
TEST(ImageSignature, ABodyThatEndsUndecidedIsNoPicture) {
  EXPECT_EQ(CheckImageSignature("\xFF\xD8"s, true), ImageCheck::kNotImage);
  EXPECT_EQ(CheckImageSignature("", true), ImageCheck::kNotImage);
  // Two bytes already settle this case, so the end flag changes nothing here.
  EXPECT_EQ(CheckImageSignature("BM", true), ImageCheck::kImage);
}

TEST(PictureAddress, AsciiStaysByteForByteOthersArePercentEncodedUtf8) {
  // Bytes that are already printable ASCII pass through unchanged, including an existing %20, the
  // query and the ampersand.
  EXPECT_EQ(EncodeAddress("http://h/a%20b/1.jpg?x=1&y"), "http://h/a%20b/1.jpg?x=1&y");
  // Each byte of a multi-byte UTF-8 sequence becomes its own upper-case %XX triple, so three bytes
  // give nine characters.
  EXPECT_EQ(EncodeAddress("http://h/\xE5\x9B\xBE/1.jpg"), "http://h/%E5%9B%BE/1.jpg");  // "图"
  EXPECT_EQ(EncodeAddress("http://h/\xE2\x82\xAC.jpg"), "http://h/%E2%82%AC.jpg");      // "€"
}

TEST(FailureReason, NamesTheCause) {
  // The reason phrase is optional; without it only the status number follows the HTTP prefix.
  EXPECT_EQ(ReasonHttpStatus(404, "Not Found"), "HTTP 404 Not Found");
  EXPECT_EQ(ReasonHttpStatus(503), "HTTP 503");
  EXPECT_EQ(ReasonFromErrno(ENOSPC), "磁盘已满");
  EXPECT_EQ(ReasonFromErrno(EACCES), "没有写入权限");
  EXPECT_EQ(ReasonFromErrno(ECONNREFUSED), "连接被拒绝");
  // An errno without a text of its own must still give a non-empty reason.
  EXPECT_FALSE(ReasonFromErrno(EILSEQ).empty());
  EXPECT_EQ(ReasonNotImage("text/html"), "不是图片（text/html）");
}

}  // namespace
}  // namespace yj
