// The player's side of the decode child: sends the screen size, waits for the
// child's word that its answer is whole without blocking the window, checks
// the answer, keeps the deadline, and turns the child's death, silence or a
// malformed answer into a message.
#pragma once

#include <QObject>
#include <QSize>
#include <QTimer>

#include "confinement.h"
#include "loader.h"

class QSocketNotifier;

namespace corvella::player {

class DecodeClient : public QObject {
  Q_OBJECT

 public:
  // `request` asks for the picture fitted within its box; `sent` when it has
  // been sent already.
  DecodeClient(DecodeChild child, const DecodeRequest& request, bool sent = false, QObject* parent = nullptr);
  ~DecodeClient() override;

  // Asks the child for the picture; Finished comes once, at the latest at the deadline.
  void Start();
  // Ends the child at once, if it still runs: nothing is left behind.
  void Stop();

 signals:
  void Finished(const LoadedPuzzle& puzzle);

 private:
  void OnReadable();
  void Fail(Message why);
  void Succeed(LoadedPuzzle puzzle);

  DecodeChild child_;
  DecodeRequest request_;
  bool sent_ = false;
  QSocketNotifier* notifier_ = nullptr;
  QTimer deadline_;
  bool finished_ = false;
};

}  // namespace corvella::player
