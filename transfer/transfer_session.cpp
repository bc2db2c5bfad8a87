/*
 * Runs the token protocol with the receiver through a TransferHost. Bytes arriving through
 * ReceiveData are stored, in a ring for uploads or a linear buffer for downloads, and the read
 * methods consume them from readPosition_ once WaitUnread has seen enough of them. Upload sends
 * the wake-up tokens, greets, names the program and size, sends packets that are each acknowledged
 * with a checksum, then compares image checksums and ends with END. Download greets, names the
 * program, receives numbered packets and compares the checksum. Every wait polls cancelRequested_,
 * and each step that ends the exchange returns an Outcome. FormatProgress turns progress_ into the
 * status line.
 */
#include "transfer/transfer_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/bytes.h"
#include "common/decimal.h"

namespace orvane::transfer {

namespace {

// Formats one integer into a 64-byte buffer; snprintf cuts longer output short.
std::string Format(const char* fmt, long long a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a);
  return buf;
}

// A silent receiver is mentioned once it has been silent this long; a packet's normal turn-around is shorter.
constexpr auto kWaitingShownAfter = std::chrono::seconds(1);

// Rounds to whole seconds. Example: 125 s gives "2 min 5 s", and 3725.4 s rounds to 3725 and gives
// "1 h 2 min", with the seconds dropped.
std::string Duration(double seconds) {
  const long long s = std::llround(seconds);
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
  return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

}  // namespace

// Both parts are optional: without a total only the waiting part shows, and a negative
// waitingSeconds leaves that part out. Example: 1000 of 4000 bytes at 250.4 bytes/s with 12 s left
// gives "1000 of 4000 bytes, 250 bytes/s, 12 s left".
std::string FormatProgress(const TransferProgress& p) {
  std::string out;
  if (p.bytesTotal > 0) {
    out = std::to_string(p.bytesDone) + " of " + std::to_string(p.bytesTotal) + " bytes";
    if (p.bytesPerSecond > 0) out += ", " + std::to_string(std::llround(p.bytesPerSecond)) + " bytes/s";
    if (p.secondsLeft >= 0) out += ", " + Duration(p.secondsLeft) + " left";
  }
  if (p.waitingSeconds >= 0) {
    if (!out.empty()) out += ", ";
    out += "waiting for the receiver (" + std::to_string(p.waitingSeconds) + " s)";
  }
  return out;
}

// Without a running transfer, only the cause is given. During one, a second sentence is added,
// chosen by whether data was being sent to the receiver.
std::string HangupDetail(bool running, Direction direction) {
  std::string out =
      "The receiver or the serial adapter went away (switched off, cable or USB adapter pulled).";
  if (!running) return out;
  if (direction == Direction::Upload)
    return out +
           " The receiver may now hold part of the data: once the line is back, send it again, or restore a "
           "backup of the receiver.";
  return out + " Nothing was saved; a download leaves the receiver as it was.";
}

namespace {

// Tab counts as text. Line breaks are removed before this test is applied.
bool IsText(std::uint8_t b) {
  return (b >= 0x20 && b < 0x7F) || b == '\t';
}
bool IsLineBreak(std::uint8_t b) {
  return b == '\n' || b == '\r';
}

// Printable runs shorter than a token inside binary data are shown with it, in hexadecimal.
constexpr std::size_t kShortestText = 4;
// More binary bytes than this in a line are a data block: counted, not dumped.
constexpr std::size_t kLongestDump = 32;

// Example: the bytes 0x01 and 0xAB give "<01 AB>".
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "<";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (i) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out + ">";
}

}  // namespace

