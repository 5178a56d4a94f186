#include "png_fit.h"

#include <QRgb>
#include <spng.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "picture_header.h"
#include "png_chunks.h"
#include "row_fitter.h"

namespace corvella::player {

namespace {

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

}  // namespace

QImage DecodePngFitted(std::string_view bytes, QSize screen) {
  const std::optional<std::string> chunks = PixelChunksOnly(bytes);
  if (!chunks) return {};
  const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
  spng_ihdr header{};
  if (!context || spng_set_png_buffer(context.get(), chunks->data(), chunks->size()) != 0 ||
      spng_get_ihdr(context.get(), &header) != 0 || header.interlace_method != SPNG_INTERLACE_NONE ||
      !DecodedSizeAllowed(header.width, header.height))
    return {};
  spng_trns transparency{};
  const bool alpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                     header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                     spng_get_trns(context.get(), &transparency) == 0;
  if (spng_decode_image(context.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
    return {};

  const QSize full(int(header.width), int(header.height));
  const bool larger = !screen.isEmpty() && (full.width() > screen.width() || full.height() > screen.height());
  const QSize shown = larger ? full.scaled(screen, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)) : full;
  QImage image(shown, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.isNull()) return {};
  auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());  // 32-bit rows are never padded
  std::optional<RowFitter> fitter;
  std::vector<std::uint32_t> fitted_row;
  if (larger) {
    fitter.emplace(header.width, header.height, std::uint32_t(shown.width()), std::uint32_t(shown.height()), pixels);
    fitted_row.resize(header.width);
  }
  // Rows as libspng gives them, four bytes a pixel in the order R, G, B, A.
  std::vector<std::uint32_t> rgba(header.width);
  for (std::uint32_t y = 0; y < header.height; ++y) {
    const int status = spng_decode_row(context.get(), rgba.data(), rgba.size() * 4);
    const bool last = y + 1 == header.height;
    if (status != 0 && !(status == SPNG_EOI && last)) return {};
    // An opaque row is shrunk as it came (each channel on its own, so their
    // order does not matter) and put in Qt's order once it is small.
    if (larger && !alpha) {
      fitter->AddRow(rgba.data());
      continue;
    }
    std::uint32_t* row = larger ? fitted_row.data() : pixels + std::size_t(y) * header.width;
    const auto* in = reinterpret_cast<const unsigned char*>(rgba.data());
    for (std::uint32_t x = 0; x < header.width; ++x, in += 4) row[x] = qPremultiply(qRgba(in[0], in[1], in[2], in[3]));
    if (larger) fitter->AddRow(row);
  }
  if (larger && !alpha) {
    for (std::size_t i = 0, n = std::size_t(shown.width()) * shown.height(); i < n; ++i) {
      const std::uint32_t p = pixels[i];  // bytes R, G, B, A: A << 24 | B << 16 | G << 8 | R
      pixels[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
    }
  }
  return image;
}

}  // namespace corvella::player
