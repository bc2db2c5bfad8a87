// The part of a transfer host that works on the serial component alone, without a toolkit: bytes go to the
// port's writer, and a wait takes the port's messages on the calling thread (the port's owner) until what it
// waits for holds ("pump, sleep, look again", woken by each message instead of a fixed sleep).
#pragma once

#include "serial/Comm32.h"
#include "transfer/transfer_session.h"

namespace orvane::transfer {

class PortTransferHost : public TransferHost {
 public:
  explicit PortTransferHost(serial::TComm32& comm) : comm_(comm) {}

  bool Write(const std::uint8_t* data, std::size_t size) override;
  void Wait(int ms, const std::function<bool()>& done) override;
  void Pump() override;
  // A wait looks at what it waits for after every message, so nothing needs waking.
  void Wake() override {}

 protected:
  serial::TComm32& comm_;
};

}  // namespace orvane::transfer
