// The serial component's messages for a Qt owner: each message the reader or writer queues sets an event
// counter that the owner's event loop watches, and the loop then delivers the queue on the thread this object
// lives on (the GUI thread), between the owner's other events and in order. The threads touch nothing of Qt.
// OpenPort's wait for the threads runs the owner's event loop.
#pragma once

#include <QObject>
#include <string>

#include "serial/Comm32.h"

class QEventLoop;
class QSocketNotifier;

namespace orvane::serial {

class QtCommNotifier : public QObject, public CommNotifier {
 public:
  // Serves `comm` from now on; create it on the owner's thread, once the application object exists, while the
  // port is closed.
  explicit QtCommNotifier(TComm32& comm);
  // Closes the port first: the threads must not notify an object that is gone.
  ~QtCommNotifier() override;
  QtCommNotifier(const QtCommNotifier&) = delete;
  QtCommNotifier& operator=(const QtCommNotifier&) = delete;

  void Notify() override;
  std::string CannotWait() const override;
  void Wait(int ms) override;

 private:
  void MessagesQueued();

  TComm32& comm_;
  int eventFd_ = -1;
  QSocketNotifier* watcher_ = nullptr;
  QEventLoop* waiting_ = nullptr;
};

}  // namespace orvane::serial
