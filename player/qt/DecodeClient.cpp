// The player's side of the decode child.
#include "DecodeClient.h"

#include <QSocketNotifier>

#include <cerrno>
#include <thread>
#include <unistd.h>

#include "decode_protocol.h"
#include "bench_marks.h"
#include "bounds.h"

namespace corvella::player {

DecodeClient::DecodeClient(DecodeChild child, const DecodeRequest& request, bool sent, QObject* parent)
    : QObject(parent), child_(child), request_(request), sent_(sent) {
  deadline_.setSingleShot(true);
  deadline_.setInterval(kDecodeDeadlineMs);
  connect(&deadline_, &QTimer::timeout, this, [this] { Fail(Message::kTooSlow); });
}

DecodeClient::~DecodeClient() { Stop(); }

void DecodeClient::Start() {
  if (child_.pid <= 0) {
    // Said once the event loop runs, when the window is there to show it.
    QTimer::singleShot(0, this, [this] { Fail(Message::kCannotStartReading); });
    return;
  }
  notifier_ = new QSocketNotifier(child_.done, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &DecodeClient::OnReadable);
  deadline_.start();
  // A child that died already is found by the end of its pipe.
  if (!sent_) SendRequest(child_, request_);
  BenchMark("size-sent");
}

void DecodeClient::Stop() {
  deadline_.stop();
  if (notifier_) notifier_->setEnabled(false);
  EndDecodeChild(child_);
}

void DecodeClient::OnReadable() {
  char done = 0;
  ssize_t n;
  while ((n = ::read(child_.done, &done, 1)) < 0 && errno == EINTR) {
  }
  if (n < 0) return;  // EAGAIN: not yet
  if (n == 1 && done == 1) {
    // Whole, as the child says; the header must still add up.
    BenchMark("answer-ready");
    const std::uint64_t limit = sizeof(AnswerHeader) + kMaxAnswerText +
                                std::uint64_t(request_.box_width) * request_.box_height * 4;
    std::optional<LoadedPuzzle> puzzle;
    const MappedAnswer answer = MapAnswer(child_, limit);
    if (answer.mapping) puzzle = ReadPuzzleAnswer(answer.bytes, request_, answer.mapping);
    BenchMark("answer-read");
    if (puzzle) Succeed(std::move(*puzzle));
    else Fail(Message::kMalformedAnswer);
    return;
  }
  // The pipe ended with no answer: the child's own end says why.
  std::optional<Message> why;
  for (int i = 0; i < 100 && !ReapDecodeChild(child_, &why); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Fail(why.value_or(Message::kMalformedAnswer));
}

void DecodeClient::Fail(Message why) {
  if (finished_) return;
  finished_ = true;
  Stop();
  emit Finished(Refused(why));
}

void DecodeClient::Succeed(LoadedPuzzle puzzle) {
  if (finished_) return;
  finished_ = true;
  Stop();
  emit Finished(puzzle);
}

}  // namespace corvella::player
