#include "article/article_json.h"

#include <nlohmann/json.hpp>

#include "text/utf8_check.h"

namespace yj {
namespace {

// Members keep the order they are set in, as readers of earlier output saw them.
using Json = nlohmann::ordered_json;

// The library refuses bytes that are no UTF-8; a page may hold such bytes, and
// they are shown as U+FFFD, one for each byte, as the album shows them.
std::string ValidUtf8(std::string_view text) {
  return EscapeUtf8(text, [](char character, std::string& output) { output += character; });
}

// One line of JSON. DEL is escaped as well: it is a control character that
// some terminals act on when the output is shown.
std::string Dump(const Json& json) {
  const std::string dumped = json.dump();
  std::string line;
  line.reserve(dumped.size());
  for (const char character : dumped) {
    if (character == 0x7F) {
      line += "\\u007f";
    } else {
      line += character;
    }
  }
  return line;
}

Json PictureJson(const PictureRecord& picture) {
  return Json{{"number", picture.number},
              {"caption", ValidUtf8(picture.caption)},
              {"address", ValidUtf8(picture.address)},
              {"file", ValidUtf8(picture.file.string())},
              {"bytes", picture.bytes},
              {"result", PictureStateName(picture.state)},
              {"reason", ValidUtf8(picture.reason)},
              {"attempts", picture.attempts}};
}

}  // namespace

const char* PictureStateName(PictureState state) {
  switch (state) {
    case PictureState::kWaiting:
      return "waiting";
    case PictureState::kDownloading:
      return "downloading";
    case PictureState::kSaved:
      return "saved";
    case PictureState::kKept:
      return "kept";
    case PictureState::kFailed:
      return "failed";
  }
  return "waiting";
}

std::string JsonString(std::string_view text) {
  return Dump(Json(ValidUtf8(text)));
}

std::string ArticleJson(const ArticleRecord& article, const ArticleJsonNotes& notes) {
  Json pictures = Json::array();
  for (const PictureRecord& picture : article.pictures) pictures.push_back(PictureJson(picture));
  Json json{
      {"page", ValidUtf8(article.pageAddress)},   {"finalAddress", ValidUtf8(article.finalAddress)},
      {"title", ValidUtf8(article.title)},        {"author", ValidUtf8(article.author)},
      {"music", ValidUtf8(article.music)},        {"folder", ValidUtf8(article.folder.string())},
      {"pictureListCut", article.pictureListCut}, {"pictures", std::move(pictures)}};
  if (!notes.failure.empty()) json["failure"] = ValidUtf8(notes.failure);
  if (notes.savedBefore) json["savedBefore"] = true;
  return Dump(json);
}

}  // namespace yj
