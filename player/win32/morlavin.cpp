// The Windows puzzle player: shows the working file beside its executable in
// a maximized window, fitted with its aspect kept on a dark background, or
// the reason it cannot; reveals the solution on request, and for a
// description "READING = SOLUTION" checks the user's answer and gives hints.
// The rules and the play session are the player core's; this window only
// reads the file's bytes (never parsing them), hands them to its decode
// child, draws what the session shows and forwards its keys and clicks.
// This file is the entry: the decode child's, or the window's.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>

#include "decode_child.h"
#include "decode_thread.h"
#include "install_layout.h"
#include "player_window.h"
#include "record.h"
#include "record_files.h"
#include "sha256.h"
#include "state_report.h"
#include "text.h"
#include "working_file.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  using namespace corvella::player;
  using corvella::Utf8;
  using corvella::Wide;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc >= 2 && std::wcscmp(argv[1], kDecodeChildSwitch) == 0) return RunDecodeChild();
  if (argv) LocalFree(argv);

  // The record of solved puzzles is this process's alone, never the child's.
  SolvedRecord record(record_files::DataFolder(), SolvedRecord::LocalDate, RecordFaultFromEnvironment());
  const auto hook = [](const char* variable) { return Environment(Wide(variable).c_str()); };
  PlayerWindow player(StateReport(std::filesystem::path(hook(kStateVariable))), hook(kQuitAfterReportVariable) == L"1");
  const bool no_child = ParseDecoderFault(Utf8(hook(kDecoderFaultVariable))) == DecoderFault::kNoStart;
  const std::wstring executable = corvella::ExecutablePath().wstring();
  std::string bytes;
  const std::wstring working = corvella::WorkingFile(corvella::BaseDirectory()).wstring();
  const std::optional<Message> refused = ReadWorkingFile(working, bytes);

  const wchar_t* window_class = PlayerWindow::Register(instance);

  RECT work{0, 0, 1024, 768};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  std::optional<AnswerDelivery> decoding;
  // The puzzle's key for the record, from the bytes the child is given.
  const std::string key = refused ? std::string() : PuzzleKey(bytes);
  player.Play().KeepRecord(&record, [key] { return key; });
  if (!refused) {
    // Decoded at the work area's size, away from the window's thread, and
    // started first: the decoding child starts while the window opens.
    const auto box_width = std::uint32_t(std::clamp<LONG>(work.right - work.left, 1, kMaxBoxSide));
    const auto box_height = std::uint32_t(std::clamp<LONG>(work.bottom - work.top, 1, kMaxBoxSide));
    decoding = StartDecoding(executable, std::move(bytes), DecodeRequest{box_width, box_height, kBackground.Pixel()},
                             no_child);
  }

  // Where no window manager maximizes the window, its restored size already fills the work area.
  if (!player.Create(window_class, instance, work)) return 1;
  if (decoding) decoding->To(player.Window());
  player.SetWorkingFile(Utf8(working));
  if (refused) player.Refuse(*refused);
  ShowWindow(player.Window(), show);
  SetForegroundWindow(player.Window());
  UpdateWindow(player.Window());

  if (refused) player.ReportWindow();

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (player.HandleKey(msg)) continue;
    if (IsDialogMessageW(player.Window(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The decoding thread may still run; the process ends here with it.
  ExitProcess(0);
}
