/*
 * Tests the picture pipeline from the outside: the darkening arithmetic against its table, the
 * bit-rate field, JPEG decoding with its stretch and error numbers, the size wording, and
 * PictureSet's Load and Set over an encoder fake or the library encoder. The PictureSet tests
 * follow the required order: a kind must be loaded before Set does anything, and Set writes the
 * work file before it asks, encodes and fills the slot. As the checks read it, the fake's output
 * byte i is i plus its seed (1 unless changed), and a successful Set copies L + 1 of those bytes
 * into the slot.
 */
#include "pictures/picture_pipeline.h"

#include <jerror.h>

#include <algorithm>
#include <numeric>

#include "common/file_io.h"
#include "pictures/library_encoder.h"
#include "pictures/picture_decoder.h"
#include "pictures/tests/picture_test_support.h"

namespace pics = orvane::pictures;
using pics::PictureKind;
using picture_test::MakeJpeg;
using picture_test::TempDir;
using picture_test::WriteFile;

namespace {

using picture_test::FakeEncoder;

// A greyscale JPEG whose 8 x 8 blocks are flat: such blocks decode exactly, so the stretch can be checked
// byte for byte.
std::uint8_t BlockValue(int bx, int by) {
  // Block (bx, by) gets bx * 37 + by * 11 + 5, wrapped to a byte. For example, block (1, 0) is 42
  // and block (0, 1) is 16, so neighbouring blocks differ and a stretch that picks the wrong block
  // shows up.
  return static_cast<std::uint8_t>(bx * 37 + by * 11 + 5);
}
std::vector<std::uint8_t> BlockJpeg(int width, int height) {
  return MakeJpeg(width, height, 1, [](int x, int y, int) { return BlockValue(x / 8, y / 8); });
}

// Frames are stored bottom-up, so top-down row y is stored row 575 - y. Channel 0 is blue and
// channel 2 is red, as in the work file.
std::uint8_t At(const pics::Frame& f, int x, int yTopDown, int channel) {
  return f[static_cast<std::size_t>(pics::kFrameHeight - 1 - yTopDown) * pics::kRowBytes +
           static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(channel)];
}

}  // namespace

// Sweeps every percent 0..100 and every byte value. Each result must match the table, and any that
// differs from the integer quotient must be exactly one lower.
TEST(Darken, ExtendedPrecisionDiffersFromTheQuotientAtExactlyTenPairsAndTheTableAgrees) {
  std::vector<std::pair<int, int>> lower;
  for (int p = 0; p <= 100; ++p)
    for (int v = 0; v < 256; ++v) {
      const int d = pics::Darken(static_cast<std::uint8_t>(v), p);
      EXPECT_EQ(d, pics::DarkenFromTable(static_cast<std::uint8_t>(v), p)) << p << "," << v;
      // An example of a pair that differs: 100 * 0.53 in extended precision falls just under 53
      // and truncates to 52, while 100 * 53 / 100 is 53.
      if (d != v * p / 100) {
        EXPECT_EQ(d, v * p / 100 - 1) << p << "," << v;
        lower.emplace_back(p, v);
      }
    }
  const std::vector<std::pair<int, int>> expected = {{42, 150}, {52, 225}, {53, 100}, {53, 200}, {59, 100},
                                                     {59, 200}, {65, 180}, {78, 150}, {84, 75},  {84, 150}};
  EXPECT_EQ(lower, expected);
  // 255 * 0.30 = 76.5, which truncates to 76; 10 * 0.30 = 3.
  EXPECT_EQ(pics::Darken(255, 30), 76);
  EXPECT_EQ(pics::Darken(10, 30), 3);
  EXPECT_EQ(pics::Darken(100, 53), 52);
  EXPECT_EQ(pics::Darken(150, 42), 62);
}

