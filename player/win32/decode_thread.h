// Decoding away from the window's thread: the decode child starts while the
// window opens, and its answer is posted to the window once there is one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "decode_protocol.h"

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

// Starts decoding `bytes` as `request` asks in a child started from
// `program`; with `no_child` (a test hook) as if no child could be started.
// The answer waits for the window: a message to the thread would be lost
// while the user moves it.
AnswerDelivery StartDecoding(std::wstring program, std::string bytes, const DecodeRequest& request, bool no_child);

}  // namespace corvella::player
