// The serial component's messages for a Qt owner: each message the reader or writer queues posts an event to
// this object, which delivers the queue on the thread it lives on (the GUI thread), between the owner's other
// events and in order. OpenPort's wait for the threads runs the owner's event loop.
#pragma once

#include <QObject>
#include <atomic>
#include <string>

#include "serial/Comm32.h"

class QEventLoop;

namespace orvane::serial {

class QtCommNotifier : public QObject, public CommNotifier {
 public:
  // Serves `comm` from now on; create it on the owner's thread while the port is closed.
  explicit QtCommNotifier(TComm32& comm);
  // Closes the port first: the threads must not notify an object that is gone.
  ~QtCommNotifier() override;
  QtCommNotifier(const QtCommNotifier&) = delete;
  QtCommNotifier& operator=(const QtCommNotifier&) = delete;

  void Notify() override;
  std::string CannotWait() const override;
  void Wait(int ms) override;

 protected:
  bool event(QEvent* e) override;

 private:
  TComm32& comm_;
  QEventLoop* waiting_ = nullptr;
  // Qt hands a posted event over under its own lock, which ThreadSanitizer can't see (Qt is not
  // instrumented). Each post bumps this counter (release) and the handler reads it (acquire) first, which
  // states the same ordering in a way the tool understands.
  std::atomic<unsigned long> posted_{0};
};

}  // namespace orvane::serial