TEST(BitrateField, DecimalNumbersTruncatedAnythingElseThreeMillion) {
  // "-0.5" and ".5" truncate toward zero and give 0. "1e20" and "-1e20" clamp to the ends of the
  // 32-bit range. A trailing word, hex, a comma decimal, inf and nan all give the default.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"2000000", 2000000},
      {"2000000.9", 2000000},
      {" 3e6 ", 3000000},
      {"+1500000", 1500000},
      {"-5.7", -5},
      {"-0.5", 0},
      {".5", 0},
      {"1e20", 2147483647},
      {"-1e20", -2147483647 - 1},
      {"abc", 3000000},
      {"", 3000000},
      {"12abc", 3000000},
      {"inf", 3000000},
      {"nan", 3000000},
      {"0x10", 3000000},
      {"1,5", 3000000},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(pics::ParseBitrate(text), want) << '"' << text << '"';
}

TEST(Decode, NearestNeighbourStretchAndExactCopyAtFrameSize) {
  TempDir d;
  struct Case {
    int width, height;
  } cases[] = {{704, 576}, {128, 64}, {1440, 1160}, {8, 8}};
  for (const auto& c : cases) {
    // Each size goes through the whole decode. 704 x 576 must come back as an exact copy, and 8 x
    // 8 is a single flat block stretched over the whole frame.
    WriteFile(d / "in.jpg", BlockJpeg(c.width, c.height));
    const pics::Frame f = pics::DecodeAndStretch(d / "in.jpg");
    ASSERT_EQ(f.size(), pics::kFrameBytes);
    int wrong = 0;
    for (int y = 0; y < pics::kFrameHeight; ++y)
      for (int x = 0; x < pics::kFrameWidth; ++x) {
        // Samples the source at the centre of each output pixel. For width 128: x = 0 gives 1 *
        // 128 / 1408 = 0, and x = 703 gives 1407 * 128 / 1408 = 127. For width 704 the formula
        // reduces to sx = x, which is why that case copies exactly.
        const int sx = (2 * x + 1) * c.width / (2 * pics::kFrameWidth);
        const int sy = (2 * y + 1) * c.height / (2 * pics::kFrameHeight);
        const std::uint8_t want = BlockValue(sx / 8, sy / 8);
        for (int ch = 0; ch < 3; ++ch) wrong += At(f, x, y, ch) != want;  // grey becomes equal R, G, B
      }
    EXPECT_EQ(wrong, 0) << c.width << "x" << c.height;
  }
}

TEST(Decode, BrokenFilesGiveTheDecodersErrorNumberAndTruncatedOnesDecode) {
  TempDir d;
  const auto good = BlockJpeg(64, 64);
  WriteFile(d / "empty.jpg", {});
  WriteFile(d / "text.jpg", {'h', 'e', 'l', 'l', 'o'});
  // The first 40 bytes hold only part of the headers. Which error libjpeg raises there is not
  // fixed, so the expected code is 0 and only a positive number is required.
  WriteFile(d / "header.jpg", std::vector<std::uint8_t>(good.begin(), good.begin() + 40));
  // Cut inside the headers: whatever libjpeg stops on, its number is what the user sees (0: any).
  const std::pair<std::string, int> errors[] = {
      {"empty.jpg", JERR_INPUT_EMPTY}, {"text.jpg", JERR_NO_SOI}, {"header.jpg", 0}};
  for (const auto& [name, code] : errors) {
    try {
      pics::DecodeAndStretch(d / name);
      ADD_FAILURE() << name << " decoded";
    } catch (const pics::JpegError& e) {
      if (code) {
        EXPECT_EQ(e.code(), code) << name;
      }
      // The code must be positive even when the test does not expect a specific one.
      EXPECT_GT(e.code(), 0) << name;
      EXPECT_EQ(std::string(e.what()), "JPEG error #" + std::to_string(e.code()));
      EXPECT_EQ(e.detail().rfind("The file is not a JPEG file the decoder can read (the decoder says: ", 0),
                0u)
          << e.detail();
      if (name == "text.jpg") {
        EXPECT_EQ(
            e.detail(),
            "The file is not a JPEG file the decoder can read (the decoder says: Not a JPEG file: starts "
            "with 0x68 0x65).");
      }
    }
  }
  // Cut in the middle of the picture data: libjpeg warns and fills in the rest, and so do we.
  WriteFile(d / "cut.jpg",
            std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3)));
  EXPECT_NO_THROW(pics::DecodeAndStretch(d / "cut.jpg"));
  // A file that does not exist is a file error, not a JPEG error.
  EXPECT_THROW(pics::DecodeAndStretch(d / "missing.jpg"), orvane::files::FileError);
}

