#include "serial/qt_comm_notifier.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace orvane::serial {

namespace {

constexpr QEvent::Type kMessagesQueued = static_cast<QEvent::Type>(QEvent::User + 1);

}  // namespace

QtCommNotifier::QtCommNotifier(TComm32& comm) : comm_(comm) {
  comm_.SetNotifier(this);
}

QtCommNotifier::~QtCommNotifier() {
  comm_.ClosePort();
  comm_.SetNotifier(nullptr);
}

void QtCommNotifier::Notify() {
  auto* e = new QEvent(kMessagesQueued);
  posted_.fetch_add(1, std::memory_order_acq_rel);
  QCoreApplication::postEvent(this, e);
}

std::string QtCommNotifier::CannotWait() const {
  if (!QCoreApplication::instance() || thread() != QThread::currentThread())
    return "no event loop on the calling thread";
  return {};
}

void QtCommNotifier::Wait(int ms) {
  QEventLoop loop;
  QEventLoop* outer = waiting_;
  waiting_ = &loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(ms);
  loop.exec();
  waiting_ = outer;
}

bool QtCommNotifier::event(QEvent* e) {
  if (e->type() != kMessagesQueued) return QObject::event(e);
  (void)posted_.load(std::memory_order_acquire);
  comm_.Deliver();
  if (waiting_) waiting_->quit();
  return true;
}

}  // namespace orvane::serial
