/*
 * Checks the PNG encoder in two ways: by looking at fixed byte positions in a tiny file, and by
 * decoding its output and comparing the pixels with those that went in. Input that can't make an
 * image must throw.
 */
#include "io/png_writer.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <memory>

#include "base/error.h"

namespace orvu {
namespace {

struct Decoded {
  int width = 0, height = 0, channels = 0;
  std::string pixels;
};

/// Reads the PNG back with gdk-pixbuf, an independent decoder.
Decoded decode(const std::string& png) {
  // The image belongs to the loader, so the loader has to live until the pixels are copied out.
  std::unique_ptr<GdkPixbufLoader, decltype(&g_object_unref)> loader(
      gdk_pixbuf_loader_new_with_type("png", nullptr), g_object_unref);
  EXPECT_TRUE(gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()),
                                      png.size(), nullptr));
  // Closing tells the loader that no more data comes, and reports a file that was cut off.
  EXPECT_TRUE(gdk_pixbuf_loader_close(loader.get(), nullptr));
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
  Decoded decoded{gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image),
                  gdk_pixbuf_get_n_channels(image)};
  const int stride = gdk_pixbuf_get_rowstride(image);
  const auto* pixels = reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(image));
  for (int row = 0; row < decoded.height; ++row) {
    // A row in memory may be longer than its pixels, so only the pixels are copied and the padding
    // is left behind.
    decoded.pixels.append(pixels + row * stride, size_t(decoded.width) * decoded.channels);
  }
  return decoded;
}

TEST(PngWriter, OnePixelKeepsItsAlphaAndTheHeaderSaysRgba) {
  const std::string pixel("\x12\x34\x56\x78", 4);
  const std::string png = encode_png(1, 1, pixel);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // The signature takes 8 bytes, the chunk's length and type 4 each, and width and height 4 each,
  // which puts the bit depth at 24.
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 6);  // colour type
  // The file ends with the end chunk's type and its 4-byte checksum.
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
  const Decoded decoded = decode(png);
  EXPECT_EQ(decoded.channels, 4);
  EXPECT_EQ(decoded.pixels, pixel);
}

TEST(PngWriter, RowsComeBackAsGiven) {
  std::string pixels;
  // The values pass 255 and wrap, so the filter meets negative differences too: byte 3 is 122 and
  // byte 7 is 14, which is stored as 148.
  for (int at = 0; at < 7 * 5 * 4; ++at) pixels.push_back(static_cast<char>(at * 37 + 11));
  const Decoded decoded = decode(encode_png(7, 5, pixels));
  EXPECT_EQ(decoded.width, 7);
  EXPECT_EQ(decoded.height, 5);
  EXPECT_EQ(decoded.pixels, pixels);
}

TEST(PngWriter, RefusesAnEmptyImageAndShortPixels) {
  EXPECT_THROW(encode_png(0, 3, ""), Error);
  // Four pixels need 16 bytes, so this is one short.
  EXPECT_THROW(encode_png(2, 2, std::string(15, '\0')), Error);
}

}  // namespace
}  // namespace orvu
