/*
 * Converts between plain pixel vectors and PNG bytes through QImage, in two independent functions
 * that keep no state between calls. Both go through Format_ARGB32, so the alpha stays straight.
 */
#include "platform/lumraster/QtImagePeer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstring>

namespace NSLumRasterPeer {

std::vector<std::uint8_t> EncodePngWithQt(std::int32_t width, std::int32_t height,
                                          const std::vector<std::uint32_t>& pixels) {
  // The product is taken in std::size_t, and a pixel count that does not match gives an empty
  // result before any image is made.
  if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) return {};
  QImage image(width, height, QImage::Format_ARGB32);
  for (std::int32_t y = 0; y < height; ++y)
    std::memcpy(image.scanLine(y), pixels.data() + std::size_t(y) * std::size_t(width),
                std::size_t(width) * sizeof(std::uint32_t));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::int64_t DecodePngWithQt(const std::vector<std::uint8_t>& bytes) {
  QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "PNG");
  // A failed read leaves a null image, which stays null through the conversion and reports width
  // 0.
  if (image.format() != QImage::Format_ARGB32) image = image.convertToFormat(QImage::Format_ARGB32);
  return image.width();
}

}  // namespace NSLumRasterPeer
