// The player's side of the decode child.
#include "DecodeClient.h"

#include <QSocketNotifier>

#include <cerrno>
#include <thread>
#include <unistd.h>

namespace {

// Follows a decode child from start to a single Finished signal. Start arms a deadline and a
// notifier, OnReadable feeds the arriving bytes to reader_, and the run ends in Succeed or Fail,
// whichever comes first. Both set finished_, call Stop and then emit, so a late timeout or read
// cannot report a second result.
QString CannotShow(const QString& why) {
  return QStringLiteral("Il rebus non si può mostrare: ") + why;
}

}  // namespace

DecodeClient::DecodeClient(DecodeChild child, QSize screen, QObject* parent)
    : QObject(parent), child_(child), screen_(screen), reader_(screen) {
  deadline_.setSingleShot(true);
  deadline_.setInterval(kChildDeadlineMs);
  connect(&deadline_, &QTimer::timeout, this,
          [this] { Fail(QStringLiteral("la sua lettura richiede troppo tempo.")); });
}

DecodeClient::~DecodeClient() { Stop(); }

void DecodeClient::Start() {
  // Here Fail emits Finished from inside Start, so receivers must be connected before Start is
  // called.
  if (child_.pid <= 0) {
    Fail(QStringLiteral("non è stato possibile avviarne la lettura."));
    return;
  }
  notifier_ = new QSocketNotifier(child_.answer, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &DecodeClient::OnReadable);
  deadline_.start();
  // A child that died already is found by the end of its pipe.
  SendScreenSize(child_, screen_.width(), screen_.height());
}

void DecodeClient::Stop() {
  deadline_.stop();
  // The notifier is null if Start never got as far as making it. The destructor calls Stop again
  // after Succeed or Fail, so every step here must bear repeating.
  if (notifier_) notifier_->setEnabled(false);
  EndDecodeChild(child_);
}

void DecodeClient::OnReadable() {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(child_.answer, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;  // EAGAIN: more later
    if (n == 0) break;  // the child closed its end
    switch (reader_.Feed(chunk, n)) {
      case AnswerReader::State::kNeedMore: continue;
      case AnswerReader::State::kDone: Succeed(reader_.Take()); return;
      case AnswerReader::State::kMalformed:
        Fail(QStringLiteral("la sua lettura ha dato una risposta non valida."));
        return;
    }
  }
  // The pipe ended before a whole answer: the child's own end says why.
  QString why;
  // Polls up to 100 times, a millisecond apart, because the pipe can close slightly before the
  // child can be reaped. This blocks the calling thread, hence the limit.
  for (int i = 0; i < 100 && !ReapDecodeChild(child_, &why); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (why.isEmpty()) why = QStringLiteral("la sua lettura ha dato una risposta non valida.");
  Fail(why);
}

void DecodeClient::Fail(const QString& why) {
  if (finished_) return;
  finished_ = true;
  Stop();
  emit Finished(LoadedPuzzle{QImage(), CannotShow(why), QString()});
}

void DecodeClient::Succeed(LoadedPuzzle puzzle) {
  if (finished_) return;
  finished_ = true;
  Stop();
  emit Finished(puzzle);
}
