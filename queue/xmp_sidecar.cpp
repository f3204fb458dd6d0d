#include "queue/xmp_sidecar.h"

#include <exiv2/exiv2.hpp>
#include <mutex>

#include "article/whole_file.h"
#include "net/download/failure_reason.h"

namespace yj {
namespace {

// The XMP toolkit keeps global state that must be set up once, before any use
// from more than one thread.
void EnsureXmpReady() {
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

// The value is set directly: read() would take a leading `lang="…"` of a
// caption for a language tag.
void AddLanguageText(Exiv2::XmpData& xmp, const char* key, const std::string& text) {
  Exiv2::LangAltValue value;
  value.value_["x-default"] = text;
  xmp.add(Exiv2::XmpKey(key), &value);
}

}  // namespace

std::optional<std::string> XmpPacket(const ArticleRecord& article, const PictureRecord& picture) {
  EnsureXmpReady();
  try {
    Exiv2::XmpData xmp;
    if (!picture.caption.empty()) AddLanguageText(xmp, "Xmp.dc.description", picture.caption);
    if (!article.title.empty()) AddLanguageText(xmp, "Xmp.dc.title", article.title);
    if (!article.author.empty()) {
      Exiv2::XmpArrayValue creators(Exiv2::xmpSeq);
      creators.read(article.author);  // one item, taken as it is
      xmp.add(Exiv2::XmpKey("Xmp.dc.creator"), &creators);
    }
    Exiv2::XmpTextValue source;
    source.value_ = picture.address;
    xmp.add(Exiv2::XmpKey("Xmp.dc.source"), &source);
    // A file of its own needs no packet wrapper and no padding for editing in
    // place: plain XML, as photo managers write their sidecars.
    std::string packet;
    const auto format = Exiv2::XmpParser::omitPacketWrapper | Exiv2::XmpParser::useCompactFormat;
    if (Exiv2::XmpParser::encode(packet, xmp, static_cast<uint16_t>(format)) != 0) {
      return std::nullopt;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + packet;
  } catch (const Exiv2::AnyError&) {
    return std::nullopt;
  }
}

std::filesystem::path XmpSidecarPath(const std::filesystem::path& picture) {
  std::filesystem::path sidecar = picture;
  sidecar += ".xmp";
  return sidecar;
}

void WriteXmpSidecars(ArticleRecord& article) {
  for (const PictureRecord& picture : article.pictures) {
    if (picture.state != PictureState::kSaved && picture.state != PictureState::kKept) continue;
    if (picture.file.empty()) continue;
    const std::filesystem::path sidecar = XmpSidecarPath(picture.file);
    const std::optional<std::string> packet = XmpPacket(article, picture);
    const int error = packet ? WriteWholeFile(sidecar, *packet) : EINVAL;
    if (error == 0) continue;
    article.unwrittenFiles.push_back("无法写入 " + sidecar.string() + "：" +
                                     ReasonFromErrno(error));
  }
}

}  // namespace yj
