/*
 * Writes the album, the JSON metadata named after the folder and the XMP sidecars into the article
 * folder, each only when its setting is on. A failed write is recorded in the article's
 * unwrittenFiles and the other files are still written.
 */
#include "queue/run_files.h"

#include "article/album.h"
#include "article/article_json.h"
#include "article/whole_file.h"
#include "net/download/failure_reason.h"
#include "queue/xmp_sidecar.h"

namespace yj {
namespace {

void Write(const std::filesystem::path& path, std::string_view bytes, ArticleRecord& article) {
  const int error = WriteWholeFile(path, bytes);
  if (error == 0) return;
  // The note names the path and the reason derived from the errno value WriteWholeFile returned.
  article.unwrittenFiles.push_back("无法写入 " + path.string() + "：" + ReasonFromErrno(error));
}

}  // namespace

void WriteRunFiles(ProgramState& state) {
  ArticleRecord& article = state.article;
  // Without an article folder there is nowhere to write, so nothing is written.
  if (article.folder.empty()) return;
  if (state.writeAlbum) Write(article.folder / kAlbumFileName, AlbumHtml(article), article);
  if (state.writeMetadata) {
    Write(article.folder / (article.folderName + ".json"), ArticleJson(article) + "\n", article);
  }
  if (state.writeXmp) WriteXmpSidecars(article);
}

}  // namespace yj