TEST(Decode, FixturePhotosGreyscaleProgressiveAndCmyk) {
  // Skips the test unless the fixture photos are available, and sets dir to their folder.
  REQUIRE_FIXTURES(dir);
  // Greyscale comes out as equal red, green and blue.
  const pics::Frame grey = pics::DecodeAndStretch(dir + "/dragonfly_grey_progressive_640x480.jpg");
  std::size_t unequal = 0;
  for (std::size_t i = 0; i < grey.size(); i += 3)
    unequal += grey[i] != grey[i + 1] || grey[i] != grey[i + 2];
  EXPECT_EQ(unequal, 0u);
  // The CMYK copy of a picture looks like its RGB original (an inverted or ignored K would not).
  const pics::Frame cmyk = pics::DecodeAndStretch(dir + "/pattern_cmyk_800x600.jpg");
  const pics::Frame rgb = pics::DecodeAndStretch(dir + "/pattern_2880x2160.jpg");
  for (int ch = 0; ch < 3; ++ch) {
    double a = 0, b = 0;
    // Sums one channel over every pixel. The CMYK fixture and the RGB fixture must agree on each
    // channel's mean within 12 levels.
    for (std::size_t i = static_cast<std::size_t>(ch); i < cmyk.size(); i += 3) {
      a += cmyk[i];
      b += rgb[i];
    }
    // Each channel holds one byte per pixel, so dividing by the pixel count gives the channel's
    // mean.
    a /= pics::kFramePixels;
    b /= pics::kFramePixels;
    EXPECT_NEAR(a, b, 12.0) << "channel " << ch;
  }
}

TEST(PlainWords, SizesAgainstTheSlotsLimit) {
  const std::tuple<PictureKind, std::int32_t, const char*> sizes[] = {
      {PictureKind::Opening, 14988, "14,988 of 23,520 bytes"},
      {PictureKind::MainMenu, 999, "999 of 18,400 bytes"},
      {PictureKind::Radio, 1000000, "1,000,000 of 23,520 bytes"},
  };
  // Lengths get thousands separators, and a length beyond the limit is still reported plainly.
  for (const auto& [kind, length, want] : sizes) EXPECT_EQ(pics::SizeAgainstLimit(kind, length), want);
  EXPECT_EQ(
      pics::TooBigDetail(PictureKind::MainMenu, 18400),
      "The encoded picture has 18,400 bytes; the Main Menu slot takes less than 18,400. Lower the bitrate "
      "or the brightness and press Set again.");
  // A negative length gets its own wording, with no advice about bitrate or brightness.
  EXPECT_EQ(pics::TooBigDetail(PictureKind::Radio, -1), "The encoder gave no picture (length -1).");
}

