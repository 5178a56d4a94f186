// Decoding away from the window's thread: the decode child starts while the
// window opens, and its answer is posted to the window once there is one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace corvella::player {

// Posted to the window with the answer (a ChildAnswer*, the window's to delete) as LPARAM.
inline constexpr UINT kDecodedMessage = WM_APP + 1;

class AnswerDelivery {
 public:
  struct Destination;
  explicit AnswerDelivery(std::shared_ptr<Destination> destination) : destination_(std::move(destination)) {}
  // The window exists: the answer goes to it.
  void To(HWND window);

 private:
  std::shared_ptr<Destination> destination_;
};

// Starts decoding `bytes` in a child started from `program`, at most
// box_width x box_height, laid over `background` (0xRRGGBB); with `no_child`
// (a test hook) as if no child could be started. The answer waits for the
// window: a message to the thread would be lost while the user moves it.
AnswerDelivery StartDecoding(std::wstring program, std::string bytes, std::uint32_t box_width,
                             std::uint32_t box_height, std::uint32_t background, bool no_child);

}  // namespace corvella::player
