// The player: loading any file safely, and showing the picture fitted.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "PlayerWindow.h"
#include "loader.h"
#include "support.h"

namespace {

// Puzzles are loaded in three settings here. LoadPuzzle is called directly on corpus files and
// must return either an image or an Italian message, the real player binary is run as a child
// process and watched from outside, and a PlayerWindow is checked for geometry and closing keys.
// This size is the screen bound handed to LoadPuzzle, and the expected sizes of scaled pictures
// are computed from it.
const QSize kScreen(1280, 800);

QString Corpus(const char* name) { return QString(CORVELLA_CORPUS "/") + name; }

}  // namespace

TEST(PlayerLoad, PicturesOfEveryFormatAreToldApartByContent) {
  const struct {
    const char* file;
    // The 80x40 PNG stays as it is, while 300x100 grows to 1280x426 and 8000x6000 shrinks to
    // 1066x800, since QSize::scaled keeps the aspect and drops fractions.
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
    EXPECT_TRUE(puzzle.message.isEmpty()) << c.file;
  }
}

TEST(PlayerLoad, HostileOrBrokenFilesGiveAMessage) {
  TempDir dir;
  // A directory under the working file's name provides the "cartella" case; missing.lim is never
  // created.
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
      {Corpus("huge-progressive.jpg"), "troppo grande"},  // would buffer every coefficient
      {Corpus("random.bin"), "immagine leggibile"},
      {Corpus("entity-expansion.svg"), "danneggiato"},
      {QString::fromStdString((dir.path() / "dalvisk.lim").string()), "cartella"},
      {QString::fromStdString((dir.path() / "missing.lim").string()), "non esiste"},
  };
  for (const auto& c : cases) {
    LoadedPuzzle puzzle = LoadPuzzle(c.path, kScreen);
    EXPECT_TRUE(puzzle.image.isNull()) << c.path.toStdString();
    EXPECT_TRUE(puzzle.message.contains(QString::fromUtf8(c.says))) << puzzle.message.toStdString();
  }
}

// The real player, started as the launcher starts it, on each file of the
// corpus: it must still be running after loading, within bounded memory.
TEST(PlayerProgram, SurvivesEveryFileWithinBoundedMemory) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(CORVELLA_CORPUS)) files.push_back(entry.path().string());
  // These two are markers, not paths: one puts a directory where the working file belongs, the
  // other matches neither branch below and leaves nothing there.
  files.push_back("<folder>");
  files.push_back("<missing>");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TempDir dir;
    const fs::path player = dir.path() / "morlavin.exe", working = dir.path() / "dalvisk.lim";
    fs::copy_file(CORVELLA_PLAYER, player);
    if (file == "<folder>") fs::create_directory(working);
    else if (file != "<missing>") fs::copy_file(file, working);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // If exec fails, _exit ends the child without running the test program's exit handlers, and
    // the early end fails the waitpid check below.
    if (pid == 0) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::execl(player.c_str(), player.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended;
    // only then does status mean anything.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the player ended, status " << status;
    // VmHWM is the peak resident size, so a spike during loading counts even if the memory was
    // released since.
    const std::string memory = ReadFile("/proc/" + std::to_string(pid) + "/status");
    const auto at = memory.find("VmHWM:");
    ASSERT_NE(at, std::string::npos);
    // Skips the six characters of "VmHWM:"; stol passes over the blanks and stops before the unit,
    // kB.
    const long peakKb = std::stol(memory.substr(at + 6));
    EXPECT_LT(peakKb, 300 * 1024);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

TEST(PlayerWindow, FitsThePictureCentredWithItsAspectKept) {
  QImage image(80, 40, QImage::Format_RGB32);
  image.fill(Qt::red);
  PlayerWindow window(LoadedPuzzle{image, QString()});
  const struct {
    QSize window;
    // The 2:1 image is limited by the tighter side and centred on the other: in 600x100 it becomes
    // 200x100, leaving (600 - 200) / 2 = 200 on the left.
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
    // The window must be showing first, or the isVisible check would pass without the key doing
    // anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, key, modifiers);
    EXPECT_FALSE(window.isVisible()) << key;
  }
}