TEST(PictureSet, SetFillsTheSlotAsTheReceiverExpects) {
  TempDir d;
  FakeEncoder enc;
  // The slot starts as all 0xFF, so any byte Set did not write is still 0xFF.
  pics::PictureSet set(0xFF, enc, d / "tmp.bmp");
  WriteFile(d / "a.jpg", MakeJpeg(704, 576, 3, [](int x, int y, int c) {
              return static_cast<std::uint8_t>(c == 0 ? 255 : c == 1 ? (x & 0xF8) : (y & 0xF8));
            }));
  const auto yes = [] { return true; };

  // Nothing before any picture is loaded, even with a name typed.
  EXPECT_EQ(set.Set(PictureKind::Opening, {"a.jpg", 30, "2000000"}, yes).outcome, pics::SetOutcome::Nothing);
  // Load writes the work file and reads it back, which fills the shared bitmap header; a header
  // starting with 'B' shows that happened.
  set.Load(PictureKind::Opening, d / "a.jpg");
  EXPECT_EQ(set.Header()[0], 'B');
  // A kind whose file name field is empty does nothing although another kind is loaded.
  EXPECT_EQ(set.Set(PictureKind::Radio, {"", 30, "2000000"}, yes).outcome, pics::SetOutcome::Nothing);

  enc.length = 5000;
  pics::Frame shown;
  const auto r = set.Set(PictureKind::Opening, {"a.jpg", 30, "2500000.7"}, yes,
                         [&](const pics::Frame& f) { shown = f; });
  ASSERT_EQ(r.outcome, pics::SetOutcome::Success);
  // "2500000.7" is truncated to 2,500,000 before the encoder sees it.
  EXPECT_EQ(enc.bitrate, 2500000);
  // Darkened to 30 %, rows flipped, red first: the top-left pixel is pure red 255 -> 76.
  ASSERT_EQ(enc.raw.size(), pics::kFrameBytes);
  EXPECT_EQ(enc.raw[0], 76);
  // The preview frame is still bottom-up BGR, so channel 2 of its top-left pixel holds the same
  // darkened red that leads the raw buffer.
  EXPECT_EQ(At(shown, 0, 0, 2), 76);
  // The work file holds the header and the darkened picture.
  const auto work = orvane::files::ReadFileWhole(d / "tmp.bmp");
  ASSERT_EQ(work.size(), pics::kBmpHeaderSize + pics::kFrameBytes);
  // The pixels after the 54 header bytes must be exactly the darkened frame passed to the preview.
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), work.begin() + pics::kBmpHeaderSize));

  auto slot = set.Slot(PictureKind::Opening);
  // An Opening slot is 23,552 bytes with a limit of 23,520, so the trailing marker sits at 8 +
  // 23,520 = 23,528.
  ASSERT_EQ(slot.size(), 23552u);
  const std::vector<std::uint8_t> marker = {0xFF, 0xC0, 0xFF, 0xC0};
  EXPECT_TRUE(std::equal(marker.begin(), marker.end(), slot.begin()));
  // The length is stored little-endian in bytes 4..7.
  EXPECT_EQ(slot[4] | slot[5] << 8 | slot[6] << 16 | slot[7] << 24, 5000);
  for (int i = 0; i <= 5000; ++i)
    ASSERT_EQ(slot[8 + i], static_cast<std::uint8_t>(i + 1)) << i;  // L + 1 bytes
  // Byte 8 + 5001 comes after the L + 1 copied bytes, so it keeps the 0xFF fill.
  EXPECT_EQ(slot[8 + 5001], 0xFF);
  EXPECT_TRUE(std::equal(marker.begin(), marker.end(), slot.begin() + 23528));
  // Bytes 23,532 through the end of the slot lie after the trailing marker and keep the fill.
  EXPECT_TRUE(std::all_of(slot.begin() + 23532, slot.end(), [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(set.SetFlag(PictureKind::Opening));

  // A shorter picture keeps the tail of the longer one.
  enc.length = 100;
  enc.seed = 50;
  // "x" is not a number, so the encoder gets 3,000,000.
  ASSERT_EQ(set.Set(PictureKind::Opening, {"a.jpg", 30, "x"}, yes).outcome, pics::SetOutcome::Success);
  EXPECT_EQ(enc.bitrate, 3000000);
  slot = set.Slot(PictureKind::Opening);
  // With seed 50, index 100 comes from the new picture. Index 101 onward still holds the earlier
  // picture's bytes (index plus 1), because Set does not clear the rest of the slot.
  EXPECT_EQ(slot[8 + 100], static_cast<std::uint8_t>(100 + 50));
  EXPECT_EQ(slot[8 + 101], static_cast<std::uint8_t>(101 + 1));
  EXPECT_EQ(slot[8 + 4999], static_cast<std::uint8_t>(4999 + 1));
}

TEST(PictureSet, LimitsAreExclusiveAndARefusedOrDeclinedSetChangesNothing) {
  TempDir d;
  FakeEncoder enc;
  pics::PictureSet set(0x00, enc, d / "tmp.bmp");
  WriteFile(d / "a.jpg", BlockJpeg(64, 64));
  // Every kind is loaded, so no case can end as Nothing.
  for (PictureKind k : pics::kAllKinds) set.Load(k, d / "a.jpg");
  struct Case {
    PictureKind kind;
    std::int32_t length;
    pics::SetOutcome want;
  } cases[] = {
      {PictureKind::Opening, 23520, pics::SetOutcome::TooBig},
      {PictureKind::Opening, 23519, pics::SetOutcome::Success},
      {PictureKind::Radio, 23520, pics::SetOutcome::TooBig},
      {PictureKind::Radio, 23519, pics::SetOutcome::Success},
      {PictureKind::MainMenu, 18400, pics::SetOutcome::TooBig},
      {PictureKind::MainMenu, 18399, pics::SetOutcome::Success},
      {PictureKind::MainMenu, -1, pics::SetOutcome::TooBig},
  };
  for (const auto& c : cases) {
    // Copied, not kept as a span, because Slot views the live buffer that Set would overwrite.
    const std::vector<std::uint8_t> before(set.Slot(c.kind).begin(), set.Slot(c.kind).end());
    const bool flagBefore = set.SetFlag(c.kind);
    enc.length = c.length;
    // Limits are exclusive: the limit itself is refused and one byte less is accepted. A negative
    // length is refused too.
    EXPECT_EQ(set.Set(c.kind, {"a.jpg", 40, "3000000"}, [] { return true; }).outcome, c.want) << c.length;
    if (c.want != pics::SetOutcome::Success) {
      EXPECT_TRUE(std::equal(before.begin(), before.end(), set.Slot(c.kind).begin()));
      EXPECT_EQ(set.SetFlag(c.kind), flagBefore);
    } else {
      // The fake writes byte L as L + 1, and a successful Set copies it as well.
      EXPECT_EQ(set.Slot(c.kind)[8 + c.length], static_cast<std::uint8_t>(c.length + 1));  // the byte after
    }
  }
  // Declined: the slot stays, the encoder is not called.
  enc.raw.clear();
  const std::vector<std::uint8_t> before(set.Slot(PictureKind::Radio).begin(),
                                         set.Slot(PictureKind::Radio).end());
  // The bitrate does not matter here, because the No answer stops Set before the encoder is
  // called.
  EXPECT_EQ(set.Set(PictureKind::Radio, {"a.jpg", 40, "1"}, [] { return false; }).outcome,
            pics::SetOutcome::Declined);
  EXPECT_TRUE(enc.raw.empty());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), set.Slot(PictureKind::Radio).begin()));
}

