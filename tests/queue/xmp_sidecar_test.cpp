// XMP sidecars: what a photo manager reads back from n.jpg.xmp, and that the
// pictures themselves stay as the server sent them.
#include "queue/xmp_sidecar.h"

#include <exiv2/exiv2.hpp>

#include "tests/queue/queue_fixture.h"
#include "tests/support/file_bytes.h"

namespace yj::test {
namespace {

struct ReadBack {
  std::string description, creator, title, source;
};

// The four fields as the XMP library reads them from the sidecar file.
ReadBack ReadSidecar(const fs::path& file) {
  auto image = Exiv2::ImageFactory::open(file.string());
  image->readMetadata();
  Exiv2::XmpData& xmp = image->xmpData();
  const auto language = [&](const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    if (found == xmp.end()) return std::string("(none)");
    return dynamic_cast<const Exiv2::LangAltValue&>(found->value()).toString("x-default");
  };
  const auto plain = [&](const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    return found == xmp.end() ? std::string("(none)") : found->value().toString(0);
  };
  return {language("Xmp.dc.description"), plain("Xmp.dc.creator"), language("Xmp.dc.title"),
          plain("Xmp.dc.source")};
}

TEST_F(QueueFixture, EverySavedPictureGetsASidecarThatPhotoManagersRead) {
  ServePictures(3);
  site_.Remove(PicturePath(3));  // fails: no sidecar
  state_->writeXmp = true;
  state_->article.title = "Ελληνικά 旅行 😀";
  state_->article.author = "Müller 작가";
  // Texts GBK cannot hold, markup and a leading language tag are kept as they are.
  state_->article.pictures[0].caption = "Ünïcödé 🌄 <b>&</b>";
  state_->article.pictures[1].caption = "lang=\"de\" 山";
  const RecordingView view = RunQueue();
  ASSERT_EQ(view.runsFinished.size(), 1u);

  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    const PictureRecord& picture = view.runsFinished[0].pictures[static_cast<size_t>(n - 1)];
    EXPECT_TRUE(ReadFile(Target(n)) == pictures_[static_cast<size_t>(n - 1)]);
    const fs::path sidecar = directory_ / (std::to_string(n) + ".jpg.xmp");
    ASSERT_TRUE(fs::exists(sidecar));
    const ReadBack back = ReadSidecar(sidecar);
    EXPECT_EQ(back.description, picture.caption);
    EXPECT_EQ(back.creator, "Müller 작가");
    EXPECT_EQ(back.title, "Ελληνικά 旅行 😀");
    EXPECT_EQ(back.source, site_.Url(PicturePath(n)));
  }
  EXPECT_FALSE(fs::exists(directory_ / "3.jpg.xmp"));
  // Nothing else of the folder changed: no sidecar unless asked for.
  state_->writeXmp = false;
  fs::remove(directory_ / "1.jpg.xmp");
  RunQueue();
  EXPECT_FALSE(fs::exists(directory_ / "1.jpg.xmp"));
}

TEST(XmpSidecar, IsNamedAfterThePictureFile) {
  EXPECT_EQ(XmpSidecarPath("/a/b/12.jpg"), fs::path("/a/b/12.jpg.xmp"));
  EXPECT_EQ(XmpSidecarPath("5(1).jpg"), fs::path("5(1).jpg.xmp"));
}

}  // namespace
}  // namespace yj::test
