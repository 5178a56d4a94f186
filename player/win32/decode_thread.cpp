// The decode thread.
#include "decode_thread.h"

#include <thread>
#include <utility>

#include "decode_child.h"

namespace corvella::player {

// Runs the decode on a detached thread and posts its answer to the window. The thread and
// AnswerDelivery share this struct, so it lasts until both have let go. Decoding comes first; then
// the thread waits until To has named the window.
struct AnswerDelivery::Destination {
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set once `window` is
  HWND window = nullptr;
  ~Destination() { CloseHandle(ready); }
};

void AnswerDelivery::To(HWND window) {
  // Stored before the event is set, since the thread reads `window` as soon as its wait ends.
  destination_->window = window;
  SetEvent(destination_->ready);
}

AnswerDelivery StartDecoding(std::wstring program, std::string bytes, const DecodeRequest& request, bool no_child) {
  auto destination = std::make_shared<AnswerDelivery::Destination>();
  std::thread([destination, program = std::move(program), bytes = std::move(bytes), request, no_child]() mutable {
    auto* answer = new ChildAnswer(no_child ? ChildAnswer{Message::kCannotStartReading, {}, {}, {}}
                                            : DecodeInChild(program, std::move(bytes), request));
    WaitForSingleObject(destination->ready, INFINITE);
    // After a failed post no window will delete the answer, so the thread does.
    if (!PostMessageW(destination->window, kDecodedMessage, 0, LPARAM(answer))) delete answer;
  }).detach();
  return AnswerDelivery(std::move(destination));
}

}  // namespace corvella::player