TEST(PictureSet, AWorkFileThatCannotBeWrittenStopsLoadAndSetWithTheReason) {
  TempDir d;
  FakeEncoder enc;
  // A folder with the work file's name makes the write fail.
  std::filesystem::create_directory(d.path / "tmp.bmp");  // the work file's name is taken by a folder
  pics::PictureSet broken(0x00, enc, d / "tmp.bmp");
  WriteFile(d / "a.jpg", BlockJpeg(64, 64));
  try {
    broken.Load(PictureKind::Opening, d / "a.jpg");
    ADD_FAILURE() << "loaded";
  } catch (const orvane::files::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("tmp.bmp"), std::string::npos) << e.what();
  }
  // The header starts zeroed and a failed Load leaves it as it was. The all_of check that follows
  // also holds for an empty source.
  EXPECT_EQ(broken.Header()[0], 0);
  EXPECT_TRUE(std::all_of(broken.Source(PictureKind::Opening).begin(),
                          broken.Source(PictureKind::Opening).end(), [](std::uint8_t b) { return b == 0; }));

  // Loaded while the work file could be written, then it cannot: Set stops before asking and encoding.
  pics::PictureSet set(0x00, enc, d / "ok.bmp");
  set.Load(PictureKind::Opening, d / "a.jpg");
  // Swapping the file for a folder after Load makes the next write inside Set fail.
  std::filesystem::remove(d.path / "ok.bmp");
  std::filesystem::create_directory(d.path / "ok.bmp");
  bool asked = false;
  EXPECT_THROW(set.Set(PictureKind::Opening, {"a.jpg", 30, "2000000"}, [&] { return asked = true; }),
               orvane::files::FileError);
  // The write comes before the question, so the failure throws before confirm runs.
  EXPECT_FALSE(asked);
  EXPECT_FALSE(set.SetFlag(PictureKind::Opening));
}

