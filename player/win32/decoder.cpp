// Decoding through WIC from memory (for a PNG, only the chunks that make its
// pixels): stream, decoder, first frame, conversion to premultiplied BGRA,
// then the player's own resize.
#include "decoder.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include "picture_header.h"
#include "png_chunks.h"
#include "solution.h"

namespace corvella::player {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  T** operator&() { return &p; }
};

Decoded Refused(Message message) { return Decoded{message, {}, {}}; }

}  // namespace

Decoded DecodePuzzle(std::string_view bytes, std::uint32_t box_width, std::uint32_t box_height,
                     std::uint32_t background) {
  if (const auto refused = CheckPuzzleBytes(bytes)) return Refused(*refused);

  // WIC reads and inflates every chunk whole: it is given only those that make
  // the pixels. The solution is read from the file as it came, by the core.
  std::optional<std::string> pixel_chunks;
  if (Sniff(bytes) == Format::kPng && !(pixel_chunks = PixelChunksOnly(bytes))) return Refused(Message::kNotAPicture);
  const std::string_view decoded_bytes = pixel_chunks ? std::string_view(*pixel_chunks) : bytes;

  const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const bool uninit = SUCCEEDED(init);
  Decoded result = Refused(Message::kNotAPicture);
  {
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    auto* data = reinterpret_cast<BYTE*>(const_cast<char*>(decoded_bytes.data()));
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&factory.p))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(data, DWORD(decoded_bytes.size()))) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                                   &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) &&
        width > 0 && height > 0) {
      // A format the header reader does not know is bounded here, before any pixel is decoded.
      if (!DecodedSizeAllowed(width, height)) {
        result = Refused(Message::kPictureTooLarge);
      } else if (SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
                 SUCCEEDED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppPBGRA,
                                                 WICBitmapDitherTypeNone, nullptr, 0.0,
                                                 WICBitmapPaletteTypeCustom))) {
        Picture full;
        full.width = width;
        full.height = height;
        full.pixels.resize(std::size_t(width) * height);
        if (SUCCEEDED(converter->CopyPixels(nullptr, width * 4, UINT(full.pixels.size() * 4),
                                            reinterpret_cast<BYTE*>(full.pixels.data())))) {
          result.refused.reset();
          if (width > box_width || height > box_height) {
            std::uint32_t w = 0, h = 0;
            FitWithin(width, height, box_width, box_height, w, h);
            result.picture = Resize(full, w, h);
          } else {
            result.picture = std::move(full);
          }
          Flatten(result.picture, background);
        }
      }
    }
  }
  if (uninit) CoUninitialize();
  if (!result.refused) result.solution = ReadSolution(bytes).value_or(std::string());
  return result;
}

}  // namespace corvella::player
