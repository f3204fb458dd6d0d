#include "queue/run_files.h"

#include "net/download/failure_reason.h"
#include "queue/album.h"
#include "queue/article_json.h"
#include "queue/whole_file.h"
#include "queue/xmp_sidecar.h"
#include "text/codepage.h"

namespace yj {
namespace {

void Write(const std::filesystem::path& path, std::string_view bytes, WindowPort& window) {
  const int error = WriteWholeFile(path, bytes);
  if (error == 0) return;
  window.Notice(Utf8ToGbkText("无法写入 " + path.string() + "：") + ReasonFromErrno(error));
}

}  // namespace

void WriteRunFiles(const ProgramState& state, WindowPort& window) {
  const ArticleRecord& article = state.article;
  if (article.folder.empty()) return;
  if (state.writeAlbum) Write(article.folder / kAlbumFileName, AlbumHtml(article), window);
  if (state.writeMetadata) {
    Write(article.folder / (article.folderName + ".json"), ArticleJson(article) + "\n", window);
  }
  if (state.writeXmp) WriteXmpSidecars(article, window);
}

}  // namespace yj
