// The player's side of the decode child.
#include "DecodeClient.h"

#include <QSocketNotifier>

#include <cerrno>
#include <thread>
#include <unistd.h>

namespace {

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
  if (child_.pid <= 0) {
    // Said once the event loop runs, when the window is there to show it.
    QTimer::singleShot(0, this, [this] { Fail(QStringLiteral("non è stato possibile avviarne la lettura.")); });
    return;
  }
  notifier_ = new QSocketNotifier(child_.done, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &DecodeClient::OnReadable);
  deadline_.start();
  // A child that died already is found by the end of its pipe.
  SendScreenSize(child_, screen_.width(), screen_.height());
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
    const qint64 limit = 64 + 64 * 1024 + qint64(screen_.width()) * screen_.height() * 4;
    auto state = AnswerReader::State::kMalformed;
    UseAnswer(child_, limit, [&](const char* data, qint64 size) { state = reader_.Feed(data, size); });
    if (state == AnswerReader::State::kDone) {
      Succeed(reader_.Take());
      return;
    }
    Fail(QStringLiteral("la sua lettura ha dato una risposta non valida."));
    return;
  }
  // The pipe ended with no answer: the child's own end says why.
  QString why;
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
