/*
 * Tests TComm32 against a pseudo-terminal that stands in for a serial adapter, with COM1 pointed
 * at it through the environment. Most tests run twice, once for each kind of owner: one that takes
 * messages in its own waits and one that takes them through a Qt event loop. The fixture owns
 * every component a test makes, and PumpUntil lets the test's thread, the owner's thread, take
 * messages until a condition holds. The tests check the port settings, how open and close behave
 * and fail, the order of data in both directions, hang-up reporting, and leaks of threads, queued
 * blocks and descriptors.
 */
#include "serial/Comm32.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <memory>
#include <numeric>
#include <thread>

#include "serial/port_list.h"
#include "serial/qt_comm_notifier.h"
#include "serial/tests/pty_pair.h"

using namespace orvane::serial;
using orvane::testing::PtyPair;
using orvane::testing::WaitUntil;

namespace {

// Points COM1 at the pty, as a user points it at a USB adapter.
struct Com1 {
  // The last argument of 1 replaces any value already set, and the destructor removes it so later
  // tests start without a mapping.
  explicit Com1(const std::string& path) { ::setenv("ORVANE_COM1", path.c_str(), 1); }
  ~Com1() { ::unsetenv("ORVANE_COM1"); }
};

// The application object is made once, on first use, and never destroyed; argc and argv are static
// because QCoreApplication keeps referring to them for as long as it lives.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "serial_tests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QCoreApplication(argc, argv);
  return *app;
}

// How the messages reach the owner's thread: in its own waits (as orvane-cli takes them), or through Qt's
// event loop (as the windows do). ctest runs each test on its own, so only the second has an application
// object.
enum class Owner { Waits, QtEvents };

// A component as such an owner makes it.
struct Port {
  // An owner that waits gets no notifier, so its component queues messages until the test calls
  // WaitForMessages and Deliver.
  explicit Port(Owner owner) {
    if (owner == Owner::QtEvents) notifier = std::make_unique<QtCommNotifier>(comm);
  }
  TComm32 comm;
  std::unique_ptr<QtCommNotifier> notifier;
};

class Comm32 : public ::testing::TestWithParam<Owner> {
 protected:
  void SetUp() override {
    if (GetParam() == Owner::QtEvents) App();
  }
  // Each Port sits behind a unique_ptr, so the returned reference stays valid when ports_ grows.
  TComm32& Make() {
    ports_.push_back(std::make_unique<Port>(GetParam()));
    return ports_.back()->comm;
  }
  // Lets this (the owner's) thread take the messages until `done` holds or `ms` have passed.
  bool PumpUntil(const std::function<bool()>& done, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (GetParam() == Owner::QtEvents) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        continue;
      }
      ports_.front()->comm.WaitForMessages(5);
      for (auto& p : ports_) p->comm.Deliver();
    }
    return true;
  }
  void Pump(int ms) {
    // A condition that never holds turns PumpUntil into pumping for exactly `ms`.
    PumpUntil([] { return false; }, ms);
  }

  std::vector<std::unique_ptr<Port>> ports_;
};

// Collects everything the callbacks hand over: the bytes joined together, the size of each block,
// and the number of hang-ups.
struct Received {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> blocks;
  int hangups = 0;
  void Attach(TComm32& c) {
    c.OnReceiveData = [this](const std::uint8_t* b, std::uint16_t n) {
      bytes.insert(bytes.end(), b, b + n);
      blocks.push_back(n);
    };
    c.OnRequestHangup = [this](TComm32*) { ++hangups; };
  }
};

