/*
 * Sends bytes through the port in blocks of at most 65,535 bytes, and waits by delivering the
 * port's messages on the calling thread until the condition holds or the time runs out.
 */
#include "transfer/port_transfer_host.h"

#include <algorithm>
#include <chrono>

namespace orvane::transfer {

bool PortTransferHost::Write(const std::uint8_t* data, std::size_t size) {
  bool ok = true;
  // WriteData takes at most 65,535 bytes per block.
  while (size > 0) {
    const std::size_t part = std::min<std::size_t>(size, 0xFFFF);
    // The write comes first, so every block is still tried after one fails; the result is false if
    // any block failed.
    ok = comm_.WriteData(data, static_cast<std::uint16_t>(part)) && ok;
    data += part;
    size -= part;
  }
  return ok;
}

void PortTransferHost::Wait(int ms, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  comm_.Deliver();
  while (!done()) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    comm_.WaitForMessages(static_cast<int>(left));
    comm_.Deliver();
  }
}

void PortTransferHost::Pump() {
  comm_.Deliver();
}

}  // namespace orvane::transfer
