#include "article/summary_file.h"

#include "article/whole_file.h"

namespace yj {

GbkBytes SummaryBytes(const ArticleRecord& article) {
  // The colon after 背景音乐 is an ASCII one, unlike the two before it.
  std::string text = "图片标题：" + article.title + " 拍摄作者：" + article.author +
                     " 背景音乐:" + article.music + "\r\n";
  for (const PictureRecord& picture : article.pictures) {
    text +=
        "图片编号：" + std::to_string(picture.number) + "  图片描述：" + picture.caption + "\r\n";
  }
  return ToGbk(text);
}

std::filesystem::path SummaryFilePath(const ArticleRecord& article) {
  return article.folder / (article.folderName + ".txt");
}

int WriteSummaryFile(const ArticleRecord& article) {
  return WriteWholeFile(SummaryFilePath(article), SummaryBytes(article).bytes);
}

}  // namespace yj
