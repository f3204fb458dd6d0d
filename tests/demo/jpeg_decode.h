// Decodes JPEG bytes with libjpeg, for tests that look at a picture's pixels.
#pragma once

#include <jpeglib.h>

#include <array>
#include <csetjmp>
#include <optional>
#include <string>
#include <vector>

namespace yj::test {

// rgb holds height rows, each of width times three bytes in red, green, blue order.
struct DecodedJpeg {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // rows of width x 3 bytes

  std::array<unsigned char, 3> Pixel(int x, int y) const {
    // The offset is (y * width + x) * 3. With width 10, pixel (2, 1) reads bytes 36 to 38. x and y
    // must lie inside the image.
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

namespace detail {
// manager is the first member, so libjpeg's err pointer to it can be cast back to the whole trap.
struct JpegErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};
// Replaces libjpeg's error exit. Control jumps back to the setjmp in DecodeJpeg instead of ending
// the process.
[[noreturn]] inline void LeaveJpeg(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorTrap*>(info->err)->jump, 1);
}
}  // namespace detail

inline std::optional<DecodedJpeg> DecodeJpeg(const std::string& bytes) {
  jpeg_decompress_struct info{};
  detail::JpegErrorTrap trap{};
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = detail::LeaveJpeg;
  DecodedJpeg image;
  // setjmp returns nonzero only when LeaveJpeg jumps back. The decompressor is then destroyed and
  // no image is returned.
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  // Set before jpeg_start_decompress, so every pixel comes out as three RGB bytes.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  while (info.output_scanline < info.output_height) {
    // Each scanline is decoded straight into its own row of rgb.
    JSAMPROW row =
        &image
             .rgb[static_cast<size_t>(info.output_scanline) * static_cast<size_t>(image.width) * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

}  // namespace yj::test
