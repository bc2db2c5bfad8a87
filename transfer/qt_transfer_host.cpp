/*
 * Waits by running a nested event loop that a single-shot timer or Wake ends, then checks the
 * condition again. waiting_ points at the innermost loop, so Wake quits that one, and the outer
 * loop is restored when it returns.
 */
#include "transfer/qt_transfer_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace orvane::transfer {

void QtTransferHost::Wait(int ms, const std::function<bool()>& done) {
  QCoreApplication::processEvents();
  QElapsedTimer t;
  t.start();
  while (!done()) {
    const qint64 left = ms - t.elapsed();
    if (left <= 0) break;
    QEventLoop loop;
    QEventLoop* outer = waiting_;
    waiting_ = &loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(left));
    loop.exec();
    waiting_ = outer;
  }
}

void QtTransferHost::Pump() {
  QCoreApplication::processEvents();
}

void QtTransferHost::Wake() {
  if (waiting_) waiting_->quit();
}

}  // namespace orvane::transfer