// Line breaks are dropped first, and input that is all text comes back as it is. Otherwise the
// bytes are split into text runs of at least kShortestText printable bytes, with binary in
// between. Example: "ACK", a zero byte, then "DATA" gives "<41 43 4B 00>DATA", because the
// three-byte run is too short to count as text.
std::string ReadableBytes(std::string_view bytes) {
  std::string shown;  // without the line breaks
  for (char c : bytes)
    if (!IsLineBreak(static_cast<std::uint8_t>(c))) shown.push_back(c);
  if (std::all_of(shown.begin(), shown.end(), [](char c) { return IsText(static_cast<std::uint8_t>(c)); }))
    return shown;
  // Runs of text that are long enough to mean something; everything between them is binary.
  std::vector<std::pair<std::size_t, std::size_t>> text;
  std::size_t binary = 0;
  for (std::size_t i = 0; i < shown.size();) {
    std::size_t j = i;
    while (j < shown.size() && IsText(static_cast<std::uint8_t>(shown[j]))) ++j;
    if (j - i >= kShortestText) {
      text.emplace_back(i, j);
      i = j;
    } else {
      // A short text run or a single non-text byte counts as binary; max keeps the loop moving
      // when shown[i] is not text.
      j = std::max(j, i + 1);
      binary += j - i;
      i = j;
    }
  }
  if (binary > kLongestDump) {
    // A data block: the text it begins with (tokens, a packet number) and the count of the rest.
    const std::size_t lead = !text.empty() && text.front().first == 0 ? text.front().second : 0;
    return shown.substr(0, lead) + "<" + std::to_string(shown.size() - lead) + " bytes>";
  }
  std::string out;
  std::size_t at = 0;
  for (const auto& [from, to] : text) {
    if (from > at) out += Hex(std::string_view(shown).substr(at, from - at));
    out += shown.substr(from, to - from);
    at = to;
  }
  if (at < shown.size()) out += Hex(std::string_view(shown).substr(at));
  return out;
}

// Input that is not a decimal integer throws, so a bad packet number leaves ReceivePackets and
// Download through the exception.
long long StrToInt(const std::string& text) {
  if (const auto v = text::ParseDecimal(text)) return *v;
  throw TransferError(text::NotAnIntegerMessage(text));
}

// The direction decides the store: a ring of kRingStoreSize for uploads, a linear buffer of
// kLinearStoreSize for downloads.
TransferSession::TransferSession(TransferHost& host, Direction direction)
    : host_(host),
      direction_(direction),
      store_(direction == Direction::Upload ? kRingStoreSize : kLinearStoreSize, 0) {}

void TransferSession::SetDirection(Direction direction) {
  if (direction == direction_) return;
  direction_ = direction;
  // Switching direction discards the stored bytes and all counters; shrink_to_fit asks for the
  // larger buffer's memory to be given back.
  store_.assign(direction == Direction::Upload ? kRingStoreSize : kLinearStoreSize, 0);
  store_.shrink_to_fit();
  Reset();
}

// cancelRequested_ is left as it is here; Run clears it separately with ClearCancel, before
// calling Reset.
void TransferSession::Reset() {
  receivedCount_ = 0;
  downloadedBytes_ = 0;
  readPosition_ = 0;
  echoOn_ = false;
  receivingPackets_ = false;
  storeOverflowReported_ = false;
  stats_ = {};
  progress_ = {};
  waitingShown_ = false;
}

void TransferSession::BeginProgress(std::uint64_t total) {
  progress_ = {};
  progress_.bytesTotal = total;
  // The rate is measured from this moment, so time spent before the packets (greeting, size) does
  // not lower bytesPerSecond.
  packetsStart_ = std::chrono::steady_clock::now();
  ReportProgress(-1);
}

// done is clamped to the total. The rate and the time left are set only once time has passed and
// at least one byte is counted. Example: 2048 of 8192 bytes after 4 s give 512 bytes/s and 12 s
// left.
void TransferSession::Progress(std::uint64_t done) {
  progress_.bytesDone = std::min(done, progress_.bytesTotal);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - packetsStart_).count();
  if (seconds > 0 && progress_.bytesDone > 0) {
    progress_.bytesPerSecond = static_cast<double>(progress_.bytesDone) / seconds;
    progress_.secondsLeft =
        static_cast<double>(progress_.bytesTotal - progress_.bytesDone) / progress_.bytesPerSecond;
  }
  ReportProgress(-1);
}

void TransferSession::ReportProgress(int waitingSeconds) {
  TransferProgress p = progress_;
  // -1 means the receiver is not being waited for, so FormatProgress leaves that part out.
  p.waitingSeconds = waitingSeconds;
  host_.SetProgress(p);
}

void TransferSession::RequestCancel() {
  cancelRequested_ = true;
  host_.Wake();
}

