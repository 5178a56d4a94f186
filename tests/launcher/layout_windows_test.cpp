// The recount and base directory where Windows file systems differ: letter
// case does not tell names apart, the desktop leaves hidden system files in
// folders, and a program may be reached through a link.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "errors.h"
#include "launcher.h"
#include "layout.h"
#include "staging.h"
#include "support.h"

using namespace corvella;

// A file named in capitals is the very file the launcher opens under its
// lower-case name, so it counts, and a run stages it.
TEST(Recount, NamesInOtherLetterCaseArePuzzles) {
  TempDir dir;
  const fs::path base = dir.base(), folder = PuzzleFolder(base);
  fs::create_directories(folder);
  WriteFile(folder / "MORLAVIN_0001.LIM", "upper case one");
  WriteFile(folder / "Morlavin_0002.Lim", "mixed case two");
  WriteFile(folder / "morlavin_0003.lim", PuzzleContent(3));
  EXPECT_EQ(ListPuzzles(base).numbers, Range(1, 3));

  StagePuzzle(base, PuzzleFile(base, 1));
  EXPECT_EQ(ReadFile(WorkingFile(base)), "upper case one");
  // One file, whatever the case it is written in: no double count.
  WriteFile(folder / "morlavin_0001.lim", "rewritten");
  EXPECT_EQ(ListPuzzles(base).count, 3);
  EXPECT_EQ(ReadFile(folder / "MORLAVIN_0001.LIM"), "rewritten");
}

TEST(Recount, HiddenSystemFilesOfTheDesktopAreNotPuzzles) {
  TempDir dir;
  InstallPuzzles(dir.base(), Range(1, 14));
  const fs::path folder = PuzzleFolder(dir.base());
  for (const char* stray : {"desktop.ini", "Thumbs.db", "ehthumbs.db"}) {
    const fs::path path = folder / stray;
    WriteFile(path, "[.ShellClassInfo]\r\n");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  }
  EXPECT_EQ(ListPuzzles(dir.base()).numbers, Range(1, 14));
  // A hidden puzzle is still a puzzle.
  SetFileAttributesW(PuzzleFile(dir.base(), 14).c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(ListPuzzles(dir.base()).count, 14);
}

namespace {

// Saves a shortcut (.lnk) to a program, as the Start menu holds, with arguments.
bool MakeShortcut(const fs::path& shortcut, const fs::path& target, const std::wstring& arguments) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return false;
  IPersistFile* file = nullptr;
  bool saved = SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(link->SetArguments(arguments.c_str())) &&
               SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
               SUCCEEDED(file->Save(shortcut.c_str(), TRUE));
  if (file) file->Release();
  link->Release();
  return saved;
}

}  // namespace

// Started through a shortcut elsewhere, the launcher still finds its own folder.
TEST(BaseDirectory, IsFoundThroughAShortcut) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  TempDir top;
  const fs::path install = top.path() / FromUtf8("Rebus già installati"), report = top.path() / "report.txt";
  fs::create_directories(install);
  InstallPuzzles(install, Range(1, 3));
  fs::copy_file(CORVELLA_PROBE, install / "corvella.exe");
  const fs::path shortcut = top.path() / "Corvella.lnk";
  ASSERT_TRUE(MakeShortcut(shortcut, install / "corvella.exe", L"report \"" + report.wstring() + L"\""));
  SHELLEXECUTEINFOW start{};
  start.cbSize = sizeof start;
  start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  start.lpVerb = L"open";
  start.lpFile = shortcut.c_str();
  start.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExW(&start));
  if (start.hProcess) {
    WaitForSingleObject(start.hProcess, 20000);
    CloseHandle(start.hProcess);
  }
  for (int wait = 0; wait < 100 && !fs::exists(report); ++wait) Sleep(100);
  EXPECT_EQ(ReadFile(report), Utf8(install / "") + "\n3\n");
  CoUninitialize();
}

TEST(Messages, PathsWithAccentedLettersAreShownInFull) {
  TempDir dir;
  const fs::path base = dir.path() / FromUtf8("città più") / "";
  fs::create_directories(base);
  EXPECT_EQ(ErrorOf([&] { StagePuzzle(base, PuzzleFile(base, 7)); }),
            "Cannot open file " + Utf8(PuzzleFile(base, 7)));
  EXPECT_NE(Utf8(PuzzleFile(base, 7)).find("città più"), std::string::npos);
  EXPECT_EQ(ApplicationTitle(FromUtf8("C:\\Giochi\\Àvvia.exe")), "Àvvia");
}
