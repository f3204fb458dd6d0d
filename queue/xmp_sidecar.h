// XMP sidecars (--write-xmp): "n.jpg.xmp" beside each picture with the caption,
// the author, the article's title and the picture's address, which photo
// managers read without the picture itself being touched.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "article/article_record.h"

namespace yj {

// The XMP packet (UTF-8) of one picture of `article`; nothing when the XMP
// library refuses the texts.
std::optional<std::string> XmpPacket(const ArticleRecord& article, const PictureRecord& picture);

// The sidecar's name: the picture's file name with ".xmp" added ("3.jpg.xmp").
std::filesystem::path XmpSidecarPath(const std::filesystem::path& picture);

// Writes the sidecar of every saved or kept picture; a sidecar that cannot be
// made joins the article's files that could not be written, with the reason.
void WriteXmpSidecars(ArticleRecord& article);

}  // namespace yj