void TransferSession::Store(std::uint8_t byte) {
  if (direction_ == Direction::Upload) {
    // A ring slot still unread would be overwritten: drop the oldest unread byte instead, so that a read
    // never mixes bytes of two laps.
    if (Unread() >= kRingStoreSize) ++readPosition_;
    store_[receivedCount_ % kRingStoreSize] = byte;
  } else {
    // Bytes beyond the linear store are dropped (and reported by the handler), never written outside it.
    if (receivedCount_ >= kLinearStoreSize) throw TransferError("receive store full");
    store_[receivedCount_] = byte;
  }
  ++receivedCount_;
  ++stats_.bytesReceived;
}

std::uint8_t TransferSession::ByteAt(std::uint32_t position) const {
  // Upload positions wrap around the ring. Download positions go through at(), which throws past
  // the end of the store.
  return direction_ == Direction::Upload ? store_[position % kRingStoreSize] : store_.at(position);
}

void TransferSession::ReceiveDataUnchecked(const std::uint8_t* buffer, std::uint16_t length) {
  // In packet mode, download bytes are stored without being logged.
  if (direction_ == Direction::Download && receivingPackets_) {
    for (std::uint16_t i = 0; i < length; ++i) Store(buffer[i]);
    return;
  }
  // Each line: where it starts in the stream, and its bytes in a readable form.
  std::string prefix = std::to_string(receivedCount_) + ": [";
  std::string bytes;
  for (std::uint16_t i = 0; i < length; ++i) {
    const std::uint8_t b = buffer[i];
    // A line is logged when 0x0A arrives, even with echo off, prefixed by the stream position
    // where it began. The newline starts the next line's bytes, and ReadableBytes drops it.
    // Example: with 10 bytes stored, "AB\nC" logs "10: [AB]" and, with echo on, "12: [C]".
    if (b == 0x0A) {
      host_.Log(prefix + ReadableBytes(bytes) + "]");
      prefix = std::to_string(receivedCount_) + ": [";
      bytes.clear();
    }
    Store(b);
    bytes.push_back(static_cast<char>(b));
  }
  if (echoOn_) host_.Log(prefix + ReadableBytes(bytes) + "]");
}

// A full linear store throws inside the call. The exception is caught here, reported by one
// message per transfer, and Wake runs either way.
void TransferSession::ReceiveData(const std::uint8_t* buffer, std::uint16_t length) {
  try {
    ReceiveDataUnchecked(buffer, length);
  } catch (const std::exception&) {
    // Once per transfer: a flood would otherwise stack up message boxes.
    if (!storeOverflowReported_) {
      storeOverflowReported_ = true;
      host_.ShowMessage(direction_ == Direction::Upload ? kMsgUploadHandlerError : kMsgDownloadHandlerError);
    }
  }
  host_.Wake();
}

// The full requested time is added to mandatedSleepMs even when a cancel ends the wait early.
void TransferSession::Sleep(int ms) {
  stats_.mandatedSleepMs += ms;
  host_.Wait(ms, [this] { return cancelRequested_; });
}

void TransferSession::SendToken(std::string_view token) {
  // Shorter tokens are padded with spaces up to kTokenSize; only the first kTokenSize characters
  // of a longer one are sent.
  std::uint8_t bytes[kTokenSize];
  for (int i = 0; i < kTokenSize; ++i)
    bytes[i] = static_cast<std::uint8_t>(i < static_cast<int>(token.size()) ? token[i] : ' ');
  host_.Write(bytes, kTokenSize);
  stats_.bytesSent += kTokenSize;
}

void TransferSession::SendNumber(std::uint32_t value) {
  std::uint8_t bytes[kTokenSize];
  // The number goes out as little-endian bytes in a token-sized slot.
  bytes::PutU32LE(bytes, 0, value);
  host_.Write(bytes, kTokenSize);
  stats_.bytesSent += kTokenSize;
}

// Waits in slices of pollMs until n bytes are unread or a cancel arrives. With a gauge, each slice
// shows it and moves it up by one, to at most kFinalGaugeMax. After a second without enough bytes,
// the status line shows the time waited; once they arrive, -1 clears that note.
bool TransferSession::WaitUnread(std::size_t n, int pollMs, int* gauge) {
  const auto since = std::chrono::steady_clock::now();
  while (Unread() < n) {
    if (cancelRequested_) return false;
    host_.Wait(pollMs, [&] { return Unread() >= n || cancelRequested_; });
    if (cancelRequested_) return false;
    if (gauge) {
      host_.SetGauge(*gauge);
      if (*gauge < kFinalGaugeMax) ++*gauge;
    }
    const auto waited = std::chrono::steady_clock::now() - since;
    if (Unread() < n && waited >= kWaitingShownAfter) {
      waitingShown_ = true;
      ReportProgress(static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(waited).count()));
    }
  }
  if (waitingShown_) {
    waitingShown_ = false;
    ReportProgress(-1);
  }
  return !cancelRequested_;
}

