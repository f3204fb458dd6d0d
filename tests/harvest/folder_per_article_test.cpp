// Two articles may share a title: each keeps a folder of its own, and saving
// an article again finds its folder again.
#include <gtest/gtest.h>

#include <map>

#include "article/article_folder.h"
#include "article/folder_claim.h"
#include "net/download/partial_file.h"
#include "tests/harvest/harvest_fixture.h"

namespace yj {
namespace {

using namespace test;

class FolderPerArticleTest : public HarvestFixture {
 protected:
  // An article titled like the three-photo one, with pictures of its own.
  std::string ServeNamesake(const std::string& name, size_t pictureCount, unsigned seed) {
    std::vector<ArticlePhoto> photos;
    for (size_t i = 1; i <= pictureCount; ++i) {
      const std::string path = "/" + name + "/" + std::to_string(i) + ".jpg";
      namesakePictures_[name].push_back(JpegBytes(5000 + 100 * i, seed + static_cast<unsigned>(i)));
      site_.Serve(path, namesakePictures_[name].back());
      photos.push_back({site_.Url(path), name + std::to_string(i)});
    }
    const std::string path = "/yunjingji.com/article/" + name + ".html";
    site_.Serve(path, ArticlePageUtf8("西湖|晨光", "摄影师乙", "无", photos),
                "text/html; charset=utf-8");
    return site_.Url(path);
  }

  // The pictures of `folder` are exactly `pictures`, 1.jpg on.
  void ExpectPictures(const fs::path& folder, const std::vector<std::string>& pictures) {
    for (size_t i = 0; i < pictures.size(); ++i) {
      EXPECT_TRUE(ReadFile(folder / (std::to_string(i + 1) + ".jpg")) == pictures[i])
          << folder << " " << i + 1;
    }
    EXPECT_FALSE(fs::exists(folder / (std::to_string(pictures.size() + 1) + ".jpg"))) << folder;
  }

  static bool SaysOtherFolder(const RecordingView& view, const std::string& folder) {
    for (const std::string& notice : view.notices) {
      if (notice.find("“" + folder + "”") != std::string::npos) return true;
    }
    return false;
  }

  std::map<std::string, std::vector<std::string>> namesakePictures_;
};

TEST_F(FolderPerArticleTest, AnArticleWithATakenTitleGoesIntoANumberedFolderAndSaysSo) {
  ServeThreePhotoArticle();
  const std::string first = site_.Url(kArticlePath);
  const std::string second = ServeNamesake("b", 2, 40);
  const std::string third = ServeNamesake("c", 1, 50);
  const fs::path firstFolder = ArticleDirectory("西湖 晨光");
  const fs::path secondFolder = ArticleDirectory("西湖 晨光 (2)");
  const fs::path thirdFolder = ArticleDirectory("西湖 晨光 (3)");

  EXPECT_TRUE(Run(first).notices.empty());
  const RecordingView b = Run(second);
  ASSERT_EQ(b.runsFinished.size(), 1u);
  EXPECT_EQ(b.runsFinished[0].folder, secondFolder);
  EXPECT_EQ(b.runsFinished[0].folderName, "西湖 晨光 (2)");
  EXPECT_TRUE(SaysOtherFolder(b, "西湖 晨光 (2)"));
  EXPECT_TRUE(fs::exists(secondFolder / "西湖 晨光 (2).txt"));
  EXPECT_TRUE(fs::exists(secondFolder / "index.html"));
  EXPECT_EQ(Run(third).runsFinished.at(0).folder, thirdFolder);

  // Each folder holds its own article, and saving one again finds its folder.
  ExpectPictures(firstFolder, pictures_);
  ExpectPictures(secondFolder, namesakePictures_["b"]);
  ExpectPictures(thirdFolder, namesakePictures_["c"]);
  EXPECT_NE(ReadFile(firstFolder / "西湖 晨光.txt").find(ToGbk("摄影师甲").bytes),
            std::string::npos);
  const std::vector<std::pair<std::string, fs::path>> again = {
      {second, secondFolder}, {first, firstFolder}, {third, thirdFolder}};
  for (const auto& [address, folder] : again) {
    const RecordingView view = Run(address);
    ASSERT_EQ(view.runsFinished.size(), 1u) << address;
    EXPECT_EQ(view.runsFinished[0].folder, folder);
    EXPECT_EQ(folder == firstFolder, view.notices.empty()) << address;
  }
  ExpectPictures(firstFolder, pictures_);
  EXPECT_FALSE(fs::exists(ArticleDirectory("西湖 晨光 (4)")));
}

TEST_F(FolderPerArticleTest, AFolderWithoutARecordIsTakenAsItIs) {
  // A folder an earlier version of the program made: it held this article, as
  // far as anyone can tell, and its pictures are continued there.
  ServeThreePhotoArticle();
  const fs::path folder = ArticleDirectory("西湖 晨光");
  fs::create_directories(folder);
  const RecordingView view = Run(site_.Url(kArticlePath));
  ASSERT_EQ(view.runsFinished.size(), 1u);
  EXPECT_EQ(view.runsFinished[0].folder, folder);
  EXPECT_EQ(ReadOrigin(folder).value_or(PartialOrigin{}).url, site_.Url(kArticlePath));
}

TEST(NumberedFolderName, KeepsTheNameWithinOneFileNameAtAWholeCharacter) {
  EXPECT_EQ(NumberedFolderName("西湖 晨光", 2), "西湖 晨光 (2)");
  EXPECT_EQ(NumberedFolderName("a", 123), "a (123)");
  // The longest title folder name there is, of three-byte characters.
  std::string longest;
  while (longest.size() + 3 <= kMaxFolderNameUtf8Bytes) longest += "湖";
  const std::string numbered = NumberedFolderName(longest, 12);
  EXPECT_LE(numbered.size(), kMaxFolderNameUtf8Bytes);
  EXPECT_TRUE(numbered.ends_with("湖 (12)")) << numbered;
}

}  // namespace
}  // namespace yj
