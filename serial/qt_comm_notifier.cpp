/*
 * Carries the serial component's messages to a Qt owner. Notify adds one to an eventfd counter
 * from the reader or writer thread, the socket notifier fires on the owner's thread while the
 * counter is non-zero, and MessagesQueued clears it, delivers the queue and ends any Wait in
 * progress.
 */
#include "serial/qt_comm_notifier.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cstdint>

namespace orvane::serial {

QtCommNotifier::QtCommNotifier(TComm32& comm) : comm_(comm) {
  eventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // With no eventfd or no application object there is no watcher, and CannotWait refuses the wait.
  if (eventFd_ >= 0 && QCoreApplication::instance()) {
    watcher_ = new QSocketNotifier(eventFd_, QSocketNotifier::Read, this);
    QObject::connect(watcher_, &QSocketNotifier::activated, this, [this] { MessagesQueued(); });
  }
  comm_.SetNotifier(this);
}

QtCommNotifier::~QtCommNotifier() {
  comm_.ClosePort();
  comm_.SetNotifier(nullptr);
  delete watcher_;
  if (eventFd_ >= 0) ::close(eventFd_);
}

void QtCommNotifier::Notify() {
  const std::uint64_t one = 1;
  (void)!::write(eventFd_, &one, sizeof one);
}

std::string QtCommNotifier::CannotWait() const {
  if (!watcher_ || thread() != QThread::currentThread()) return "no event loop on the calling thread";
  return {};
}

void QtCommNotifier::Wait(int ms) {
  QEventLoop loop;
  // Keeping the outer loop lets Waits nest: a delivery quits the innermost one, and the outer one
  // is restored when it returns.
  QEventLoop* outer = waiting_;
  waiting_ = &loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(ms);
  loop.exec();
  waiting_ = outer;
}

void QtCommNotifier::MessagesQueued() {
  // Take the count first: a message queued after it sets it again, so none waits unseen.
  std::uint64_t count = 0;
  (void)!::read(eventFd_, &count, sizeof count);
  comm_.Deliver();
  if (waiting_) waiting_->quit();
}

}  // namespace orvane::serial
