// The player: loading any file safely in its decode child, showing the
// picture fitted, and revealing the solution on request.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QImageWriter>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <sstream>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

#include <QLabel>
#include <QLineEdit>

#include "PlayerWindow.h"
#include "bounds.h"
#include "confinement.h"
#include "hostile_png.h"
#include "loader.h"
#include "messages.h"
#include "record.h"
#include "puzzle_file.h"
#include "support.h"

using namespace corvella::player;

using corvella::player::kMaxSolutionChars;

namespace {

const QSize kScreen(1280, 800);

// What the player does with the file at `path`, in this process: the file
// checks, then the decode.
LoadedPuzzle LoadPuzzle(const QString& path, QSize screen) {
  PuzzleFile file = OpenPuzzle(path.toStdString());
  if (file.refusal) return Refused(*file.refusal);
  std::string bytes;
  const bool read = ReadWholeFile(file.fd, &bytes);
  CloseFile(file.fd);
  if (!read) return Refused(Message::kNotAPicture);
  return DecodePuzzle(QByteArray::fromStdString(bytes), screen);
}

QString Corpus(const char* name) { return QString(CORVELLA_CORPUS "/") + name; }

QByteArray CorpusBytes(const char* name) {
  const std::string bytes = ReadFile(fs::path(CORVELLA_CORPUS) / name);
  return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

const char kSolution[] = "NAVE + TTA = NAVETTA";

// Why a puzzle did not load, for a failure's note.
std::string Why(const LoadedPuzzle& puzzle) {
  return puzzle.refusal ? Text(*puzzle.refusal) : std::string("a picture");
}

}  // namespace

TEST(PlayerLoad, PicturesOfEveryFormatAreToldApartByContent) {
  const struct {
    const char* file;
    QSize size;
  } cases[] = {
      {"good.png", {80, 40}},
      {"good.jpg", {120, 90}},
      {"good.svg", QSize(300, 100).scaled(kScreen, Qt::KeepAspectRatio)},        // vectors fill the screen
      {"huge-declared.svg", QSize(800, 800)},                                     // and never exceed it
      {"large-header.jpg", QSize(8000, 6000).scaled(kScreen, Qt::KeepAspectRatio)},  // JPEG decodes to a fraction
  };
  for (const auto& c : cases) {
    // Copied under the working file's name: the extension says nothing.
    TempDir dir;
    const fs::path working = dir.path() / "dalvisk.lim";
    fs::copy_file(Corpus(c.file).toStdString(), working);
    LoadedPuzzle puzzle = LoadPuzzle(QString::fromStdString(working.string()), kScreen);
    EXPECT_EQ(puzzle.image.size(), c.size) << c.file;
    EXPECT_EQ(puzzle.refusal, std::nullopt) << c.file;
  }
}

TEST(PlayerLoad, HostileOrBrokenFilesGiveAMessage) {
  TempDir dir;
  fs::create_directory(dir.path() / "dalvisk.lim");
  const struct {
    QString path;
    const char* says;
  } cases[] = {
      {Corpus("empty.lim"), "vuoto"},
      {Corpus("truncated.png"), "danneggiato"},
      {Corpus("truncated.jpg"), "danneggiato"},
      {Corpus("huge-header.png"), "troppo grande"},
      {Corpus("huge-header.jpg"), "troppo grande"},
      {Corpus("huge-progressive.jpg"), "danneggiato"},  // cut off before its end marker
      {Corpus("random.bin"), "immagine leggibile"},
      {Corpus("entity-expansion.svg"), "danneggiato"},
      {QString::fromStdString((dir.path() / "dalvisk.lim").string()), "cartella"},
      {QString::fromStdString((dir.path() / "missing.lim").string()), "non esiste"},
  };
  for (const auto& c : cases) {
    LoadedPuzzle puzzle = LoadPuzzle(c.path, kScreen);
    EXPECT_TRUE(puzzle.image.isNull()) << c.path.toStdString();
    ASSERT_TRUE(puzzle.refusal) << c.path.toStdString();
    const std::string said = Text(*puzzle.refusal, c.path.toStdString());
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

namespace {

QByteArray PngChunk(const char* type, const QByteArray& data) {
  QByteArray body = QByteArray(type, 4) + data;
  QByteArray out;
  const quint32 length = quint32(data.size());
  const quint32 crc = quint32(::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
  for (int shift : {24, 16, 8, 0}) out.append(char((length >> shift) & 0xFF));
  out.append(body);
  for (int shift : {24, 16, 8, 0}) out.append(char((crc >> shift) & 0xFF));
  return out;
}

// An 8-bit RGB PNG of zeros: tiny on disk, `width` x `height` x 4 bytes decoded.
QByteArray ZeroPng(int width, int height) {
  const uLong raw = uLong(height) * (1 + 3 * uLong(width));
  std::vector<Bytef> zeros(raw, 0), packed(compressBound(raw));
  uLongf packedSize = packed.size();
  ::compress2(packed.data(), &packedSize, zeros.data(), raw, 9);
  QByteArray header(13, '\0');
  for (int i = 0; i < 4; ++i) {
    header[i] = char((width >> (24 - 8 * i)) & 0xFF);
    header[4 + i] = char((height >> (24 - 8 * i)) & 0xFF);
  }
  header[8] = 8;  // bit depth
  header[9] = 2;  // RGB
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
         PngChunk("IDAT", QByteArray(reinterpret_cast<const char*>(packed.data()), qsizetype(packedSize))) +
         PngChunk("IEND", {});
}

QByteArray SvgWithDescription(const QByteArray& description) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"100\"><metadata>"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><rdf:Description><dc:description>" +
         description +
         "</dc:description></rdf:Description></rdf:RDF></metadata>"
         "<rect width=\"300\" height=\"100\" fill=\"#fbf6e9\"/></svg>";
}

// The large hostile files, made here so the repository keeps small ones.
std::map<std::string, QByteArray> GeneratedHostileFiles(const fs::path& dir) {
  std::map<std::string, QByteArray> files;
  // Twelve embedded pictures, each 64 MiB once decoded.
  const QByteArray uri = "data:image/png;base64," + ZeroPng(4096, 4096).toBase64();
  QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                   "width=\"1200\" height=\"100\">";
  for (int i = 0; i < 12; ++i)
    svg += "<image x=\"" + QByteArray::number(i * 100) + "\" width=\"100\" height=\"100\" xlink:href=\"" + uri + "\"/>";
  files["generated-data-uri-pngs.svg"] = svg + "</svg>";
  // A progressive JPEG whose smallest scan is repeated 10,000 times: each
  // repeat walks every block of a 2000 x 2000 picture again.
  QImage grey(2000, 2000, QImage::Format_RGB32);
  grey.fill(QColor(120, 120, 120));
  QBuffer written;
  written.open(QIODevice::WriteOnly);
  QImageWriter writer(&written, "jpeg");
  writer.setProgressiveScanWrite(true);
  writer.write(grey);
  const QByteArray progressive = written.data();
  qsizetype smallest = -1, smallestSize = progressive.size();
  for (qsizetype at = progressive.indexOf("\xFF\xDA"); at >= 0;) {
    const qsizetype next = progressive.indexOf('\xFF', at + 2 + ((uchar(progressive[at + 2]) << 8) | uchar(progressive[at + 3])));
    qsizetype end = next;
    while (end >= 0 && end + 1 < progressive.size() && (progressive[end + 1] == 0 || (uchar(progressive[end + 1]) >= 0xD0 && uchar(progressive[end + 1]) <= 0xD7)))
      end = progressive.indexOf('\xFF', end + 2);
    if (end < 0) break;
    if (end - at < smallestSize) smallest = at, smallestSize = end - at;
    at = progressive.indexOf("\xFF\xDA", end);
  }
  files["generated-repeated-scans.jpg"] =
      progressive.left(smallest) + progressive.mid(smallest, smallestSize).repeated(10000) + progressive.mid(smallest);
  // A phone's "motion photo": a whole JPEG, then 64 KiB of something else.
  files["generated-motion-photo.jpg"] = CorpusBytes("good.jpg") + QByteArray(64 * 1024, 'v');
  // A picture that names a FIFO: opening it would wait for a writer for ever.
  const fs::path fifo = dir / "fifo.png";
  ::mkfifo(fifo.c_str(), 0600);
  files["generated-fifo.svg"] =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
      "height=\"100\"><image width=\"100\" height=\"100\" xlink:href=\"" +
      QByteArray(fifo.c_str()) + "\"/></svg>";
  files["generated-10mb-description.svg"] = SvgWithDescription(QByteArray(10 * 1024 * 1024, 'A'));
  return files;
}

long RssKb(pid_t pid) {
  const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
  const auto at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::stol(status.substr(at + 6));
}

std::vector<pid_t> Children(pid_t pid) {
  std::vector<pid_t> children;
  std::istringstream list(ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
  for (pid_t child; list >> child;) children.push_back(child);
  return children;
}

// Gone, or a zombie no one has reaped yet: in either case it runs no more.
bool Ended(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (stat == "<missing>") return true;
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// One start of the real player, as the launcher starts it (no arguments), on
// a copy of the file as its working file; it writes what it shows into a
// state file (the players' test hook).
struct PlayerRun {
  std::string name;
  std::unique_ptr<TempDir> dir;
  pid_t pid = -1;
  std::string shown;     // the first state after "loading"
  std::string solution;  // the solution's text that came with a picture
  bool ended = false;    // the player ended by itself
  double ms = 0;
  long peakKb = 0;
  std::vector<pid_t> children;
  std::chrono::steady_clock::time_point start;

  fs::path State() const { return dir->path() / "state.txt"; }
  void Start(const std::string& file, const QByteArray* bytes, const char* fault = nullptr) {
    dir = std::make_unique<TempDir>("corvella-player");
    const fs::path player = dir->path() / "morlavin.exe", working = dir->path() / "dalvisk.lim";
    fs::copy_file(CORVELLA_PLAYER, player);
    if (file == "<folder>") fs::create_directory(working);
    else if (file == "<oversized>") fs::resize_file((WriteFile(working, ""), working), corvella::player::kMaxPuzzleBytes + 1);
    else if (bytes) WriteFile(working, bytes->toStdString());
    else if (file != "<missing>") fs::copy_file(file, working);
    start = std::chrono::steady_clock::now();
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv(corvella::player::kStateVariable, State().c_str(), 1);
      if (fault) ::setenv(corvella::player::kDecoderFaultVariable, fault, 1);
      ::execl(player.c_str(), player.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  void Sample() {
    long kb = RssKb(pid);
    for (pid_t child : Children(pid)) {
      kb += RssKb(child);
      if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
    }
    peakKb = std::max(peakKb, kb);
  }
  // True once the player shows something other than loading, or has ended.
  bool Read() {
    const std::string text = ReadFile(State());
    std::istringstream lines(text == "<missing>" ? std::string() : text);  // nothing written yet
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("solution-text ")) solution = line.substr(14);
      if (line == "loading" || line.empty() || !shown.empty()) continue;
      shown = line;
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    if (!shown.empty()) return true;
    int status = 0;
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    return ended;
  }
};

// The expected outcomes of tests/corpus/expected.tsv, for this system.
struct Expected {
  std::string outcome;   // "picture", "picture WxH", "message TEXT", "message *" or "*"
  std::string solution;  // "" for none
};
// An outcome as tests/corpus/expected.tsv writes it, with a message's key as its text.
std::string Outcome(const std::string& cell) {
  const std::map<std::string, corvella::player::Message> keys = {
      {"empty", corvella::player::Message::kEmptyFile},          {"missing", corvella::player::Message::kMissingFile},
      {"folder", corvella::player::Message::kFolderInPlace},     {"file-too-large", corvella::player::Message::kFileTooLarge},
      {"not-a-picture", corvella::player::Message::kNotAPicture}, {"picture-too-large", corvella::player::Message::kPictureTooLarge},
      {"too-slow", corvella::player::Message::kTooSlow},         {"interrupted", corvella::player::Message::kInterrupted},
      {"cannot-start", corvella::player::Message::kCannotStartReading}};
  if (cell.starts_with("message ") && keys.contains(cell.substr(8)))
    return "message " + corvella::player::Text(keys.at(cell.substr(8)), "%s");
  return cell;
}

std::map<std::string, Expected> ExpectedOutcomes() {
  std::map<std::string, Expected> expected;
  std::istringstream table(ReadFile(fs::path(CORVELLA_CORPUS) / "expected.tsv"));
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (fields.size() < 3) continue;
    expected[fields[0]] = {Outcome(fields[1]), fields[2] == "-" ? "" : fields[2]};
  }
  return expected;
}

bool Matches(const std::string& shown, const std::string& outcome, const fs::path& working) {
  if (outcome == "*") return true;
  if (outcome == "picture") return shown.starts_with("picture ");
  if (outcome == "message *") return shown.starts_with("message ");
  std::string want = outcome;
  if (const auto at = want.find("%s"); at != std::string::npos) want.replace(at, 2, working.string());
  if (want.starts_with("picture ")) return shown.starts_with(want + " ");
  return shown == want;
}

}  // namespace

// Every file of the corpus, and the large hostile ones made here, through the
// real player: a message or the picture within the deadline, the player still
// running, its decode child gone, the tree's memory bounded.
TEST(PlayerProgram, EveryHostileFileEndsInAMessageOrThePicture) {
  TempDir generatedDir;
  struct File {
    std::string name;
    QByteArray bytes;
    const char* fault = nullptr;
  };
  std::vector<File> files;
  for (const auto& entry : fs::directory_iterator(CORVELLA_CORPUS))
    if (entry.path().filename() != "expected.tsv") files.push_back({entry.path().string(), {}});
  for (auto& [name, bytes] : GeneratedHostileFiles(generatedDir.path())) files.push_back({name, bytes});
  // PNGs whose chunks cost a decoder a gigabyte: shown or refused within a
  // small fraction of that.
  std::map<std::string, Expected> inflating;
  for (const hostile_png::File& file : hostile_png::Files(CorpusBytes("good.png").toStdString())) {
    files.push_back({file.name, QByteArray::fromStdString(file.bytes)});
    inflating[file.name] = {Outcome(file.outcome), ""};
  }
  for (const char* made : {"<folder>", "<missing>", "<oversized>"}) files.push_back({made, {}});
  const std::string good = (fs::path(CORVELLA_CORPUS) / "good.png").string();
  files.push_back({"<decoder crashes>", CorpusBytes("good.png"), "crash"});
  files.push_back({"<decoder hangs>", CorpusBytes("good.png"), "hang"});
  files.push_back({"<no decode child>", CorpusBytes("good.png"), "nostart"});
  // The table both players run; the generated files may give either,
  // depending on how fast this machine is (a 10 MB description, 10,000
  // repeated scans), but for the motion photo and the FIFO.
  std::map<std::string, Expected> expected = ExpectedOutcomes();
  expected.insert(inflating.begin(), inflating.end());
  expected["generated-motion-photo.jpg"] = {"picture 120x90", ""};
  expected["generated-fifo.svg"] = {"message *", ""};
  const auto deadline = std::chrono::milliseconds(corvella::player::kDecodeDeadlineMs + 3000);
  const std::size_t together = 4;  // at once, on two cores
  std::vector<std::unique_ptr<PlayerRun>> running, done;
  std::size_t next = 0, checked = 0;
  while (next < files.size() || !running.empty()) {
    while (next < files.size() && running.size() < together) {
      auto run = std::make_unique<PlayerRun>();
      const File& file = files[next++];
      run->name = fs::path(file.name).filename().string();
      if (run->name.empty() || file.name.starts_with("<")) run->name = file.name;
      run->Start(file.name, file.bytes.isEmpty() ? nullptr : &file.bytes, file.fault);
      running.push_back(std::move(run));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (std::size_t i = 0; i < running.size();) {
      PlayerRun& run = *running[i];
      run.Sample();
      const bool late = std::chrono::steady_clock::now() - run.start > deadline;
      if (!(run.Read() || late)) {
        ++i;
        continue;
      }
      SCOPED_TRACE(run.name);
      EXPECT_FALSE(run.shown.empty()) << "nothing shown in time";
      EXPECT_FALSE(run.ended) << "the player ended";
      // The child has done its work or was ended: only the window is left.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      run.Read();  // the solution's line comes just after the picture's
      EXPECT_TRUE(Children(run.pid).empty()) << "a decode child is still running";
      ::kill(run.pid, SIGTERM);
      ::waitpid(run.pid, nullptr, 0);
      for (pid_t child : run.children) EXPECT_TRUE(Ended(child)) << "child " << child << " outlived the player";
      EXPECT_LT(run.peakKb, (inflating.contains(run.name) ? 200L : 1200L) * 1024) << "peak memory of the process tree";
      if (auto want = expected.find(run.name); want != expected.end()) {
        ++checked;
        EXPECT_TRUE(Matches(run.shown, want->second.outcome, run.dir->path() / "dalvisk.lim"))
            << run.shown << "\nexpected: " << want->second.outcome;
        if (run.shown.starts_with("picture ")) {
          EXPECT_EQ(run.solution, want->second.solution);
        }
      }
      if (run.shown.starts_with("message")) {
        EXPECT_TRUE(run.shown.find('<') == std::string::npos);
      }
      done.push_back(std::move(running[i]));
      running.erase(running.begin() + std::ptrdiff_t(i));
    }
  }
  EXPECT_EQ(checked, expected.size()) << "every row of the table ran";
  // The table for the record: file, outcome, time to it, peak memory of the tree.
  for (const auto& run : done)
    std::printf("| %s | %s | %.0f ms | %ld MiB |\n", run->name.c_str(), run->shown.substr(0, 60).c_str(), run->ms,
                run->peakKb / 1024);
}

// Ended while it decodes, by whatever means, the player leaves no child behind.
TEST(PlayerProgram, NoDecodeChildOutlivesThePlayer) {
  PlayerRun run;
  run.Start(Corpus("slow-polyline.svg").toStdString(), nullptr);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (run.children.empty() && std::chrono::steady_clock::now() < until) {
    run.Sample();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(run.children.empty());
  ::kill(run.pid, SIGKILL);
  ::waitpid(run.pid, nullptr, 0);
  const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!Ended(run.children[0]) && std::chrono::steady_clock::now() < gone)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(Ended(run.children[0]));
}

// What the decode child does to itself, tried in a child of the test.
TEST(PlayerSandbox, TheChildCanStartNoProgramAndOpenNoSocket) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    DenyProgramsAndSockets();
    LeaveFileSystem();
    int failures = 0;
    if (::socket(AF_INET, SOCK_STREAM, 0) >= 0 || errno != EPERM) failures |= 1;
    if (::socket(AF_UNIX, SOCK_STREAM, 0) >= 0 || errno != EPERM) failures |= 2;
    if (::access("dalvisk.lim", F_OK) == 0 || ::mkdir("x", 0700) == 0) failures |= 4;  // no folder to resolve in
    ::execl("/bin/true", "true", static_cast<char*>(nullptr));
    if (errno != EPERM) failures |= 8;
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PlayerLoad, SolutionsComeFromEachFormatsDescription) {
  const struct {
    QByteArray bytes;
    QString solution;
  } cases[] = {
      {CorpusBytes("solution.svg"), QString::fromUtf8(kSolution)},
      {CorpusBytes("solution.png"), QString::fromUtf8(kSolution)},
      {CorpusBytes("solution.jpg"), QString::fromUtf8(kSolution)},
      {CorpusBytes("description-markup.svg"), QStringLiteral("<b>NAVE</b> = <i>NAVETTA</i>")},  // as it stands
      {SvgWithDescription("  NAVE + TTA =\n NAVETTA "), QStringLiteral("NAVE + TTA =\n NAVETTA")},
      {SvgWithDescription(QByteArray(kMaxSolutionChars, 'A')), QString(int(kMaxSolutionChars), 'A')},
      {SvgWithDescription(QByteArray(kMaxSolutionChars + 1, 'A')), {}},
      {SvgWithDescription(QByteArray(10 * 1024 * 1024, 'A')), {}},
      {CorpusBytes("good.png"), {}},
      {CorpusBytes("good.svg"), {}},
      {CorpusBytes("description-invalid-utf8.png"), {}},
      {CorpusBytes("description-invalid-utf8.jpg"), {}},
      {CorpusBytes("description-external-entity.svg"), {}},
  };
  for (const auto& c : cases) {
    const LoadedPuzzle puzzle = DecodePuzzle(c.bytes, kScreen);
    SCOPED_TRACE(c.bytes.left(60).toStdString());
    ASSERT_FALSE(puzzle.image.isNull()) << Why(puzzle);
    EXPECT_EQ(puzzle.solution, c.solution);
  }
  // In the description, not anywhere else in the document.
  EXPECT_EQ(SvgDescription("<svg xmlns=\"http://www.w3.org/2000/svg\"><desc>x</desc></svg>"), QString());
}

TEST(PlayerLoad, AJpegWithDataAfterItsEndIsShown) {
  const LoadedPuzzle motion = DecodePuzzle(CorpusBytes("good.jpg") + QByteArray(64 * 1024, 'v'), kScreen);
  EXPECT_EQ(motion.image.size(), QSize(120, 90)) << Why(motion);
}

TEST(PlayerLoad, WhatTheDecoderProducesIsBoundedToo) {
  // The icon's directory says 256 x 256; the PNG inside holds 8,200 x 8,200.
  const LoadedPuzzle icon = DecodePuzzle(CorpusBytes("icon-large-png.ico"), kScreen);
  EXPECT_TRUE(icon.image.isNull());
  EXPECT_TRUE(icon.refusal);
}

// The checks themselves are the core's (player_core_test.cpp); here, that a
// picture, its solution and a message cross as they were.
TEST(PlayerAnswer, APictureAndAMessageCrossWhole) {
  QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(255, 0, 0, 128));
  const LoadedPuzzle sent{image, std::nullopt, QString::fromUtf8(kSolution)};
  const QByteArray picture = EncodeAnswer(sent);
  const DecodeRequest screen{1280, 800, 0};
  const auto got = ReadPuzzleAnswer(std::string_view(picture.constData(), std::size_t(picture.size())), screen);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->image, image);
  EXPECT_EQ(got->solution, sent.solution);
  const QByteArray message = EncodeAnswer(Refused(Message::kEmptyFile));
  const auto said = ReadPuzzleAnswer(std::string_view(message.constData(), std::size_t(message.size())), screen);
  ASSERT_TRUE(said);
  EXPECT_TRUE(said->image.isNull());
  EXPECT_EQ(said->refusal, Message::kEmptyFile);
  EXPECT_FALSE(ReadPuzzleAnswer(std::string_view(picture.constData(), std::size_t(picture.size())),
                                DecodeRequest{39, 800, 0}));
}

TEST(PlayerWindow, FitsThePictureCentredWithItsAspectKept) {
  QImage image(80, 40, QImage::Format_RGB32);
  image.fill(Qt::red);
  PlayerWindow window(LoadedPuzzle{image, std::nullopt, QString()});
  const struct {
    QSize window;
    QRect picture;
  } cases[] = {
      {{1000, 500}, {0, 0, 1000, 500}},
      {{1000, 1000}, {0, 250, 1000, 500}},
      {{600, 100}, {200, 0, 200, 100}},
      {{40, 40}, {0, 10, 40, 20}},
  };
  for (const auto& c : cases) {
    window.resize(c.window);
    EXPECT_EQ(window.PictureRect(), c.picture) << c.window.width() << "x" << c.window.height();
  }
}

TEST(PlayerWindow, EscapeAndAltF4Close) {
  for (auto [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_F4, Qt::AltModifier}}) {
    PlayerWindow window(LoadPuzzle(Corpus("good.png"), kScreen));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, key, modifiers);
    EXPECT_FALSE(window.isVisible()) << key;
  }
}

TEST(PlayerWindow, ShowsALoadingStateUntilThePuzzleComes) {
  PlayerWindow window;
  window.resize(640, 400);
  EXPECT_TRUE(window.Loading());
  EXPECT_EQ(window.SolutionButton(), nullptr);
  window.ShowPuzzle(DecodePuzzle(CorpusBytes("good.png"), kScreen));
  EXPECT_FALSE(window.Loading());
  // Esc needs no picture to close the window.
  PlayerWindow loading;
  loading.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&loading));
  QTest::keyClick(&loading, Qt::Key_Escape);
  EXPECT_FALSE(loading.isVisible());
}

