/*
 * Builds JSON text for an article and its picture records by string concatenation, with keys in a
 * fixed order. JsonString quotes and escapes text, keeps multi-byte UTF-8 sequences as they are
 * and replaces bytes that start no valid sequence. AddField inserts values already encoded:
 * numbers as decimal text, strings through JsonString.
 */
#include "queue/article_json.h"

#include <cstdio>

#include "queue/utf8_check.h"
#include "text/codepage.h"

namespace yj {
namespace {

// The value goes in raw, so the caller must pass valid JSON.
void AddField(std::string& json, const char* name, const std::string& value) {
  json += JsonString(name);
  json += ':';
  json += value;
}

std::string PictureJson(const PictureRecord& picture) {
  std::string json = "{";
  AddField(json, "number", std::to_string(picture.number));
  json += ',';
  AddField(json, "caption", JsonString(picture.caption));
  json += ',';
  AddField(json, "address", JsonString(picture.address));
  json += ',';
  AddField(json, "file", JsonString(picture.file.string()));
  json += ',';
  AddField(json, "bytes", std::to_string(picture.bytes));
  json += ',';
  AddField(json, "result", JsonString(PictureStateName(picture.state)));
  json += ',';
  // Only the reason goes through GbkToUtf8 before quoting.
  AddField(json, "reason", JsonString(GbkToUtf8(picture.reason)));
  json += ',';
  AddField(json, "attempts", std::to_string(picture.attempts));
  json += '}';
  return json;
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
  // Reached only for a value outside the listed states; it falls back to "waiting".
  return "waiting";
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  // Only a lower bound: escapes make the result longer.
  json.reserve(text.size() + 2);
  for (size_t index = 0; index < text.size();) {
    const auto byte = static_cast<unsigned char>(text[index]);
    const size_t length = Utf8CharLength(text, index);
    // A length of 0 marks a byte that starts no valid sequence; it is replaced and skipped one
    // byte at a time, so a lone 0xFF gives one replacement character.
    if (length == 0) {
      json += kReplacementCharacter;
      ++index;
      continue;
    }
    if (length > 1) {
      // Multi-byte characters are copied unescaped.
      json.append(text.substr(index, length));
    } else if (byte == '"' || byte == '\\') {
      json += '\\';
      json += static_cast<char>(byte);
    } else if (byte == '\n') {
      json += "\\n";
    } else if (byte == '\r') {
      json += "\\r";
    } else if (byte == '\t') {
      json += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += static_cast<char>(byte);
    }
    index += length;
  }
  json += '"';
  return json;
}

std::string ArticleJson(const ArticleRecord& article) {
  std::string json = "{";
  AddField(json, "page", JsonString(article.pageAddress));
  json += ',';
  AddField(json, "finalAddress", JsonString(article.finalAddress));
  json += ',';
  AddField(json, "title", JsonString(article.title));
  json += ',';
  AddField(json, "author", JsonString(article.author));
  json += ',';
  AddField(json, "music", JsonString(article.music));
  json += ',';
  AddField(json, "folder", JsonString(article.folder.string()));
  json += ',';
  AddField(json, "pictureListCut", article.pictureListCut ? "true" : "false");
  // Pictures are written in record order.
  json += ",\"pictures\":[";
  for (size_t i = 0; i < article.pictures.size(); ++i) {
    if (i > 0) json += ',';
    json += PictureJson(article.pictures[i]);
  }
  json += "]}";
  return json;
}

}  // namespace yj
