/*
 * Draws each demo picture pixel by pixel and encodes it to JPEG in memory with libjpeg. PixelAt
 * derives every pixel from the index alone: glinting water below the horizon, two hills, and a sky
 * gradient with a sun disc, all tinted by a hue from kSkyHues. DrawDemoPicture fills, clamps and
 * rounds one RGB row at a time and passes it to the encoder.
 */
#include "demo/demo_picture.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "demo/demo_site.h"

namespace yj {
namespace {

constexpr int kSkyHues[] = {28, 205, 330, 95, 265};
constexpr int kJpegQuality = 85;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// Hue in degrees, saturation and value 0..255, as colour pickers give them.
Rgb FromHsv(int hue, int saturation, int value) {
  const double s = saturation / 255.0, v = value / 255.0;
  const double c = v * s;
  const double h = std::fmod(hue, 360) / 60.0;
  const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  const double m = v - c;
  const Rgb sectors[] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
  // For hue 205, h is about 3.42, so sector 3 (0, x, c) is used: full blue and partial green. The
  // min keeps the index within the six sectors.
  const Rgb base = sectors[std::min(5, static_cast<int>(h))];
  return {(base.r + m) * 255, (base.g + m) * 255, (base.b + m) * 255};
}

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Height of the hills over the horizon at `x`: two soft humps.
double HillHeight(double x, double width, int index) {
  const double first =
      (45 + 8 * index) * std::exp(-std::pow((x - width * 0.22) / (width * 0.16), 2));
  const double second =
      (70 - 6 * index) * std::exp(-std::pow((x - width * 0.72) / (width * 0.18), 2));
  return std::max(first, second) + 10;
}

Rgb PixelAt(int index, int x, int y) {
  const int hue = kSkyHues[static_cast<size_t>(index) % std::size(kSkyHues)];
  const double width = kDemoPictureWidth, height = kDemoPictureHeight;
  const double horizon = height * 0.6;
  const double sunX = width * (0.2 + 0.15 * index), sunY = horizon * 0.45;
  const double sunRadius = 22 + 3 * index;
  if (y >= horizon) {
    const Rgb water =
        Mix(FromHsv(hue, 100, 175), FromHsv(hue + 10, 210, 55), (y - horizon) / (height - horizon));
    // Glints are the first 2 rows of each 12-row band, in six bands, narrowing by 4 pixels per
    // band around the sun's x: band 0 lies within 30 pixels, band 5 within 10.
    const int line = static_cast<int>(y - horizon - 8) / 12;
    const bool glint = line >= 0 && line < 6 && static_cast<int>(y - horizon - 8) % 12 < 2 &&
                       std::fabs(x - sunX) < 30 - line * 4;
    return glint ? Mix(water, {255, 255, 240}, 0.43) : water;
  }
  // Hills cover the sky where they rise above this row. Their crests sit near 22% and 72% of the
  // width, and they are never lower than 10 pixels.
  if (horizon - y < HillHeight(x, width, index)) return FromHsv(hue + 150, 110, 70);
  Rgb sky = Mix(FromHsv(hue, 200, 110), FromHsv(hue + 30, 80, 250), y / horizon);
  const double distance = std::hypot(x - sunX, y - sunY) / sunRadius;
  if (distance < 1) {
    const Rgb sun = distance < 0.55
                        ? Mix({255, 252, 225}, FromHsv(hue + 40, 110, 255), distance / 0.55)
                        : FromHsv(hue + 40, 110, 255);
    // Within 0.55 of the radius the sun is opaque, fading from near white to its tint. From there
    // to the rim it blends linearly into the sky.
    sky = Mix(sun, sky, distance < 0.55 ? 0 : (distance - 0.55) / 0.45);
  }
  return sky;
}

// libjpeg reports fatal errors through a callback that must not return.
struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void LeaveOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

}  // namespace

std::string DrawDemoPicture(int index) {
  std::vector<unsigned char> row(static_cast<size_t>(kDemoPictureWidth) * 3);
  jpeg_compress_struct info{};
  ErrorTrap trap{};
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = LeaveOnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // setjmp returns nonzero only when LeaveOnError jumps back after a libjpeg failure, and the
  // picture then comes out empty.
  if (setjmp(trap.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&info);
  // libjpeg allocates and grows buffer itself and reports its length in size once compression
  // finishes. The buffer is released with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kDemoPictureWidth;
  info.image_height = kDemoPictureHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < kDemoPictureHeight; ++y) {
    for (int x = 0; x < kDemoPictureWidth; ++x) {
      const Rgb pixel = PixelAt(index, x, y);
      unsigned char* out = &row[static_cast<size_t>(x) * 3];
      out[0] = static_cast<unsigned char>(std::lround(std::clamp(pixel.r, 0.0, 255.0)));
      out[1] = static_cast<unsigned char>(std::lround(std::clamp(pixel.g, 0.0, 255.0)));
      out[2] = static_cast<unsigned char>(std::lround(std::clamp(pixel.b, 0.0, 255.0)));
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

}  // namespace yj
