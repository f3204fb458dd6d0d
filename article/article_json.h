// One article as a JSON object: the metadata file of an article folder and the
// command line's --json both print this.
//
// {"page": address as given, "finalAddress": after redirects, "title", "author",
//  "music", "folder": the article folder's path, "pictureListCut": true when the
//  page may hold more pictures than were read,
//  "pictures": [{"number", "caption", "address", "file": the picture's path,
//  "bytes": size of the saved file, "result": "saved" | "kept" | "failed" |
//  "waiting" | "downloading", "reason": why it failed (empty otherwise),
//  "attempts"}]}; last, when they apply, "failure": why the article was not
// saved, and "savedBefore": true for an article a download archive skipped.
// Texts are the page's own, whole; the object is one line.
#pragma once

#include <string>
#include <string_view>

#include "article/article_record.h"

namespace yj {

// What the run adds to the article's own fields.
struct ArticleJsonNotes {
  std::string_view failure;  // UTF-8; empty: none
  bool savedBefore = false;
};

std::string ArticleJson(const ArticleRecord& article, const ArticleJsonNotes& notes = {});

// `text` as a JSON string literal with its quotes: quote, backslash and the
// control characters escaped, bytes that are no valid UTF-8 written as U+FFFD.
std::string JsonString(std::string_view text);

// The word for a picture's state in the JSON ("saved", "kept", ...).
const char* PictureStateName(PictureState state);

}  // namespace yj
