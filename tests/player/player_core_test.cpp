// The player's rules, the same on both systems (run natively and under
// Wine): declared sizes read from headers, the file checks before any
// decoder, the solution's text from every PNG text chunk and the JPEG
// comment, the decode child's answer, the test hook's report, and solving.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <zlib.h>

#include "decode_protocol.h"
#include "bounds.h"
#include "hostile_png.h"
#include "messages.h"
#include "picture_header.h"
#include "png_chunks.h"
#include "solution.h"
#include "solving.h"
#include "state_report.h"

namespace corvella::player {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Self-contained, so that the same file also builds with the sanitizers alone.
std::string ReadFile(const fs::path& path) {
  // Binary mode matters under Wine, where text mode would turn CR LF into LF and spoil the
  // pictures. A file that cannot be opened gives an empty string and no error.
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string Corpus(const char* name) { return ReadFile(fs::path(CORVELLA_CORPUS) / name); }

using hostile_png::Be32;
using hostile_png::Chunk;

std::string Deflated(const std::string& text) {
  // compressBound gives the worst-case size, so the buffer cannot be too small. compress2 then
  // overwrites size with the length really used, and the resize below cuts the string to it.
  uLongf size = compressBound(uLong(text.size()));
  std::string out(size, '\0');
  ::compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              uLong(text.size()), 9);
  out.resize(size);
  return out;
}

// good.png with one more chunk before its end.
std::string PngWith(const std::string& chunk) {
  std::string png = Corpus("good.png");
  // The last 12 bytes are the IEND chunk: 4 of length, 4 of type, no data and 4 of checksum.
  // Inserting there puts the new chunk after the pixels, and a reader that stops at the first IDAT
  // would miss it.
  png.insert(png.size() - 12, chunk);
  return png;
}

// good.jpg with a comment segment of `text` after its start marker.
std::string JpegWithComment(const std::string& text) {
  const std::string jpeg = Corpus("good.jpg");
  // A JPEG segment's length counts its own two bytes but not the marker. It is written high byte
  // first: 600 characters give 602, or 0x025A, stored as 02 5A. The field holds at most 65,535, so
  // the text may have up to 65,533 bytes.
  const std::size_t length = text.size() + 2;
  return jpeg.substr(0, 2) + "\xFF\xFE" + char(length >> 8) + char(length & 0xFF) + text + jpeg.substr(2);
}

TEST(DeclaredSize, ReadFromEachFormatsHeader) {
  const struct {
    const char* file;
    HeaderVerdict verdict;
    // The sides are 64 bits wide because a header can declare more than a signed 32-bit number
    // holds, such as the 2,147,483,648 lines below. For kBroken and kUnknown both sides are
    // expected to be 0.
    std::uint64_t width, height;
  } cases[] = {
      {"good.png", HeaderVerdict::kSized, 80, 40},
      {"good.jpg", HeaderVerdict::kSized, 120, 90},
      {"huge-header.png", HeaderVerdict::kSized, 50000, 50000},
      {"huge-header.jpg", HeaderVerdict::kSized, 50000, 50000},
      {"large-header.jpg", HeaderVerdict::kSized, 8000, 6000},
      {"huge-declared.bmp", HeaderVerdict::kSized, 50000, 50000},
      {"huge-topdown.bmp", HeaderVerdict::kSized, 4, 2147483648ull},
      {"huge-screen.gif", HeaderVerdict::kSized, 65535, 65535},
      {"huge-frame.gif", HeaderVerdict::kSized, 65535, 65535},
      {"huge-declared.tiff", HeaderVerdict::kSized, 100000, 100000},
      {"icon-large-png.ico", HeaderVerdict::kSized, 256, 256},  // what its directory says
      {"height-from-dnl.jpg", HeaderVerdict::kBroken, 0, 0},
      {"truncated.jpg", HeaderVerdict::kBroken, 0, 0},
      {"stray-byte-huge-frame.jpg", HeaderVerdict::kBroken, 0, 0},  // its scan header runs past the end
      {"random.bin", HeaderVerdict::kUnknown, 0, 0},
      {"good.svg", HeaderVerdict::kUnknown, 0, 0},
      {"empty.lim", HeaderVerdict::kUnknown, 0, 0},
  };
  for (const auto& c : cases) {
    // kBroken is for a recognised format whose header cannot be followed to a size; kUnknown is
    // for bytes that match no format known here, an empty file among them.
    const DeclaredPicture declared = ReadDeclaredSize(Corpus(c.file));
    EXPECT_EQ(declared.verdict, c.verdict) << c.file;
    EXPECT_EQ(declared.width, c.width) << c.file;
    EXPECT_EQ(declared.height, c.height) << c.file;
  }
}

TEST(DeclaredSize, EveryCutOfAHeaderIsSafe) {
  for (const char* name :
       {"good.png", "good.jpg", "huge-frame.gif", "huge-declared.bmp", "huge-declared.tiff", "icon-large-png.ico"}) {
    const std::string whole = Corpus(name);
    // This tries each prefix from 0 bytes up to one short of the whole file, so a cut falls inside
    // each field of the header in turn.
    for (std::size_t size = 0; size < whole.size(); ++size) {
      const DeclaredPicture declared = ReadDeclaredSize(std::string_view(whole).substr(0, size));
      // A cut may come out as broken, unknown or sized, since the size can already be complete.
      // What may not happen is a verdict of kSized with a zero side, which would pass for a real
      // size.
      EXPECT_FALSE(declared.verdict == HeaderVerdict::kSized && (declared.width == 0 || declared.height == 0));
    }
  }
}

TEST(PuzzleChecks, WhatIsRefusedBeforeAnyDecoderSeesIt) {
  const std::string good = Corpus("good.jpg");
  const struct {
    const char* what;
    std::string bytes;
    // No value means the file passes on to the decoder; it does not mean that the file is a
    // picture. That is why random bytes and the SVG have none, while a recognised format that is
    // damaged or too large is refused here.
    std::optional<Message> refused;
  } cases[] = {
      {"a whole JPEG", good, std::nullopt},
      {"a JPEG with 64 KB after its end marker", good + std::string(64 * 1024, 'v'), std::nullopt},
      {"a JPEG cut before its end marker", good.substr(0, good.size() - 2), Message::kNotAPicture},
      {"a JPEG cut in its scan", Corpus("truncated.jpg"), Message::kNotAPicture},
      {"a JPEG declaring 50,000 x 50,000", Corpus("huge-header.jpg"), Message::kPictureTooLarge},
      {"a PNG declaring 50,000 x 50,000", Corpus("huge-header.png"), Message::kPictureTooLarge},
      {"a TIFF declaring 100,000 x 100,000", Corpus("huge-declared.tiff"), Message::kPictureTooLarge},
      {"a GIF frame beyond its screen", Corpus("huge-frame.gif"), Message::kPictureTooLarge},
      {"a BMP 2^31 lines high", Corpus("huge-topdown.bmp"), Message::kPictureTooLarge},
      {"a PNG with no IHDR first", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'), Message::kNotAPicture},
      {"nothing", "", Message::kEmptyFile},
      {"bytes no reader here knows", Corpus("random.bin"), std::nullopt},  // left to the decoder
      {"a vector", Corpus("good.svg"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckPuzzleBytes(c.bytes), c.refused) << c.what;
  // The limit is on the product of the sides: 8192 x 8192 = 67,108,864 pixels is still allowed,
  // and one more column of 8,192 is not.
  EXPECT_TRUE(DecodedSizeAllowed(8192, 8192));
  EXPECT_FALSE(DecodedSizeAllowed(8192, 8193));
  // Cut to 32 bits, a width of 2^40 would become 0 and seem to fit, so the sides must stay 64 bits
  // wide through the check.
  EXPECT_FALSE(DecodedSizeAllowed(std::uint64_t(1) << 40, 1));
}

TEST(Solution, TheTextRuleForEveryFormat) {
  const struct {
    const char* what;
    std::string raw;
    TextEncoding encoding;
    // No value means the text is not shown at all: bad UTF-8, blank or overlong text is dropped
    // whole, not repaired or shortened. Blanks around the text go, CR LF becomes a single line
    // feed, and other control characters become spaces. The literal "A\tB\x01" "C" is split
    // because \x01C would be read as one character.
    std::optional<std::string> solution;
  } cases[] = {
      {"plain", "NAVE + TTA = NAVETTA", TextEncoding::kUtf8, "NAVE + TTA = NAVETTA"},
      {"Latin-1 letters", "PERCH\xC8", TextEncoding::kLatin1, "PERCH\u00C8"},
      {"UTF-8 letters", "CITT\xC3\x80 \xE2\x82\xAC", TextEncoding::kUtf8, "CITT\u00C0 \u20AC"},
      {"not UTF-8", "NAVE \xFF\xFE = NAVETTA", TextEncoding::kUtf8, std::nullopt},
      {"an overlong form", "\xC0\xAF", TextEncoding::kUtf8, std::nullopt},
      {"a surrogate", "\xED\xA0\x80", TextEncoding::kUtf8, std::nullopt},
      {"a cut-off sequence", "CITT\xC3", TextEncoding::kUtf8, std::nullopt},
      {"blanks and line breaks around", "  NAVE =\r\n NAVETTA \n", TextEncoding::kUtf8, "NAVE =\n NAVETTA"},
      {"control characters", "A\tB\x01" "C", TextEncoding::kLatin1, "A B C"},
      {"blank", " \n ", TextEncoding::kUtf8, std::nullopt},
      {"empty", "", TextEncoding::kLatin1, std::nullopt},
      {"500 characters", std::string(kMaxSolutionChars, 'A'), TextEncoding::kLatin1,
       std::string(kMaxSolutionChars, 'A')},
      {"500 two-byte characters", [] {
         std::string s;
         // Each round adds one character of two bytes. The limit counts characters, so a text with
         // twice as many bytes as kMaxSolutionChars must still be accepted.
         for (std::size_t i = 0; i < kMaxSolutionChars; ++i) s += "\xC3\x80";
         return s;
       }(), TextEncoding::kUtf8, [] {
         std::string s;
         for (std::size_t i = 0; i < kMaxSolutionChars; ++i) s += "\xC3\x80";
         return s;
       }()},
      {"501 characters", std::string(kMaxSolutionChars + 1, 'A'), TextEncoding::kUtf8, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SolutionText(c.raw, c.encoding), c.solution) << c.what;
}

TEST(Solution, FromEveryKindOfTextChunkAndTheJpegComment) {
  // The s suffix keeps the NUL that divides the keyword from the text; as a plain C string this
  // would end after "Description". 0xC8 is È in Latin-1, which tEXt uses, and comes back as UTF-8.
  const std::string latin1_text = "Description\0PERCH\xC8"s;
  const struct {
    const char* what;
    std::string bytes;
    // Only the keyword Description yields a solution. In zTXt a method byte follows the NUL: 0
    // means zlib, so the case with 1 gives nothing although its data is intact. The comment cases
    // show that 500 characters pass and 600 do not.
    std::optional<std::string> solution;
  } cases[] = {
      {"tEXt, Latin-1", Corpus("solution-latin1.png"), "PERCH\u00C8 & <b>NO</b>"},
      {"the JPEG comment, UTF-8", Corpus("solution-utf8-comment.jpg"), "CITT\u00C0"},
      {"zTXt", Corpus("solution-ztxt.png"),
       "PALLA + CANE + STRO = PALLACANESTRO, UNA SOLUZIONE LUNGA PI\u00D9 DI QUARANTA CARATTERI"},
      {"compressed iTXt, UTF-8", Corpus("solution-itxt-compressed.png"),
       "CANE = CANE, CON UN SEGNO CHE IL LATIN-1 NON HA: \u20AC E ANCORA TESTO"},
      {"plain iTXt that is not UTF-8", Corpus("description-invalid-utf8.png"), std::nullopt},
      {"a JPEG comment that is not UTF-8", Corpus("description-invalid-utf8.jpg"), std::nullopt},
      {"tEXt after the pixels", PngWith(Chunk("tEXt", latin1_text)), "PERCH\u00C8"},
      {"another keyword", PngWith(Chunk("tEXt", "Title\0NAVE"s)), std::nullopt},
      {"zTXt of another method", PngWith(Chunk("zTXt", "Description\0\1"s + Deflated("NAVE"))), std::nullopt},
      {"zTXt that is not zlib", PngWith(Chunk("zTXt", "Description\0\0"s + "NAVE")), std::nullopt},
      {"zTXt of 2,001 letters", PngWith(Chunk("zTXt", "Description\0\0"s + Deflated(std::string(2001, 'A')))),
       std::nullopt},
      {"a JPEG comment of 600 characters", JpegWithComment(std::string(600, 'A')), std::nullopt},
      {"a JPEG comment of 500 characters", JpegWithComment(std::string(500, 'A')), std::string(500, 'A')},
      {"no description", Corpus("good.png"), std::nullopt},
      {"not a picture", Corpus("random.bin"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadSolution(c.bytes), c.solution) << c.what;
}

TEST(Solution, ACompressedTextIsInflatedNoFurtherThanTheLimit) {
  // 64 MiB of text in 64 KiB (a file ten times larger holds a gigabyte):
  // the inflate stops after kMaxSolutionBytes + 1 bytes.
  z_stream stream{};
  ASSERT_EQ(deflateInit(&stream, 9), Z_OK);
  // One mebibyte is ample for the output, as deflate shrinks a run of equal bytes about a
  // thousandfold: 64 MiB come to roughly 64 KiB.
  std::string packed(1024 * 1024, '\0');
  const std::string block(1024 * 1024, 'A');
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = uInt(packed.size());
  for (int i = 0; i < 64; ++i) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    stream.avail_in = uInt(block.size());
    // The same block is fed 64 times, and only the last call asks to finish. That call must return
    // Z_STREAM_END; Z_OK there would mean that the output buffer ran full and the stream is
    // incomplete.
    ASSERT_EQ(deflate(&stream, i == 63 ? Z_FINISH : Z_NO_FLUSH), i == 63 ? Z_STREAM_END : Z_OK);
  }
  // avail_out is the room left over, so the difference is the length of the stream. It has to be
  // read before deflateEnd.
  packed.resize(packed.size() - stream.avail_out);
  deflateEnd(&stream);
  EXPECT_EQ(ReadSolution(PngWith(Chunk("zTXt", "Description\0\0"s + packed))), std::nullopt);
  // Damaged compressed text gives nothing rather than garbage.
  const std::string whole = Corpus("solution-ztxt.png");
  const std::size_t chunk = whole.find("zTXt");
  ASSERT_NE(chunk, std::string::npos);
  // The offset skips the 4 bytes of the type, the 11 of "Description", its NUL, the method byte
  // and the first byte of the zlib stream: 4 + 11 + 1 + 1 + 1 = 18. Starting earlier would damage
  // the keyword or method instead of the compressed data.
  for (std::size_t at = chunk + 18; at < chunk + 90; ++at) {
    std::string damaged = whole;
    // XOR with a value other than 0 changes the byte in every round, so no round tests an
    // undamaged file by accident. Each round starts from a fresh copy.
    damaged[at] = char(damaged[at] ^ 0x5A);
    const auto solution = ReadSolution(damaged);
    // A damaged copy may still yield a text, which is not itself a failure; the text must then be
    // valid UTF-8.
    if (solution) {
      EXPECT_TRUE(IsValidUtf8(*solution));
    }
  }
}

// The types of a PNG's chunks, in order; "cut" for bytes that are no whole chunk.
std::string ChunkTypes(const std::string& png) {
  std::string types;
  // Chunks start after the 8-byte signature. IHDR takes 12 + 13 = 25 bytes, so the second chunk is
  // read at 33.
  std::size_t at = 8;
  while (at < png.size()) {
    if (png.size() - at < 12) return types + "cut";
    // The casts come first because char may be signed: a byte of 0x80 or more would otherwise
    // extend its sign over the whole length.
    const std::size_t length = (std::size_t(std::uint8_t(png[at])) << 24) | (std::size_t(std::uint8_t(png[at + 1])) << 16) |
                               (std::size_t(std::uint8_t(png[at + 2])) << 8) | std::uint8_t(png[at + 3]);
    // The 12 bytes around the data are known to be there, so this subtraction cannot go below
    // zero. Testing at + 12 + length instead could wrap around where size_t has 32 bits.
    if (length > png.size() - at - 12) return types + "cut";
    types += png.substr(at + 4, 4) + " ";
    at += 12 + length;
  }
  return types;
}

TEST(PixelChunks, OnlyWhatMakesThePixelsReachTheDecoder) {
  const std::string png = Corpus("good.png");
  // The cuts below rely on this order: 8 bytes of signature, 25 of IHDR, and IDAT from byte 33 on.
  // Another good.png would make every case meaningless, so the test stops here.
  ASSERT_EQ(ChunkTypes(png), "IHDR IDAT IEND ");
  const std::string signature = png.substr(0, 8), ihdr = png.substr(8, 25);
  const std::string rest = png.substr(33);  // IDAT and IEND
  // The name, a NUL and method 0 come before the compressed data. What it inflates to is not a
  // real colour profile, so keeping it shows that the filter judges whether a profile inflates
  // within the bound, not what it says.
  const std::string profile = "sRGB-like\0\0"s + Deflated(std::string(3000, 'p'));
  const struct {
    const char* what;
    std::string bytes;
    // The chunk types expected to remain, in the form ChunkTypes gives them. In PNG a capital
    // first letter marks a critical chunk: the unknown QUUX stays for that reason, while the
    // unknown juNK is dropped.
    std::string kept;
  } cases[] = {
      {"text, time, size, Exif and an unknown chunk go",
       signature + ihdr + Chunk("tEXt", "Description\0NAVE"s) + Chunk("tIME", std::string(7, '\1')) +
           Chunk("pHYs", std::string(9, '\0')) + Chunk("eXIf", "MM\0*"s) + Chunk("juNK", "x") + rest,
       "IHDR IDAT IEND "},
      {"compressed text goes, however far it inflates",
       signature + ihdr + Chunk("zTXt", "Description\0\0"s + hostile_png::DeflatedZeros(64 << 20)) +
           Chunk("iTXt", "Description\0\1\0\0\0"s + hostile_png::DeflatedZeros(64 << 20)) + rest,
       "IHDR IDAT IEND "},
      {"what changes the colours stays, in its order",
       signature + ihdr + Chunk("gAMA", Be32(45455)) + Chunk("cHRM", std::string(32, '\1')) +
           Chunk("sRGB", "\0"s) + Chunk("cICP", "\1\15\0\1"s) + Chunk("iCCP", profile) +
           Chunk("tRNS", "\0\0"s) + rest,
       "IHDR gAMA cHRM sRGB cICP iCCP tRNS IDAT IEND "},
      {"a profile that inflates past the bound goes",
       signature + ihdr + Chunk("iCCP", "big\0\0"s + hostile_png::DeflatedZeros(kMaxColourProfileBytes + 1)) + rest,
       "IHDR IDAT IEND "},
      {"a profile of exactly the bound stays",
       signature + ihdr + Chunk("iCCP", "big\0\0"s + hostile_png::DeflatedZeros(kMaxColourProfileBytes)) + rest,
       "IHDR iCCP IDAT IEND "},
      {"a damaged or cut-off profile goes",
       signature + ihdr + Chunk("iCCP", "cut\0\0"s + Deflated(std::string(3000, 'p')).substr(0, 20)) +
           Chunk("iCCP", "odd\0\1"s + Deflated("p")) + rest,
       "IHDR IDAT IEND "},
      {"an unknown critical chunk stays, for the decoder to refuse",
       signature + ihdr + Chunk("QUUX", "x") + rest, "IHDR QUUX IDAT IEND "},
      {"nothing after the end", png + Chunk("tEXt", "Description\0NAVE"s) + "trailing bytes", "IHDR IDAT IEND "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto kept = PixelChunksOnly(c.bytes);
    // A bad profile costs only its own chunk, so each case here must still yield a file. No value
    // is the answer for a chunk that runs past the end, as in the cuts further down.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->substr(0, 8), signature);
    // ChunkTypes walks on past IEND, so trailing chunks or bytes that were wrongly kept would show
    // up as further names or as "cut".
    EXPECT_EQ(ChunkTypes(*kept), c.kept);
  }
  // A chunk running past the end: a cut-off file, or one that lies to make a
  // decoder allocate two gigabytes.
  for (const std::string& cut : {png.substr(0, 45), png.substr(0, png.size() - 5),
                                 png.substr(0, png.size() - 12) + Be32(0x7FFFFFF0) + "zTXt" + "Description",
                                 signature + ihdr + Be32(0x7FFFFFF0) + "iCCP" + "profile" + rest})
    EXPECT_EQ(PixelChunksOnly(cut), std::nullopt) << ChunkTypes(cut);
  // Chunks are copied byte for byte, checksums included.
  EXPECT_EQ(PixelChunksOnly(png), png);
}

// The window's request reaches the child as it was sent; anything else is
// no request, and the child answers nothing.
TEST(Request, OnlyAWellFormedRequestIsTaken) {
  const DecodeRequest sent{1280, 800, 0x202020};
  EXPECT_EQ(WriteRequest(sent).size(), kRequestBytes);
  EXPECT_EQ(ReadRequest(WriteRequest(sent)), sent);
  // These are the extremes that must still be accepted: the longest side, the shortest, and the
  // highest 24-bit colour. The cases below go one step beyond them.
  EXPECT_EQ(ReadRequest(WriteRequest({kMaxBoxSide, 1, 0xFFFFFF})), (DecodeRequest{kMaxBoxSide, 1, 0xFFFFFF}));
  const struct {
    const char* what;
    std::string bytes;
  } malformed[] = {
      {"nothing", ""},
      {"cut short", WriteRequest(sent).substr(0, kRequestBytes - 1)},
      {"bytes after the end", WriteRequest(sent) + "x"},
      {"an answer's magic", "CRVA" + WriteRequest(sent).substr(4)},
      {"no width", WriteRequest({0, 800, 0})},
      {"no height", WriteRequest({1280, 0, 0})},
      {"wider than any screen", WriteRequest({kMaxBoxSide + 1, 800, 0})},
      {"a side that wraps when masked", WriteRequest({0x10000 + 1280, 800, 0})},
      {"a ground of more than 24 bits", WriteRequest({1280, 800, 0x1000000})},
  };
  // Each case differs from a good request in one respect. The side of 0x10000 + 1280 would look
  // like 1280 if only its low 16 bits were read, so the range has to be checked on the full value.
  for (const auto& c : malformed) EXPECT_FALSE(ReadRequest(c.bytes)) << c.what;
}

TEST(Answer, OnlyAWholeWellFormedAnswerIsTaken) {
  const DecodeRequest box{1280, 800, 0};
  const std::string solution = "NAVE + TTA = NAVETTA";
  // 40 x 20 pixels of 4 bytes each make 3,200 bytes. WritePictureLead writes what goes before
  // them, so an answer is the lead followed directly by the pixels.
  const std::string pixels(40 * 20 * 4, '\x7F');
  const std::string picture = WritePictureLead(40, 20, PixelFormat::kOpaque, solution) + pixels;
  const std::string refusal = WriteRefusal(Message::kEmptyFile);
  const auto taken = ReadAnswer(picture, box);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->refusal, std::nullopt);
  EXPECT_EQ(taken->solution, solution);
  // A picture carries no report and a refusal carries no solution; the malformed cases below check
  // that a mixture of the two is rejected.
  EXPECT_EQ(taken->report, "");
  EXPECT_EQ(taken->pixels, pixels);
  ASSERT_TRUE(ReadAnswer(refusal, box));
  EXPECT_EQ(ReadAnswer(refusal, box)->refusal, Message::kEmptyFile);
  EXPECT_EQ(ReadAnswer(refusal, box)->solution, "");

  // Overwrites one 32-bit field at a byte offset, in the machine's own byte order. The bytes are
  // taken by value, so picture and refusal stay intact for the other cases.
  const auto patched = [](std::string bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  const struct {
    const char* what;
    std::string bytes;
    // Only one case changes this: the picture is 40 wide, so a box of 39 makes a sound answer too
    // large. The child's answer is held against the box the window asked for, not just against
    // itself.
    std::uint32_t box_width;
  } malformed[] = {
      {"cut short", picture.substr(0, picture.size() - 1), 1280},
      {"bytes after the end", picture + "x", 1280},
      {"another magic", "XRVA" + picture.substr(4), 1280},
      {"a request's magic", "CRVQ" + picture.substr(4), 1280},
      {"another version", patched(picture, 4, 3), 1280},
      {"larger than the box", picture, 39},
      {"a format the window does not draw", patched(picture, 24, 7), 1280},
      {"lines of the wrong length", patched(picture, 20, 4 * 40 + 4), 1280},
      {"a huge solution", patched(picture, 28, 0x7FFFFFFF), 1280},
      {"a huge report", patched(refusal, 32, 0x7FFFFFFF), 1280},
      {"an unknown kind", patched(refusal, 8, 7), 1280},
      {"a refusal with no message", patched(refusal, 36, 0), 1280},
      {"a picture with a message", patched(picture, 36, std::uint32_t(Message::kNotAPicture)), 1280},
      {"a picture with a report", patched(picture, 32, 1) + "r", 1280},
      {"a refusal with a picture's size", patched(refusal, 12, 40), 1280},
      {"a refusal with a format", patched(refusal, 24, 1), 1280},
      {"a refusal with a solution", patched(refusal, 28, 1) + "S", 1280},
      {"a report that is not UTF-8", WriteRefusal(Message::kNotAPicture, "\xFF\xFE"), 1280},
      {"a solution of 501 characters",
       WritePictureLead(1, 1, PixelFormat::kOpaque, std::string(501, 'A')) + "pppp", 1280},
      {"nothing", "", 1280},
  };
  // Where a case adds a solution or a report, it sets the length field to 1 and appends one byte
  // too. The total size is then right, and the answer must be refused for the mixture itself. In
  // the same way a line length of 4 * 40 + 4 = 164 is wrong because 40 pixels need 160.
  for (const auto& c : malformed) EXPECT_FALSE(ReadAnswer(c.bytes, DecodeRequest{c.box_width, 800, 0})) << c.what;
}

// The child names its refusal by a code; the window words it. A code the
// child has no business sending (the window's own findings), one unknown, or
// a header of an earlier version, is no answer.
TEST(Answer, ARefusalIsACodeTheChildMayGive) {
  const auto header = [](std::uint32_t code, std::uint32_t version, std::string_view report) {
    // Starts from a well-formed refusal and replaces just the code and the version, so that
    // nothing else can be the reason when an answer is rejected.
    std::string bytes = WriteRefusal(Message::kNotAPicture, report);
    std::memcpy(bytes.data() + 36, &code, 4);
    std::memcpy(bytes.data() + 4, &version, 4);
    return bytes;
  };
  // The version and the codes below are written as plain numbers, not taken from the headers.
  // Renumbering a message or changing the version therefore fails here, where the two sides would
  // otherwise change together unnoticed.
  const std::uint32_t kVersion = 4;
  const struct {
    std::uint32_t code;
    std::uint32_t version;
    std::string_view report;
    // The codes taken are 3 to 6 and 10. 0 and 11 lie just outside the range of messages, and
    // 0xFFFFFFFF would be -1 if it were read as signed.
    std::optional<Message> taken;
  } cases[] = {
      {3, kVersion, "", Message::kEmptyFile},
      {4, kVersion, "", Message::kFileTooLarge},
      {5, kVersion, "", Message::kNotAPicture},
      {6, kVersion, "", Message::kPictureTooLarge},
      {10, kVersion, "", Message::kCannotStartReading},
      {5, kVersion, "child job yes", Message::kNotAPicture},  // the test hook's report rides along
      {1, kVersion, "", std::nullopt},                       // a missing file is the window's to find
      {2, kVersion, "", std::nullopt},
      {7, kVersion, "", std::nullopt},  // too slow, interrupted, malformed: the window's to judge
      {8, kVersion, "", std::nullopt},
      {9, kVersion, "", std::nullopt},
      {0, kVersion, "", std::nullopt},
      {11, kVersion, "", std::nullopt},
      {0xFFFFFFFF, kVersion, "", std::nullopt},
      {5, 2, "Il file del rebus è vuoto.", std::nullopt},  // an old version, which sent the text to show
      {5, 3, "", std::nullopt},
      {5, kVersion + 1, "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto answer = ReadAnswer(header(c.code, c.version, c.report), DecodeRequest{1280, 800, 0});
    ASSERT_EQ(answer.has_value(), c.taken.has_value()) << "code " << c.code << " version " << c.version;
    // Both sides are known to agree by now, so no answer here means that none was expected and
    // there is nothing left to compare.
    if (!answer) continue;
    EXPECT_EQ(answer->refusal, c.taken) << c.code;
    EXPECT_EQ(answer->report, c.report) << c.code;
    EXPECT_TRUE(answer->pixels.empty());
  }
}

TEST(Messages, EveryTextNamesThePathWhereItShould) {
  EXPECT_EQ(Text(Message::kMissingFile, "/x/dalvisk.lim"),
            "Nessun rebus da mostrare: il file /x/dalvisk.lim non esiste o non si può aprire.");
  EXPECT_EQ(Text(Message::kFolderInPlace, "C:\\y\\dalvisk.lim"),
            "Il rebus non si può mostrare: al posto del file C:\\y\\dalvisk.lim c'è una cartella.");
  EXPECT_EQ(Text(Message::kTooSlow), "Il rebus non si può mostrare: la sua lettura richiede troppo tempo.");
  // The list holds the letters of each word. One word gives the total alone; {3, 7} gives the
  // total 10, the number of words and the lengths in brackets.
  EXPECT_EQ(LetterCountText({7}), "La soluzione ha 7 lettere.");
  EXPECT_EQ(LetterCountText({3, 7}), "La soluzione ha 10 lettere in 2 parole (3 7).");
}

TEST(StateReport, AppendsOneLinePerThingShown) {
  // The random number keeps runs that go on at the same time from sharing a file. The report
  // appends, so the file is also removed first: old lines would spoil the exact comparison.
  const fs::path file =
      fs::temp_directory_path() / ("corvella-state-" + std::to_string(std::random_device{}()) + ".txt");
  fs::remove(file);
  const StateReport report(file);
  report.Loading();
  // One call writes two lines, the size with the word "solution" and then the text. The line break
  // inside the text becomes a space, which keeps each record on one line for whoever reads the
  // report; HintReading does the same.
  report.Picture(80, 40, "NAVE + TTA =\nNAVETTA");
  report.Solution(true);
  report.Guess(false);
  report.HintThings("lama, re");
  report.HintReading("lama,\nD re");
  report.HintLetters(2);
  report.SolvedBefore("2026-12-15");
  report.Message("Il file del rebus è vuoto.");
  // The report object still exists at this point, so each line must have reached the file when its
  // call returned, not when the object is destroyed.
  EXPECT_EQ(ReadFile(file),
            "loading\npicture 80x40 solution\nsolution-text NAVE + TTA = NAVETTA\nsolution shown\n"
            "guess wrong\nhint things lama, re\nhint reading lama, D re\nhint letters 2\nsolved-before 2026-12-15\n"
            "message Il file del rebus è vuoto.\n");
  fs::remove(file);
  StateReport().Loading();  // off: writes nowhere
  EXPECT_EQ(ParseDecoderFault("hang"), DecoderFault::kHang);
  EXPECT_EQ(ParseDecoderFault(""), DecoderFault::kNone);
}

TEST(Solving, TheDescriptionSplitsAtItsLastEquals) {
  const struct {
    const char* description;
    std::optional<Riddle> riddle;
  } cases[] = {
      {"NAVE + TTA = NAVETTA", Riddle{"NAVE + TTA", "NAVETTA"}},
      {"A = B = C", Riddle{"A = B", "C"}},
      {"  IM + [PORTA] + NTE =\n IMPORTANTE ", Riddle{"IM + [PORTA] + NTE", "IMPORTANTE"}},
      {"NAVETTA", std::nullopt},           // no "=": show and hide only
      {"NAVE + TTA =", std::nullopt},      // nothing to guess
      {"NAVE + TTA = ' ", std::nullopt},   // nor here
  };
  for (const auto& c : cases) {
    // The split is at the last equals sign, so "A = B = C" gives the reading "A = B" and the
    // solution "C". Blanks and line breaks around both halves are trimmed. A right half without a
    // letter, such as a lone apostrophe, gives no riddle, since no guess could match it.
    const auto riddle = SplitDescription(c.description);
    ASSERT_EQ(riddle.has_value(), c.riddle.has_value()) << c.description;
    if (!riddle) continue;
    EXPECT_EQ(riddle->reading, c.riddle->reading) << c.description;
    EXPECT_EQ(riddle->solution, c.riddle->solution) << c.description;
  }
}

TEST(Solving, AnAnswerIsCheckedIgnoringCaseSpacesApostrophesAndAccents) {
  const std::string wrong = "Non è la risposta giusta: riprova.";
  const struct {
    const char* answer;
    const char* solution;
    Verdict verdict;
    // The letter count is added only to a wrong answer of another length: NAVE has 4 letters
    // against 7 and is told so, while "far compare" has 10 like the solution and is not. Spaces do
    // not count, so "fare compere" has 11.
    std::string text;
  } cases[] = {
      {"NAVETTA", "NAVETTA", Verdict::kRight, "Esatto!"},
      {"navetta", "NAVETTA", Verdict::kRight, "Esatto!"},
      {"  Na Vet Ta ", "NAVETTA", Verdict::kRight, "Esatto!"},
      {"PERCHE", "PERCH\u00C8", Verdict::kRight, "Esatto!"},
      {"perch\u00E8", "PERCH\u00C8", Verdict::kRight, "Esatto!"},
      {"Perch\u00E9", "PERCH\u00C8", Verdict::kRight, "Esatto!"},
      {"Perche\u0301", "PERCH\u00C8", Verdict::kRight, "Esatto!"},  // a combining accent
      {"lancora", "L'ANCORA", Verdict::kRight, "Esatto!"},
      {"L\u2019ancora", "L'ANCORA", Verdict::kRight, "Esatto!"},
      {"NAVETTE", "NAVETTA", Verdict::kWrong, wrong},
      {"NAVE", "NAVETTA", Verdict::kWrong, wrong + " La soluzione ha 7 lettere."},
      {"NAVETTAA", "NAVETTA", Verdict::kWrong, wrong + " La soluzione ha 7 lettere."},
      // A phrase is right however its words are spaced; a wrong one of
      // another length is told the diagram.
      {"far compere", "FAR COMPERE", Verdict::kRight, "Esatto!"},
      {"farcompere", "FAR COMPERE", Verdict::kRight, "Esatto!"},
      {"fare compere", "FAR COMPERE", Verdict::kWrong, wrong + " La soluzione ha 10 lettere in 2 parole (3 7)."},
      {"far compare", "FAR COMPERE", Verdict::kWrong, wrong},
      {"", "NAVETTA", Verdict::kNothing, ""},
      {" ' ", "NAVETTA", Verdict::kNothing, ""},
  };
  for (const auto& c : cases) {
    // An answer with no letters is kNothing with an empty text, not kWrong, so an empty guess or a
    // lone apostrophe is not scolded. A combining accent adds no letter: "Perche" with U+0301
    // still matches in 6.
    const Checked checked = Check(c.answer, c.solution);
    EXPECT_EQ(checked.verdict, c.verdict) << c.answer;
    EXPECT_EQ(checked.text, c.text) << c.answer;
  }
}

TEST(Solving, AHintGivesOneMoreLetterEachTime) {
  const struct {
    const char* solution;
    // Counts letters, not characters: in L'ANCORA two letters reach the A, and the apostrophe is
    // shown with the L free of charge. A number beyond the length, such as 9 for the 7 letters of
    // NAVETTA, shows the whole word.
    std::size_t given;
    const char* pattern;
  } cases[] = {
      {"NAVETTA", 0, "_ _ _ _ _ _ _"},
      {"NAVETTA", 1, "N _ _ _ _ _ _"},
      {"NAVETTA", 2, "N A _ _ _ _ _"},
      {"NAVETTA", 7, "N A V E T T A"},
      {"NAVETTA", 9, "N A V E T T A"},
      {"PERCH\u00C8", 6, "P E R C H \u00C8"},
      {"L'ANCORA", 2, "L' A _ _ _ _ _"},
      {"CAPO STAZIONE", 5, "C A P O   S _ _ _ _ _ _ _"},
  };
  // Letters are set apart by one space and words by three, so the gap in CAPO STAZIONE stays
  // visible: 5 letters give the four of CAPO and the S.
  for (const auto& c : cases) EXPECT_EQ(HintPattern(c.solution, c.given), c.pattern) << c.solution << c.given;
  // The apostrophe is not a letter and the space is not either: 1 + 6 = 7 and 4 + 8 = 12.
  EXPECT_EQ(LetterCount("L'ANCORA"), 7u);
  EXPECT_EQ(LetterCount("CAPO STAZIONE"), 12u);
}

// A phrase's diagram counts letters word by word; the blanks between words,
// however many, only separate them.
TEST(Solving, WordLengthsAreTheDiagram) {
  const struct {
    const char* solution;
    // One entry for each word, in order. An apostrophe does not split a word, so L'ANCORA is a
    // single 7, and È counts as one letter although UTF-8 stores it in two bytes. An empty
    // solution gives an empty list, not a single 0.
    std::vector<std::size_t> lengths;
  } cases[] = {
      {"NAVETTA", {7}}, {"FAR COMPERE", {3, 7}}, {" GIOCAR  A\tDAMA ", {6, 1, 4}}, {"L'ANCORA", {7}},
      {"PERCH\u00C8 NO", {6, 2}}, {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(WordLengths(c.solution), c.lengths) << c.solution;
}

}  // namespace
}  // namespace corvella::player
