// Text processing on a generated article page of about 2 MB with 500 photos:
// cutting values between markers, caption replacements, the harvest's two
// patterns through RegexObject, and the conversions of a page between UTF-8
// and GBK.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "text/codepage.h"
#include "text/regex_object.h"
#include "text/text_helpers.h"

namespace {

constexpr int kPhotos = 500;
constexpr size_t kPageBytes = 2 * 1024 * 1024;

const char kTitlePattern[] = "<title>(.+)</title>\r";
const char kPicturePattern[] =
    "style=\"display:none\" photo='(.+?jpg)'.+?[\\s\\S]*?class=\"articleContent-text text "
    "text-font\" style=.+?>(.+)</div>";

// The article page in UTF-8, as a site that announces UTF-8 sends it.
std::string MakeUtf8Page() {
  std::string head =
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
      "<title>西湖十景 · 春日游记</title>\r\n</head>\r\n<body>\r\n"
      "<div class=\"info\">作者：<span class=\"juxauthor\">云游的旅人</span></div>\r\n"
      "<div class=\"music\"><a href=\"http://127.0.0.1/m/1.mp3\" title=\"背景音乐\" "
      "target=\"_blank\">春江花月夜</a></div>\r\n";
  const std::string filler =
      "<div class=\"line\"><span class=\"note\">湖光山色，烟雨楼台，"
      "a quiet walk along the Su causeway</span></div>\r\n";
  const std::string tail = "<div id=\"footer\">版权所有 footer</div>\r\n</body>\r\n</html>\r\n";
  // Filler lines per photo so that the page comes to about kPageBytes.
  const size_t fillerLines = (kPageBytes - head.size()) / kPhotos / filler.size();

  std::string page = head;
  page.reserve(kPageBytes + 64 * 1024);
  for (int i = 1; i <= kPhotos; ++i) {
    const std::string n = std::to_string(i);
    page += "<div class=\"photo\"><img style=\"display:none\" photo='http://127.0.0.1/p/" + n +
            ".jpg' src=\"http://127.0.0.1/s/" + n + ".jpg\" alt=\"\"/>\r\n";
    for (size_t line = 0; line < fillerLines; ++line) page += filler;
    page += "<div class=\"articleContent-text text text-font\" style=\"font-size:14px\">第" + n +
            "张：断桥残雪<br>远处是保俶塔<BR>more</div>\r\n";
  }
  return page + tail;
}

const std::string& Utf8Page() {
  static const std::string page = MakeUtf8Page();
  return page;
}

// The same page in GBK, as a site that announces GBK sends it.
const yj::GbkBytes& GbkPage() {
  static const yj::GbkBytes page = yj::ToGbk(Utf8Page());
  return page;
}

void SetPageBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_TextBetween_Author(benchmark::State& state) {
  const std::string& page = Utf8Page();
  for (auto _ : state) {
    benchmark::DoNotOptimize(yj::TextBetween(page, "\"juxauthor\">", "</span>"));
  }
}
BENCHMARK(BM_TextBetween_Author);

// Markers near the end: the whole page is scanned character by character.
void BM_TextBetween_Footer(benchmark::State& state) {
  const std::string& page = Utf8Page();
  const std::string start = "<div id=#引号footer#引号>";
  for (auto _ : state) {
    benchmark::DoNotOptimize(yj::TextBetween(page, start, "</div>"));
  }
  SetPageBytes(state, page.size());
}
BENCHMARK(BM_TextBetween_Footer)->Unit(benchmark::kMillisecond);

void BM_ReplaceMany_WholePage(benchmark::State& state) {
  const std::string& page = Utf8Page();
  for (auto _ : state) {
    benchmark::DoNotOptimize(yj::ReplaceMany(page, std::nullopt, 0, false, "<br>", " "));
  }
  SetPageBytes(state, page.size());
}
BENCHMARK(BM_ReplaceMany_WholePage)->Unit(benchmark::kMillisecond);

void BM_Regex_Title(benchmark::State& state) {
  const std::string& page = Utf8Page();
  for (auto _ : state) {
    yj::RegexObject regex;
    regex.Search(kTitlePattern, page);
    benchmark::DoNotOptimize(regex.SubMatchText(1, 1));
  }
  SetPageBytes(state, page.size());
}
BENCHMARK(BM_Regex_Title)->Unit(benchmark::kMillisecond);

// The harvest's picture loop: the search, then both groups of every match and
// the caption's "<br>" replacement.
void BM_Regex_Pictures(benchmark::State& state) {
  const std::string& page = Utf8Page();
  for (auto _ : state) {
    yj::RegexObject regex;
    regex.Search(kPicturePattern, page);
    const int count = regex.MatchCount();
    if (count != kPhotos) state.SkipWithError("wrong number of pictures");
    for (int i = 1; i <= count; ++i) {
      benchmark::DoNotOptimize(regex.SubMatchText(i, 1));
      benchmark::DoNotOptimize(
          yj::ReplaceMany(regex.SubMatchText(i, 2), std::nullopt, 0, false, "<br>", " "));
    }
  }
  SetPageBytes(state, page.size());
}
BENCHMARK(BM_Regex_Pictures)->Unit(benchmark::kMillisecond);

void BM_Utf8ToGbk(benchmark::State& state) {
  const std::string& page = Utf8Page();
  for (auto _ : state) benchmark::DoNotOptimize(yj::ToGbk(page));
  SetPageBytes(state, page.size());
}
BENCHMARK(BM_Utf8ToGbk)->Unit(benchmark::kMillisecond);

void BM_GbkToUtf8(benchmark::State& state) {
  const yj::GbkBytes& page = GbkPage();
  for (auto _ : state) benchmark::DoNotOptimize(yj::ToUtf8(page));
  SetPageBytes(state, page.bytes.size());
}
BENCHMARK(BM_GbkToUtf8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
