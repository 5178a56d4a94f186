// PNG files whose chunks cost a decoder more than their size: text and colour
// profiles that inflate to a gigabyte from a megabyte, and chunks that declare
// two gigabytes and hold a few bytes. Made from good.png by the tests of both
// players, which must show each in the outcome listed, within the same small
// memory; header-only, standard C++ and zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hostile_png {

struct File {
  std::string name;
  std::string bytes;
  std::string outcome;  // as in tests/corpus/expected.tsv; none of them has a solution
};

inline std::string Be32(std::uint32_t value) {
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

inline std::string Chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const auto crc = std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
  return Be32(std::uint32_t(data.size())) + body + Be32(crc);
}

// A zlib stream of `size` zero bytes, deflated a megabyte at a time.
inline std::string DeflatedZeros(std::size_t size) {
  z_stream stream{};
  deflateInit(&stream, 9);
  std::string packed(size / 500 + 1024, '\0');
  const std::string block(1024 * 1024, '\0');
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = uInt(packed.size());
  for (std::size_t left = size; left > 0;) {
    const std::size_t n = left < block.size() ? left : block.size();
    left -= n;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    stream.avail_in = uInt(n);
    deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
  }
  packed.resize(packed.size() - stream.avail_out);
  deflateEnd(&stream);
  return packed;
}

// good_png: tests/corpus/good.png (IHDR, IDAT, IEND; 80 x 40).
inline std::vector<File> Files(const std::string& good_png) {
  using namespace std::string_literals;
  const std::string head = good_png.substr(0, 33);          // signature and IHDR
  const std::string pixels = good_png.substr(33, good_png.size() - 45);  // IDAT
  const std::string end = good_png.substr(good_png.size() - 12);        // IEND
  const std::string gigabyte = DeflatedZeros(std::size_t(1) << 30);
  // Before the pixels, where a decoder reads them while it reads the header.
  std::vector<File> files = {
      {"generated-ztxt-1gib.png", head + Chunk("zTXt", "Description\0\0"s + gigabyte) + pixels + end,
       "picture 80x40"},
      {"generated-itxt-1gib.png", head + Chunk("iTXt", "Description\0\1\0\0\0"s + gigabyte) + pixels + end,
       "picture 80x40"},
      {"generated-iccp-1gib.png", head + Chunk("iCCP", "icc\0\0"s + gigabyte) + pixels + end, "picture 80x40"},
  };
  // Chunks declaring 2 GiB less a little, cut off by the end of the file: no
  // picture, as for any PNG cut off.
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "sPLT", "juNK"})
    files.push_back({"generated-huge-"s + type + ".png", head + Be32(0x7FFFFF00) + type + "0123456789" + pixels + end,
                     "message not-a-picture"});
  files.push_back({"generated-huge-tEXt-after-pixels.png", head + pixels + Be32(0x7FFFFF00) + "tEXt" + "0123456789",
                   "message not-a-picture"});
  return files;
}

}  // namespace hostile_png