std::string TransferSession::Take(std::size_t n) {
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(ByteAt(readPosition_++)));
  return out;
}

// Slides forward one byte at a time over input that does not match, sleeping kScanStepMs per step,
// and stops just past the match. token must hold at least kTokenSize characters.
bool TransferSession::ScanForToken(std::string_view token) {
  for (;;) {
    if (!WaitUnread(kTokenSize, kTokenPollMs)) return false;
    bool match = true;
    for (int i = 0; i < kTokenSize; ++i)
      match = match && ByteAt(readPosition_ + i) == static_cast<std::uint8_t>(token[i]);
    if (match) {
      readPosition_ += kTokenSize;
      return true;
    }
    ++readPosition_;
    Sleep(kScanStepMs);
  }
}

std::optional<std::string> TransferSession::ReadToken() {
  if (!WaitUnread(kTokenSize, kTokenPollMs)) return std::nullopt;
  return Take(kTokenSize);
}

std::optional<std::uint32_t> TransferSession::ReadNumber() {
  if (!WaitUnread(kTokenSize, kTokenPollMs)) return std::nullopt;
  const std::string raw = Take(kTokenSize);
  return bytes::GetU32LE(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()), 0);
}

std::optional<std::string> TransferSession::ReadFinalToken() {
  // The gauge starts at kFinalGaugeStart and moves up while the last answer is awaited.
  int gauge = kFinalGaugeStart;
  if (!WaitUnread(kTokenSize, kFinalPollMs, &gauge)) return std::nullopt;
  return Take(kTokenSize);
}

// The byte sum is reduced by kPacketChecksumModulus, and both sides send it back formatted as a
// packet number.
int TransferSession::PacketChecksum(std::span<const std::uint8_t> payload) {
  unsigned sum = 0;
  for (std::uint8_t b : payload) sum += b;
  return static_cast<int>(sum % kPacketChecksumModulus);
}

std::uint32_t TransferSession::ImageChecksum(std::span<const std::uint8_t> image) {
  std::uint32_t sum = 0;
  // The sum wraps modulo 2^32 through unsigned overflow.
  for (std::uint8_t b : image) sum += b;
  return sum;
}

std::string TransferSession::FormatPacketNumber(long long value) {
  // The precision sets the minimum number of digits: 7 gives "0007", 12345 stays "12345", and -7
  // gives "-0007".
  return Format("%.4lld", value);
}

// Each packet is its number token followed by kPacketSize payload bytes, and the receiver answers
// with the payload checksum. A match moves on to the next packet; any other answer sends the same
// packet again. Returns nullopt once every packet is acknowledged.
std::optional<Outcome> TransferSession::SendPackets(std::span<const std::uint8_t> image) {
  // Rounds up: an image of two and a half packets needs three.
  const std::size_t n = (image.size() + kPacketSize - 1) / kPacketSize;
  std::vector<std::uint8_t> payload(kPacketSize);
  int resends = 0;
  BeginProgress(image.size());
  for (std::size_t i = 0; i < n;) {
    // The last packet is always full length; what lies after the image is filler.
    std::fill(payload.begin(), payload.end(), kFillerByte);
    const std::size_t start = i * kPacketSize;
    const std::size_t count = std::min<std::size_t>(kPacketSize, image.size() - start);
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(start), count, payload.begin());

    SendToken(FormatPacketNumber(static_cast<long long>(i)));
    host_.Write(payload.data(), payload.size());
    stats_.bytesSent += payload.size();
    host_.SetGauge(static_cast<int>(static_cast<double>(i) / static_cast<double>(n) * kPacketsGaugeShare));
    host_.Pump();
    if (cancelRequested_) return Outcome::Cancelled;
    const int checksum = PacketChecksum(payload);
    const auto answer = ReadToken();
    if (!answer) return Outcome::Cancelled;
    if (*answer == FormatPacketNumber(checksum)) {
      ++i;
      resends = 0;
      // Whole packets are counted, so the last one may pass the image size; Progress clamps it to
      // the total.
      Progress(i * kPacketSize);
      continue;
    }
    host_.Log(Format(*answer == kERR ? "Packet %lld TRANSFER ERROR" : "Packet %lld CHECK SUM ERROR",
                     static_cast<long long>(i)));
    // resends counts the refusals of the current packet and is reset on each acknowledgement. A
    // negative limit allows unlimited resends; with a limit of 2, the third refusal gives up.
    if (resendLimit_ >= 0 && ++resends > resendLimit_) {
      host_.ShowMessage(Format("Packet %lld still refused after ", static_cast<long long>(i)) +
                        std::to_string(resendLimit_) + " resends: giving up");
      host_.ShowMessage(kMsgUploadFailure);
      return Outcome::Failure;
    }
  }
  host_.SetGauge(kPacketsGaugeShare);
  host_.Pump();
  return std::nullopt;
}