TEST(DecodedSlot, ShowsThePictureTheRightWayUpInItsColours) {
  TempDir d;
  ::setenv("ORVANE_WINDIR", d.path.c_str(), 1);  // the encoder's built-in parameters, whatever the user has
  auto enc = pics::MakeLibraryEncoder();
  pics::PictureSet set(0xFF, *enc, d / "tmp.bmp");
  // A slot filled with 0xFF has no 0xC0 where the marker needs it, so it holds no stream.
  EXPECT_TRUE(pics::SlotStream(set.Slot(PictureKind::Radio), PictureKind::Radio).empty());  // never filled

  // Red above, green below left, blue below right: a flipped or colour-swapped view cannot pass.
  WriteFile(d / "a.jpg", MakeJpeg(704, 576, 3, [](int x, int y, int c) {
              // The top half is bright in channel 0, the bottom-left in channel 1 and the
              // bottom-right in channel 2.
              const int region = y < 288 ? 0 : x < 352 ? 1 : 2;
              return static_cast<std::uint8_t>(c == region ? 220 : 20);
            }));
  set.Load(PictureKind::Radio, d / "a.jpg");
  // At brightness 100 darkening leaves every byte as it is, because p = 100 is not among the lower
  // pairs.
  const auto r = set.Set(PictureKind::Radio, {"a.jpg", 100, "3000000"}, [] { return true; });
  ASSERT_EQ(r.outcome, pics::SetOutcome::Success);
  const auto stream = pics::SlotStream(set.Slot(PictureKind::Radio), PictureKind::Radio);
  // The stream handed back is exactly the encoded length the encoder reported.
  ASSERT_EQ(static_cast<std::int32_t>(stream.size()), r.encodedLength);

  const pics::DecodedPicture p = pics::DecodeStream(stream);
  ASSERT_EQ(p.frame.size(), pics::kFrameBytes);
  ASSERT_EQ(p.luma.size(), pics::kFramePixels);
  struct Probe {
    int x, y;
    int red, green, blue;
  } probes[] = {{100, 100, 220, 20, 20}, {100, 450, 20, 220, 20}, {600, 450, 20, 20, 220}};
  for (const auto& q : probes) {
    EXPECT_NEAR(At(p.frame, q.x, q.y, 2), q.red, 8) << q.x << "," << q.y;
    EXPECT_NEAR(At(p.frame, q.x, q.y, 1), q.green, 8) << q.x << "," << q.y;
    EXPECT_NEAR(At(p.frame, q.x, q.y, 0), q.blue, 8) << q.x << "," << q.y;
    // Studio-range BT.601 luma. For the red probe: 16 + (65.481 * 220 + 128.553 * 20 + 24.966 *
    // 20) / 255 ≈ 84.5.
    const double y = 16 + (65.481 * q.red + 128.553 * q.green + 24.966 * q.blue) / 255;
    EXPECT_NEAR(p.luma[static_cast<std::size_t>(q.y * pics::kFrameWidth + q.x)], y, 3) << q.x << "," << q.y;
  }
  ::unsetenv("ORVANE_WINDIR");
}

TEST(DecodedSlot, WhatHoldsNoStreamIsRefused) {
  EXPECT_THROW(pics::DecodeStream({}), pics::StreamError);
  std::vector<std::uint8_t> noise(4000);
  // A repeating byte pattern, i * 7 + 3, that contains no stream the decoder can find.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 7 + 3);
  EXPECT_THROW(pics::DecodeStream(noise), pics::StreamError);

  // A slot whose markers or length do not hold a stream gives none.
  std::vector<std::uint8_t> slot(pics::Geometry(PictureKind::MainMenu).size, 0);
  std::copy(pics::kSlotMarker.begin(), pics::kSlotMarker.end(), slot.begin());
  const std::pair<std::uint32_t, std::size_t> lengths[] = {
      {100, 100}, {18399, 18399}, {18400, 0}, {0xFFFFFFFF, 0}};
  for (const auto& [length, want] : lengths) {
    for (int b = 0; b < 4; ++b)
      slot[4 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(length >> (8 * b));
    EXPECT_EQ(pics::SlotStream(slot, PictureKind::MainMenu).size(), want) << length;
  }
  EXPECT_TRUE(pics::SlotStream(slot, PictureKind::Opening).empty());  // a Main Menu slot is no Opening slot
  // Breaking the second byte of the leading marker is enough for the slot to hold no stream.
  slot[1] = 0x00;
  EXPECT_TRUE(pics::SlotStream(slot, PictureKind::MainMenu).empty());
}