// Rates outside the list, such as 16 and -1, program 9600. Port indexes outside 0..127 name no
// device.
TEST(Comm32Settings, EnumerationsProgramTheirValues) {
  const std::pair<int, std::uint32_t> rates[] = {
      {____110, 110},    {___9600, 9600},   {__14400, 14400},  {__28800, 28800}, {_115200, 115200},
      {_230400, 230400}, {_460800, 460800}, {_921600, 921600}, {16, 9600},       {-1, 9600}};
  for (auto [value, rate] : rates) EXPECT_EQ(RateOf(value), rate) << value;
  EXPECT_EQ(PortNameOf(COM__1), "COM1");
  EXPECT_EQ(PortNameOf(COM_10), "COM10");
  EXPECT_EQ(PortNameOf(COM128), "COM128");
  EXPECT_EQ(PortNameOf(128), "COM__1");
  EXPECT_EQ(PortNameOf(-1), "COM__1");

  ::setenv("ORVANE_COM7", "/tmp/some-adapter", 1);
  EXPECT_EQ(ResolvePortName("COM7"), "/tmp/some-adapter");
  ::unsetenv("ORVANE_COM7");
  EXPECT_EQ(ResolvePortName("COM__1"), "COM__1");

  TComm32 c;
  c.SetDataBits(_7);
  // A value outside the list leaves 8 data bits, even after _7 was set; a valid _5 then gives 5.
  c.SetDataBits(9);
  EXPECT_EQ(c.Settings().dataBits, 8);
  c.SetDataBits(_5);
  EXPECT_EQ(c.Settings().dataBits, 5);
}

TEST_P(Comm32, ClosedComponentSendsNothingAndClosesHarmlessly) {
  TComm32& c = Make();
  const char data[] = "abcd";
  EXPECT_FALSE(c.WriteData(data, 4));
  // A second ClosePort on a closed component must do nothing.
  c.ClosePort();
  c.ClosePort();
  EXPECT_FALSE(c.IsOpen());
}

TEST_P(Comm32, UnopenablePortsReturnFalseWithAReason) {
  TComm32& c = Make();
  c.SetCommPorts(-1);  // a port list without selection
  EXPECT_FALSE(c.OpenPort());
  EXPECT_NE(c.LastOpenError().find("no such device"), std::string::npos) << c.LastOpenError();
  // A failed opening must start no thread.
  EXPECT_EQ(TComm32::LiveThreads(), 0);

  c.SetCommPorts(COM__1);
  // /dev/null opens, but it is not a terminal, so the port check rejects it.
  Com1 com1("/dev/null");  // a character device, but no tty
  EXPECT_FALSE(c.OpenPort());
  EXPECT_NE(c.LastOpenError().find("not a serial device"), std::string::npos) << c.LastOpenError();
}

TEST_P(Comm32, PortIsProgrammedRawAtTheRate) {
  PtyPair pty;
  Com1 com1(pty.path());
  TComm32& c = Make();
  c.SetBaudRates(_115200);
  c.SetParities(Even);
  c.SetStopBits(_2);
  ASSERT_TRUE(c.OpenPort()) << c.LastOpenError();
  termios tio{};
  // The slave end shows how the component programmed the line.
  ASSERT_EQ(::tcgetattr(pty.slave(), &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B115200));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // (A pty forces 8 bits without parity, so parity can only be seen on a real port.)
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));
  c.ClosePort();
}

TEST_P(Comm32, OpenTwiceThrowsAndSecondComponentFindsThePortBusy) {
  PtyPair pty;
  Com1 com1(pty.path());
  TComm32& a = Make();
  TComm32& b = Make();
  ASSERT_TRUE(a.OpenPort()) << a.LastOpenError();
  try {
    // Opening an open component throws and leaves it open.
    a.OpenPort();
    FAIL() << "no exception";
  } catch (const ECommsError& e) {
    EXPECT_STREQ(e.what(), "Already have a comm file open");
  }
  EXPECT_TRUE(a.IsOpen());
  // The second component cannot take the port until the first closes it.
  EXPECT_FALSE(b.OpenPort());
  EXPECT_NE(b.LastOpenError().find("busy"), std::string::npos) << b.LastOpenError();
  a.ClosePort();
  EXPECT_TRUE(b.OpenPort()) << b.LastOpenError();
  b.ClosePort();
}