std::optional<Outcome> TransferSession::ExpectToken(std::string_view expected, std::string_view alternative) {
  auto token = ReadToken();
  if (!token) return Outcome::Cancelled;
  // An empty alternative never matches.
  if (*token == expected || (!alternative.empty() && *token == alternative)) return std::nullopt;
  host_.ShowMessage(kMsgInvalidProtocol);
  return Outcome::ProtocolError;
}

std::optional<Outcome> TransferSession::Greet(std::string_view answer, std::string_view confirmation) {
  // Echo stays on through the handshake, so partial lines are logged as well; Upload turns it off
  // after the size exchange.
  echoOn_ = true;
  if (!ScanForToken(answer)) return Outcome::Cancelled;
  SendToken(confirmation);
  Sleep(kTokenSleepMs);
  return ExpectToken(kSTPG, kSTDA);
}

std::optional<bool> TransferSession::ChecksumAgrees(std::uint32_t computed) {
  Sleep(kTokenSleepMs);
  auto received = ReadNumber();
  if (!received) return std::nullopt;
  char line[80];
  // Both values are logged in hexadecimal, received first.
  std::snprintf(line, sizeof line, "COMPARE CHECKSUM : [%X] [%X]", *received, computed);
  host_.Log(line);
  return *received == computed;
}

Outcome TransferSession::ChecksumFailure(const char* checksumMessage, const char* failureMessage) {
  host_.ShowMessage(checksumMessage);
  // ERR is sent between the two messages, so the receiver is told of the mismatch.
  SendToken(kERR);
  host_.ShowMessage(failureMessage);
  return Outcome::Failure;
}

Outcome TransferSession::Upload(std::span<const std::uint8_t> image, std::string_view programToken,
                                std::string_view imageVersion) {
  host_.ShowWaiting(kMsgWaitingB00B);
  SendToken(kB00B);
  Sleep(kTokenSleepMs);
  SendToken(kBOOB);
  Sleep(kTokenSleepMs);
  SendToken(kBOOB);
  Sleep(kTokenSleepMs);
  if (auto ended = Greet(kBOAA, kONON)) return *ended;
  SendToken(programToken);
  if (!imageVersion.empty()) {
    Sleep(kVersionSleepMs);
    SendToken(imageVersion);
  }
  if (auto ended = ExpectToken(kREDY)) return *ended;
  SendNumber(static_cast<std::uint32_t>(image.size()));
  if (cancelRequested_) return Outcome::Cancelled;
  Sleep(kTokenSleepMs);
  auto echoed = ReadNumber();
  if (!echoed) return Outcome::Cancelled;
  // The echoed size is logged as a signed 32-bit value.
  host_.Log(Format("Read Size : [%lld]", static_cast<long long>(static_cast<std::int32_t>(*echoed))));
  echoOn_ = false;

  if (auto ended = SendPackets(image)) return *ended;

  // nullopt means the read was cancelled; false means a mismatch.
  const auto agrees = ChecksumAgrees(ImageChecksum(image));
  if (!agrees) return Outcome::Cancelled;
  if (*agrees) {
    SendToken(kEND);
    Sleep(kTokenSleepMs);
    auto last = ReadFinalToken();
    if (!last) return Outcome::Cancelled;
    if (*last == kEND) {
      host_.SetGauge(100);
      host_.ShowMessage(kMsgSuccess);
      return Outcome::Success;
    }
    host_.ShowMessage(kMsgUploadFailure);
    return Outcome::Failure;
  }
  return ChecksumFailure(kMsgUploadChecksum, kMsgUploadFailure);
}

