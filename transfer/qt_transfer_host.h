// The waiting half of a transfer host on Qt: every wait runs the event loop (so received blocks, Cancel
// clicks and hang-ups are handled) and ends as soon as the awaited condition holds. The port's messages come
// through its QtCommNotifier, as the window's other events.
#pragma once

#include <QEventLoop>

#include "transfer/port_transfer_host.h"

namespace orvane::transfer {

class QtTransferHost : public PortTransferHost {
 public:
  using PortTransferHost::PortTransferHost;

  void Wait(int ms, const std::function<bool()>& done) override;
  void Pump() override;
  void Wake() override;

 private:
  QEventLoop* waiting_ = nullptr;
};

}  // namespace orvane::transfer