TEST_P(Comm32, BurstArrivesWholeAndInOrder) {
  PtyPair pty;
  Com1 com1(pty.path());
  TComm32& c = Make();
  Received got;
  got.Attach(c);
  ASSERT_TRUE(c.OpenPort());
  // 40000 bytes need at least three reads of at most 16384 bytes each (2 × 16384 = 32768 is still
  // short), and the varied byte values show any reordering.
  std::vector<std::uint8_t> burst(40000);
  for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  // The far end writes on another thread while this thread pumps, because nothing drains the pty
  // unless messages are taken.
  std::thread far([&] { pty.Write(burst); });
  EXPECT_TRUE(PumpUntil([&] { return got.bytes.size() >= burst.size(); }));
  far.join();
  EXPECT_EQ(got.bytes, burst);
  EXPECT_GE(got.blocks.size(), 3u);  // a block holds at most 16,384 bytes
  for (std::size_t n : got.blocks) EXPECT_LE(n, static_cast<std::size_t>(kReadBlockSize));
  EXPECT_EQ(got.hangups, 0);
  c.ClosePort();
}

TEST_P(Comm32, BlocksGoOutInOrderEvenWhenTheDriverTakesThemInParts) {
  PtyPair pty;
  Com1 com1(pty.path());
  TComm32& c = Make();
  ASSERT_TRUE(c.OpenPort());
  std::vector<std::uint8_t> expected;
  for (int b = 0; b < 40; ++b) {
    // Odd blocks have 9000 + b bytes and even ones 3 + b, so large blocks that the driver takes in
    // parts come between small ones.
    std::vector<std::uint8_t> block(b % 2 ? 9000 + b : 3 + b);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(b * 31 + i);
    ASSERT_TRUE(c.WriteData(block.data(), static_cast<std::uint16_t>(block.size())));
    expected.insert(expected.end(), block.begin(), block.end());
  }
  // The master is read on this thread; sending takes no pumping.
  EXPECT_EQ(pty.Read(expected.size()), expected);
  c.ClosePort();
}

TEST_P(Comm32, HangupReachesTheOwnerAndCloseStillReleasesEverything) {
  auto pty = std::make_unique<PtyPair>();
  Com1 com1(pty->path());
  TComm32& c = Make();
  Received got;
  got.Attach(c);
  ASSERT_TRUE(c.OpenPort());
  // Destroying the pair closes the master, so the threads see the line go away.
  pty.reset();  // the adapter is unplugged
  EXPECT_TRUE(PumpUntil([&] { return got.hangups > 0; }));
  // One thread has ended after the hang-up, and ClosePort must stop the other.
  EXPECT_TRUE(PumpUntil([] { return TComm32::LiveThreads() <= 1; }));
  c.ClosePort();
  Pump(50);
  // Pumping after the close must bring no second hang-up.
  EXPECT_EQ(got.hangups, 1);
  EXPECT_EQ(TComm32::LiveThreads(), 0);
  const char data[] = "x";
  EXPECT_FALSE(c.WriteData(data, 1));
}

TEST_P(Comm32, ClosingWithDataInFlightDeliversNothingLater) {
  PtyPair pty;
  Com1 com1(pty.path());
  TComm32& c = Make();
  Received got;
  got.Attach(c);
  ASSERT_TRUE(c.OpenPort());
  pty.Write({'a', 'b', 'c'});
  // Let the reader queue the block, but close before the owner's thread takes it.
  WaitUntil([] { return TComm32::PendingBlocks() > 0; });
  c.ClosePort();
  Pump(50);
  EXPECT_TRUE(got.bytes.empty());
  EXPECT_EQ(got.hangups, 0);
  EXPECT_EQ(TComm32::PendingBlocks(), 0);
}