// Packets arrive as a decimal number token followed by kPacketSize bytes, and each is acknowledged
// with its checksum whatever its number. Bytes land at number times kPacketSize, so packets may
// come in any order or more than once. downloadedBytes_ counts each packet's share of size only
// once. The loop ends after a packet numbered n or higher; its bytes are counted in the checksum
// and dropped.
bool TransferSession::ReceivePackets(std::span<std::uint8_t> image, std::uint32_t size) {
  const long long n = (size + kPacketSize - 1) / kPacketSize;
  receivingPackets_ = true;
  BeginProgress(size);
  std::uint64_t received = 0;
  std::vector<bool> arrived(static_cast<std::size_t>(n), false);
  downloadedBytes_ = 0;
  for (;;) {
    if (!WaitUnread(kTokenSize, kPacketPollMs)) return false;
    const long long k = StrToInt(Take(kTokenSize));
    if (!WaitUnread(kPacketSize, kPacketPollMs)) return false;
    unsigned sum = 0;
    // Packet bytes whose place lies outside the image (negative numbers, numbers past its end) are
    // counted in the checksum but not stored.
    const long long base = k * kPacketSize;
    for (int i = 0; i < kPacketSize; ++i) {
      const std::uint8_t b = ByteAt(readPosition_++);
      sum += b;
      const long long pos = base + i;
      if (pos >= 0 && pos < static_cast<long long>(image.size())) image[static_cast<std::size_t>(pos)] = b;
    }
    SendToken(FormatPacketNumber(sum % kPacketChecksumModulus));
    if (k >= 0 && k < n && !arrived[static_cast<std::size_t>(k)]) {
      arrived[static_cast<std::size_t>(k)] = true;
      // The last packet adds only the bytes left before size, size - base.
      downloadedBytes_ += std::min<std::uint64_t>(kPacketSize, size - static_cast<std::uint64_t>(base));
    }
    // received counts every packet, repeats and the closing one included, so Progress clamps it to
    // the total.
    received += kPacketSize;
    Progress(received);
    if (k >= n) break;
    host_.SetGauge(static_cast<int>(static_cast<double>(k) / static_cast<double>(n) * 100));
  }
  receivingPackets_ = false;
  host_.SetGauge(100);
  host_.Pump();
  return true;
}

Outcome TransferSession::Download(std::string_view programToken, std::span<std::uint8_t> image,
                                  const std::function<std::string()>& complete) {
  const std::uint32_t size = programToken == kUPD2 ? kUpd2Size : kUpdaSize;
  // Packet reception is switched off however Download ends, including a StrToInt exception, so
  // later bytes are logged again.
  struct ClearFlag {
    bool& flag;
    ~ClearFlag() { flag = false; }
  } clearFlag{receivingPackets_};

  host_.ShowWaiting(kMsgWaitingBABO);
  for (int i = 0; i < 3; ++i) {
    SendToken(kC0FF);
    Sleep(kTokenSleepMs);
  }
  if (auto ended = Greet(kBABO, kNONO)) return *ended;
  SendToken(programToken);
  if (auto ended = ExpectToken(kREDY)) return *ended;
  if (!ReceivePackets(image, size)) return Outcome::Cancelled;
  // The checksum covers at most size bytes, and no more than the image span holds.
  const auto agrees = ChecksumAgrees(ImageChecksum(image.first(std::min<std::size_t>(size, image.size()))));
  if (!agrees) return Outcome::Cancelled;
  if (*agrees) {
    // complete runs only after the checksums agree. When its text is not empty, it becomes the
    // detail line of the success message.
    const std::string done = complete ? complete() : std::string();
    if (done.empty())
      host_.ShowMessage(kMsgSuccess);
    else
      host_.ShowDetailedMessage(kMsgSuccess, done);
    return Outcome::Success;
  }
  return ChecksumFailure(kMsgDownloadChecksum, kMsgDownloadFailure);
}

}  // namespace orvane::transfer