// The same reveal for each format's description; nothing of it before.
TEST(PlayerWindow, SRevealsAndHidesTheSolution) {
  for (const char* file : {"solution.svg", "solution.png", "solution.jpg"}) {
    SCOPED_TRACE(file);
    PlayerWindow window;
    window.resize(1000, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.ShowPuzzle(DecodePuzzle(CorpusBytes(file), kScreen));
    // The control comes once the picture is drawn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.SolutionButton() != nullptr; }));
    QPushButton* button = window.SolutionButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Mostra la soluzione"));
    for (const QString& said : {window.windowTitle(), window.accessibleName(), window.toolTip(),
                                button->accessibleName(), button->text(), button->toolTip()})
      EXPECT_FALSE(said.contains(QStringLiteral("NAVETTA"))) << said.toStdString();
    EXPECT_FALSE(window.SolutionShown());
    EXPECT_TRUE(window.SolutionRect().isEmpty());

    QTest::keyClick(&window, Qt::Key_S);
    ASSERT_TRUE(window.SolutionShown());
    // A band below the picture, dark behind white text; neither it nor a
    // control covers the picture.
    const QRect picture = window.PictureRect(), band = window.SolutionRect();
    EXPECT_FALSE(picture.intersects(band));
    EXPECT_GT(band.top(), picture.bottom());
    EXPECT_TRUE(window.rect().contains(band));
    for (QWidget* control : window.findChildren<QWidget*>())
      if (control->isVisible()) {
        EXPECT_FALSE(control->geometry().intersects(picture)) << control->accessibleName().toStdString();
        EXPECT_FALSE(control->geometry().intersects(band)) << control->accessibleName().toStdString();
      }
    const QImage shot = window.grab().toImage();
    const QColor ground = shot.pixelColor(band.left() + 2, band.top() + 2);
    EXPECT_LT(ground.lightness(), 60);
    int white = 0;
    for (int x = band.left(); x <= band.right(); ++x)
      if (shot.pixelColor(x, band.center().y()).lightness() > 200) ++white;
    EXPECT_GT(white, 10) << "no text in the band";

    QTest::keyClick(&window, Qt::Key_S);
    EXPECT_FALSE(window.SolutionShown());
  }
}

TEST(PlayerWindow, TheControlIsReachedByKeyboardAndOnlyWhenThereIsASolution) {
  PlayerWindow without(DecodePuzzle(CorpusBytes("good.svg"), kScreen));
  EXPECT_EQ(without.SolutionButton(), nullptr);
  QTest::keyClick(&without, Qt::Key_S);
  EXPECT_FALSE(without.SolutionShown());

  PlayerWindow window(DecodePuzzle(CorpusBytes("solution.svg"), kScreen));
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.setFocus();
  // The answer field, "Verifica", "Un aiuto", then the solution's control.
  QTest::keyClick(&window, Qt::Key_Tab);
  ASSERT_TRUE(window.AnswerField()->hasFocus());
  for (QWidget* next : {static_cast<QWidget*>(window.CheckButton()), static_cast<QWidget*>(window.HintButton()),
                        static_cast<QWidget*>(window.SolutionButton())}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(next->hasFocus()) << next->accessibleName().toStdString();
  }
  QTest::keyClick(window.SolutionButton(), Qt::Key_Space);
  EXPECT_TRUE(window.SolutionShown());
  EXPECT_EQ(window.SolutionButton()->accessibleName(), QStringLiteral("Nascondi la soluzione"));
  QTest::mouseClick(window.SolutionButton(), Qt::LeftButton);
  EXPECT_FALSE(window.SolutionShown());
  // Esc still closes, also with the control focused.
  QTest::keyClick(window.SolutionButton(), Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

namespace {

LoadedPuzzle WithDescription(const char* description) {
  QImage image(80, 40, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  return LoadedPuzzle{image, std::nullopt, QString::fromUtf8(description)};
}

void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) QTest::keyClick(widget, c.toLatin1() ? c.toLatin1() : 'x');
}

}  // namespace

// Keyboard only, as a player at home: Enter, type, Enter, Esc, Esc closes.
TEST(PlayerSolving, AnAnswerIsCheckedAndHintsComeALetterAtATime) {
  TempDir dir;
  const fs::path state = dir.path() / "state.txt";
  ::setenv(corvella::player::kStateVariable, state.c_str(), 1);
  PlayerWindow window(WithDescription("NAVE + TTA = NAVETTA"));
  ::unsetenv(corvella::player::kStateVariable);
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_NE(window.AnswerField(), nullptr);
  EXPECT_EQ(window.AnswerField()->accessibleName(), QStringLiteral("La tua risposta"));
  EXPECT_EQ(window.CheckButton()->accessibleName(), QStringLiteral("Verifica"));
  EXPECT_EQ(window.HintButton()->accessibleName(), QStringLiteral("Un aiuto"));

  window.setFocus();
  QTest::keyClick(&window, Qt::Key_Return);
  ASSERT_TRUE(window.AnswerField()->hasFocus());
  QTest::keyClick(window.AnswerField(), Qt::Key_Return);  // nothing typed: nothing checked
  EXPECT_FALSE(window.Result()->isVisible());
  Type(window.AnswerField(), QStringLiteral("nave"));
  QTest::keyClick(window.AnswerField(), Qt::Key_Return);
  EXPECT_EQ(window.Result()->text(), QStringLiteral("Non è la risposta giusta: riprova. La soluzione ha 7 lettere."));
  EXPECT_EQ(window.Result()->accessibleName(), window.Result()->text());
  EXPECT_FALSE(window.SolutionShown());
  window.AnswerField()->clear();
  Type(window.AnswerField(), QStringLiteral("navette"));  // S and H are letters here too
  QTest::keyClick(window.AnswerField(), Qt::Key_Return);
  EXPECT_EQ(window.Result()->text(), QStringLiteral("Non è la risposta giusta: riprova."));
  EXPECT_FALSE(window.SolutionShown());

  // Esc leaves the field; H outside it gives a step of help (the reading,
  // then a letter), the field keeps its text.
  QTest::keyClick(window.AnswerField(), Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.AnswerField()->hasFocus());
  QTest::keyClick(&window, Qt::Key_H);
  EXPECT_EQ(window.Result()->text(), QStringLiteral("Prima lettura: NAVE + TTA"));
  QTest::mouseClick(window.HintButton(), Qt::LeftButton);
  EXPECT_EQ(window.Result()->text(), QStringLiteral("N _ _ _ _ _ _"));
  EXPECT_EQ(window.AnswerField()->text(), QStringLiteral("navette"));
  EXPECT_FALSE(window.SolutionShown());

  window.AnswerField()->setFocus();
  window.AnswerField()->clear();
  Type(window.AnswerField(), QStringLiteral(" Na Vetta"));
  QTest::keyClick(window.AnswerField(), Qt::Key_Return);
  EXPECT_EQ(window.Result()->text(), QStringLiteral("Esatto!"));
  EXPECT_TRUE(window.SolutionShown());
  QTest::keyClick(window.AnswerField(), Qt::Key_Escape);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(ReadFile(state),
            "loading\npicture 80x40 solution\nsolution-text NAVE + TTA = NAVETTA\nguess wrong\nguess wrong\n"
            "hint reading NAVE + TTA\nhint letters 1\nguess right\nsolution shown\n");
}

// The controls may be there before the window is first activated (a quick
// picture): the window, not the answer field, has the keyboard then, so the
// first Esc closes it and S and H work at once.
TEST(PlayerSolving, AFreshWindowHasTheKeyboardItself) {
  PlayerWindow window(WithDescription("NAVE + TTA = NAVETTA"));
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_NE(window.AnswerField(), nullptr);
  ASSERT_EQ(QApplication::focusWidget(), &window);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
}

TEST(PlayerSolving, TheLastHintGivesTheSolutionAway) {
  PlayerWindow window(WithDescription("[ALI] = ALI"));
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_NE(window.HintButton(), nullptr);
  for (const char* pattern : {"Prima lettura: [ALI]", "A _ _", "A L _"}) {
    window.GiveHint();
    EXPECT_EQ(window.Result()->text(), QString::fromUtf8(pattern));
    EXPECT_FALSE(window.SolutionShown());
  }
  window.GiveHint();
  EXPECT_EQ(window.Result()->text(), QStringLiteral("A L I"));
  EXPECT_TRUE(window.SolutionShown());
}

// Each help step of a long phrase rebus wraps above the controls, whole and
// inside the window, small or large.
TEST(PlayerSolving, AHelpStepWrapsInsideTheWindow) {
  const char* description =
      "GI oca, RE coni, D elfi NI, E poi, CON tanti, AMICI cani, SUL prato, DEL parco, VERDE mare "
      "= GIOCARE CON I DELFINI E POI CON TANTI AMICI CANI SUL PRATO DEL PARCO VERDE MARE";
  for (const QSize size : {QSize(800, 600), QSize(2560, 1440)}) {
    PlayerWindow window(WithDescription(description));
    window.resize(size);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(window.HintButton(), nullptr);
    for (int step = 0; step < 3; ++step) {
      window.GiveHint();
      QLabel* said = window.Result();
      const QRect place(said->mapTo(&window, QPoint(0, 0)), said->size());
      EXPECT_TRUE(window.rect().contains(place)) << size.width() << " step " << step;
      EXPECT_GE(said->height(), said->heightForWidth(said->width())) << size.width() << " step " << step;
      // Not one long line: it wraps where the window is narrow.
      if (step == 1 && size.width() == 800) EXPECT_GT(said->height(), 2 * said->fontMetrics().height());
      // The row stays below it.
      EXPECT_LE(place.bottom(), window.HintButton()->mapTo(&window, QPoint(0, 0)).y());
    }
  }
}

// A puzzle solved in one window is said to be solved when the next opens it,
// though its controls come after the session has looked it up.
TEST(PlayerSolving, APuzzleSolvedBeforeIsSaidSo) {
  TempDir dir;
  const auto key = [] { return std::string(64, 'a'); };
  {
    SolvedRecord record(dir.path(), [] { return std::string("2026-12-15"); });
    PlayerWindow window;
    window.KeepRecord(&record, key);
    window.ShowPuzzle(WithDescription("lama, D re = LAMADRE"));
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.AnswerField() != nullptr);
    window.GiveHint();
    EXPECT_EQ(window.Result()->text(), QStringLiteral("Le figure: lama, re"));
    window.AnswerField()->setText(QStringLiteral("la madre"));
    window.CheckAnswer();
    EXPECT_EQ(window.Result()->text(), QStringLiteral("Esatto! Rebus risolti finora: 1."));
  }
  SolvedRecord record(dir.path());
  PlayerWindow window;
  window.KeepRecord(&record, key);
  window.ShowPuzzle(WithDescription("lama, D re = LAMADRE"));
  window.resize(800, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTRY_VERIFY(window.Result() != nullptr);
  EXPECT_TRUE(window.Result()->isVisible());
  EXPECT_EQ(window.Result()->text(),
            QString::fromUtf8("Già risolto il 15 dicembre 2026 con 1 aiuto. Rebus risolti finora: 1."));
}

TEST(PlayerSolving, WithoutAnEqualsSignOnlyTheSolutionIsShown) {
  for (const char* description : {"NAVETTA", "NAVE + TTA ="}) {
    PlayerWindow window(WithDescription(description));
    window.resize(1000, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_NE(window.SolutionButton(), nullptr) << description;
    EXPECT_EQ(window.AnswerField(), nullptr) << description;
    EXPECT_EQ(window.HintButton(), nullptr) << description;
    QTest::keyClick(&window, Qt::Key_H);
    QTest::keyClick(&window, Qt::Key_S);
    EXPECT_TRUE(window.SolutionShown()) << description;
  }
}

// The answer row stays where it is as the solution comes and goes: only its
// control's caption changes.
TEST(PlayerSolving, TheAnswerRowKeepsItsPlaceAsTheSolutionComesAndGoes) {
  PlayerWindow window(WithDescription("NAVE + TTA = NAVETTA"));
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_NE(window.AnswerField(), nullptr);
  const auto row = [&] {
    QCoreApplication::sendPostedEvents();  // the layouts settle
    QRect placed;
    for (QWidget* control : {static_cast<QWidget*>(window.AnswerField()), static_cast<QWidget*>(window.CheckButton()),
                             static_cast<QWidget*>(window.HintButton()), static_cast<QWidget*>(window.SolutionButton())})
      placed |= QRect(control->mapTo(&window, QPoint(0, 0)), control->size());
    return placed;
  };
  const QRect hidden = row();
  const int field = window.AnswerField()->width();
  QTest::keyClick(&window, Qt::Key_S);
  ASSERT_TRUE(window.SolutionShown());
  const QRect shown = row();
  EXPECT_EQ(shown.left(), hidden.left());
  EXPECT_EQ(shown.right(), hidden.right());
  QTest::keyClick(&window, Qt::Key_S);
  EXPECT_EQ(row(), hidden);
  EXPECT_EQ(window.AnswerField()->width(), field);
}

// After a wrong answer, from Enter or from the check's control, the field has
// the keyboard with its text selected, so the next answer typed replaces it;
// Ctrl+A selects it all too.
TEST(PlayerSolving, TheNextAnswerTypedReplacesAWrongOne) {
  PlayerWindow window(WithDescription("NAVE + TTA = NAVETTA"));
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QLineEdit* field = window.AnswerField();
  ASSERT_NE(field, nullptr);
  window.setFocus();
  QTest::keyClick(&window, Qt::Key_Return);
  Type(field, QStringLiteral("moka"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->selectedText(), QStringLiteral("moka"));
  Type(field, QStringLiteral("xy"));
  EXPECT_EQ(field->text(), QStringLiteral("xy"));
  QTest::mouseClick(window.CheckButton(), Qt::LeftButton);
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->selectedText(), QStringLiteral("xy"));
  field->deselect();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  Type(field, QStringLiteral("navetta"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(window.Result()->text(), QStringLiteral("Esatto!"));
}