TEST_P(Comm32, ThousandOpenCloseCyclesLeakNothing) {
  PtyPair pty;
  Com1 com1(pty.path());
  TComm32& c = Make();
  const int fdsBefore = orvane::testing::OpenDescriptorCount();
  Received got;
  got.Attach(c);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(c.OpenPort()) << i << ": " << c.LastOpenError();
    // Every hundredth cycle sends "ping" out and takes "pong" in, to show the reopened threads
    // work in both directions.
    if (i % 100 == 0) {
      // The second and later openings wait for both threads again and carry data both ways.
      const char ping[] = "ping";
      ASSERT_TRUE(c.WriteData(ping, 4));
      ASSERT_EQ(pty.Read(4).size(), 4u);
      got.bytes.clear();
      pty.Write({'p', 'o', 'n', 'g'});
      ASSERT_TRUE(PumpUntil([&] { return got.bytes.size() == 4; }));
    }
    c.ClosePort();
  }
  Pump(20);
  EXPECT_EQ(TComm32::LiveThreads(), 0);
  EXPECT_EQ(TComm32::PendingBlocks(), 0);
  // The descriptor count must match the one before the loop, so no opening leaves a descriptor
  // behind.
  EXPECT_EQ(orvane::testing::OpenDescriptorCount(), fdsBefore);
  EXPECT_EQ(got.hangups, 0);
}

// Received blocks and the hang-up reach the owner on its own thread, in the order they happened; no other
// thread can open the port or take the messages.
TEST_P(Comm32, MessagesReachOnlyTheOwnersThreadInOrder) {
  auto pty = std::make_unique<PtyPair>();
  Com1 com1(pty->path());
  TComm32& c = Make();
  bool openedElsewhere = true;
  // Opening from a thread that did not create the component fails with a reason and starts no
  // thread.
  std::thread([&] { openedElsewhere = c.OpenPort(); }).join();
  EXPECT_FALSE(openedElsewhere);
  EXPECT_EQ(c.LastOpenError(), "not on the thread that owns the port");
  EXPECT_EQ(TComm32::LiveThreads(), 0);

  const std::thread::id owner = std::this_thread::get_id();
  std::vector<std::thread::id> deliveredOn;
  std::vector<std::uint8_t> bytes;
  std::size_t bytesAtHangup = 0;
  c.OnReceiveData = [&](const std::uint8_t* b, std::uint16_t n) {
    deliveredOn.push_back(std::this_thread::get_id());
    bytes.insert(bytes.end(), b, b + n);
  };
  c.OnRequestHangup = [&](TComm32*) {
    deliveredOn.push_back(std::this_thread::get_id());
    bytesAtHangup = bytes.size();
  };
  ASSERT_TRUE(c.OpenPort()) << c.LastOpenError();
  pty->Write({'a', 'b', 'c'});
  ASSERT_TRUE(WaitUntil([] { return TComm32::PendingBlocks() > 0; }));
  // Deliver on a foreign thread leaves the block queued and calls no callback.
  std::thread([&] { c.Deliver(); }).join();
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(TComm32::PendingBlocks(), 1);

  pty.reset();  // the adapter is unplugged after the block
  // The hang-up comes after the block, so by then all three bytes have been delivered.
  EXPECT_TRUE(PumpUntil([&] { return bytesAtHangup > 0; }));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(bytesAtHangup, 3u);
  ASSERT_GE(deliveredOn.size(), 2u);
  // Every callback, the data and the hang-up alike, ran on the test's own thread.
  for (const std::thread::id& on : deliveredOn) EXPECT_EQ(on, owner);
  c.ClosePort();
}

INSTANTIATE_TEST_SUITE_P(Owners, Comm32, ::testing::Values(Owner::Waits, Owner::QtEvents),
                         [](const auto& info) {
                           // The test names show which kind of owner each run used.
                           return std::string(info.param == Owner::Waits ? "OwnWaits" : "QtEvents");
                         });

}  // namespace
