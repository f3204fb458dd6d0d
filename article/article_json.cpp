#include "article/article_json.h"

#include <cstdio>

#include "text/codepage.h"
#include "text/utf8_check.h"

namespace yj {
namespace {

// Builds one object, member by member, with values already in JSON form.
class JsonObject {
 public:
  JsonObject& Raw(const char* name, std::string_view value) {
    json_ += json_.size() == 1 ? "" : ",";
    json_ += JsonString(name);
    json_ += ':';
    json_ += value;
    return *this;
  }
  JsonObject& String(const char* name, std::string_view value) {
    return Raw(name, JsonString(value));
  }
  JsonObject& Number(const char* name, int64_t value) { return Raw(name, std::to_string(value)); }
  std::string Close() { return json_ + "}"; }

 private:
  std::string json_ = "{";
};

std::string PictureJson(const PictureRecord& picture) {
  return JsonObject()
      .Number("number", picture.number)
      .String("caption", picture.caption)
      .String("address", picture.address)
      .String("file", picture.file.string())
      .Number("bytes", picture.bytes)
      .String("result", PictureStateName(picture.state))
      .String("reason", GbkToUtf8(picture.reason))
      .Number("attempts", picture.attempts)
      .Close();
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
  return "\"" +
         EscapeUtf8(text,
                    [](char character, std::string& json) {
                      switch (character) {
                        case '"':
                        case '\\':
                          json += '\\';
                          json += character;
                          break;
                        case '\n':
                          json += "\\n";
                          break;
                        case '\r':
                          json += "\\r";
                          break;
                        case '\t':
                          json += "\\t";
                          break;
                        default:
                          if (static_cast<unsigned char>(character) < 0x20 || character == 0x7F) {
                            char escaped[8];
                            std::snprintf(escaped, sizeof escaped, "\\u%04x", character);
                            json += escaped;
                          } else {
                            json += character;
                          }
                      }
                    }) +
         "\"";
}

std::string ArticleJson(const ArticleRecord& article) {
  std::string pictures = "[";
  for (const PictureRecord& picture : article.pictures) {
    pictures += pictures.size() == 1 ? "" : ",";
    pictures += PictureJson(picture);
  }
  pictures += "]";
  return JsonObject()
      .String("page", article.pageAddress)
      .String("finalAddress", article.finalAddress)
      .String("title", article.title)
      .String("author", article.author)
      .String("music", article.music)
      .String("folder", article.folder.string())
      .Raw("pictureListCut", article.pictureListCut ? "true" : "false")
      .Raw("pictures", pictures)
      .Close();
}

}  // namespace yj
