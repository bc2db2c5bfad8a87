/*
 * Packs the key table to and from its 68-byte block: a marker and then eight entries of four
 * little-endian 16-bit fields. Maps PIDs in both directions under algorithms 1 and 2, which are
 * built from XORs with key bits and a 13-bit bit reversal. Turns the window's grid of strings into
 * table entries and PID results, and turns a table back into grid text. Reads the block at 0x6F00
 * of a database image file, or patches it there, after checking that the file can hold a key
 * table.
 */
#include "keysetting/key_table.h"

#include <cerrno>
#include <vector>

#include "channeldb/database_check.h"
#include "common/bytes.h"
#include "common/decimal.h"
#include "common/file_io.h"

namespace orvane::keysetting {

namespace {

// Byte offset of entry n in the block. The marker comes first, so entry 0 starts at 4 and entry 7
// (service 8) starts at 4 + 7 * 8 = 60.
constexpr std::size_t EntryOffset(std::size_t n) {
  return kMarkerSize + n * kEntrySize;
}

}  // namespace

Block EncodeBlock(const KeyTable& table) {
  // The block starts value-initialized, so any byte not written below is zero. The marker and all
  // eight entries are then written at their offsets.
  Block block{};
  bytes::PutBytes(block, 0, table.marker);
  for (std::size_t n = 0; n < table.entries.size(); ++n) {
    const KeyTableEntry& e = table.entries[n];
    const std::size_t at = EntryOffset(n);
    // The signed algorithm is stored as its 16-bit two's-complement pattern, so -1 becomes bytes
    // FF FF. DecodeBlock's cast back to int16 turns it into -1 again.
    bytes::PutU16LE(block, at + entry_layout::kAlgorithm, static_cast<std::uint16_t>(e.algorithm));
    bytes::PutU16LE(block, at + entry_layout::kKey1, e.key1);
    bytes::PutU16LE(block, at + entry_layout::kKey2, e.key2);
    bytes::PutU16LE(block, at + entry_layout::kReserved, e.reserved);
  }
  return block;
}

KeyTable DecodeBlock(std::span<const std::uint8_t, kBlockSize> block) {
  KeyTable table;
  for (std::size_t i = 0; i < kMarkerSize; ++i) table.marker[i] = block[i];
  for (std::size_t n = 0; n < table.entries.size(); ++n) {
    KeyTableEntry& e = table.entries[n];
    const std::size_t at = EntryOffset(n);
    e.algorithm = static_cast<std::int16_t>(bytes::GetU16LE(block, at + entry_layout::kAlgorithm));
    e.key1 = bytes::GetU16LE(block, at + entry_layout::kKey1);
    e.key2 = bytes::GetU16LE(block, at + entry_layout::kKey2);
    e.reserved = bytes::GetU16LE(block, at + entry_layout::kReserved);
  }
  return table;
}

std::uint16_t Rev13(std::uint32_t x) {
  std::uint32_t r = 0;
  // Bit 12 - i of x goes to bit i. The shift runs from 12 down to 0, so bits 13 and above never
  // take part: Rev13(1) = 0x1000, and Rev13(0x2001) = 0x1000 as well. Applying it twice gives back
  // any 13-bit value, which both VirtualToReal functions rely on.
  for (int i = 0; i < 13; ++i) r |= ((x >> (12 - i)) & 1u) << i;
  return static_cast<std::uint16_t>(r);
}

std::uint16_t Algorithm1RealToVirtual(std::uint16_t key1, std::uint16_t key2, std::uint32_t real) {
  // The low 8 bits of key1 are mixed in before the reversal and the low 13 bits of key2 after it.
  // Example with key1 0x12, key2 0x345, real 0x100: 0x100 ^ 0x12 = 0x112, reversed gives 0x910,
  // and 0x910 ^ 0x345 = 0xA55 = 2645.
  return static_cast<std::uint16_t>(Rev13(real ^ (key1 & 0xFFu)) ^ (key2 & kPidMask));
}

std::uint16_t Algorithm1VirtualToReal(std::uint16_t key1, std::uint16_t key2, std::uint32_t virt) {
  // Undoes the forward steps in reverse order: XOR removes key2's bits, the reversal undoes
  // itself, and XOR removes key1's low byte. With the keys above, virtual 2645 gives back 0x100.
  return static_cast<std::uint16_t>(Rev13(virt ^ (key2 & kPidMask)) ^ (key1 & 0xFFu));
}

std::uint16_t Algorithm2RealToVirtual(std::uint16_t key1, std::uint16_t key2, std::uint32_t real) {
  // The real PID is XORed with key1 and with all 13 ones, masked to 13 bits, reversed, and then
  // XORed with the inverted low byte of key2. Example with key1 0x1234, key2 0x56, real 0x100:
  // 0x100 ^ 0x1234 ^ 0x1FFF = 0xCCB, reversed gives 0x1A66, and 0x1A66 ^ 0xA9 = 0x1ACF = 6863.
  return static_cast<std::uint16_t>(Rev13((real ^ key1 ^ kPidMask) & kPidMask) ^
                                    (~std::uint32_t{key2} & 0xFFu));
}

std::uint16_t Algorithm2VirtualToReal(std::uint16_t key1, std::uint16_t key2, std::uint32_t virt) {
  // Removes the inverted low byte of key2, reverses, then XORs with ~key1. Once masked to 13 bits,
  // that last XOR equals XOR with key1 ^ 0x1FFF, which undoes the forward step. With the keys
  // above, 6863 gives back 0x100.
  return static_cast<std::uint16_t>((Rev13(virt ^ (~std::uint32_t{key2} & 0xFFu)) ^ ~std::uint32_t{key1}) &
                                    kPidMask);
}

std::optional<std::uint16_t> MapPid(int algorithm, std::uint16_t key1, std::uint16_t key2,
                                    Direction direction, std::uint32_t pid) {
  const bool forward = direction == Direction::RealToVirtual;
  // Only the stored numbers 1 and 2 select a mapping. 0 (None) and any other value give nullopt,
  // so a caller can tell that nothing was computed.
  switch (algorithm) {
    case kAlgorithm1:
      return forward ? Algorithm1RealToVirtual(key1, key2, pid) : Algorithm1VirtualToReal(key1, key2, pid);
    case kAlgorithm2:
      return forward ? Algorithm2RealToVirtual(key1, key2, pid) : Algorithm2VirtualToReal(key1, key2, pid);
    default:
      return std::nullopt;
  }
}

std::optional<std::int32_t> CellNumber(std::string_view text) {
  return text::ParseDecimal(text);
}

void ComputePids(KeyGrid& grid, KeyTable& table, Direction direction) {
  // All eight entries are reset to zero first, so a row skipped below leaves a zero entry even if
  // the table held keys before. The marker is left as it was.
  table.entries = {};
  const bool forward = direction == Direction::RealToVirtual;
  for (int row = 1; row <= kServiceCount; ++row) {
    const std::string& name = grid.at(row, column::kAlgorithm);
    if (name == kNoneText || grid.at(row, column::kKey1).empty() || grid.at(row, column::kKey2).empty())
      continue;
    std::int16_t algorithm;
    if (name == kAlgorithm1Text)
      algorithm = kAlgorithm1;
    else if (name == kAlgorithm2Text)
      algorithm = kAlgorithm2;
    else
      continue;
    const auto key1 = CellNumber(grid.at(row, column::kKey1));
    const auto key2 = CellNumber(grid.at(row, column::kKey2));
    // A key cell that is not a number also skips the row; its entry stays zero and its PID cells
    // are untouched.
    if (!key1 || !key2) continue;
    KeyTableEntry& entry = table.entries[static_cast<std::size_t>(row - 1)];
    // Keys are cut to 16 bits once, and those stored values are the ones used for mapping. A typed
    // 70000 therefore maps and saves as 4464.
    entry = {algorithm, StoredKey(*key1), StoredKey(*key2), 0};
    for (int i = 0; i < column::kPidColumns; ++i) {
      // Forward reads real columns 4..6 and writes virtual columns 7..9 in the same order;
      // backward does the opposite.
      const int from = (forward ? column::kRealVideo : column::kVirtualVideo) + i;
      const int to = (forward ? column::kVirtualVideo : column::kRealVideo) + i;
      const std::string& source = grid.at(row, from);
      if (source.empty()) continue;
      // A source that is not a number counts as 0. A negative number becomes a large unsigned
      // value of which only the low 13 bits count, so -1 maps as 8191.
      const auto pid = static_cast<std::uint32_t>(CellNumber(source).value_or(0));
      // Dereferencing is sound here because algorithm was set to 1 or 2 above, and MapPid returns
      // a value for both.
      grid.at(row, to) = std::to_string(*MapPid(algorithm, entry.key1, entry.key2, direction, pid));
    }
  }
}

void ClearPids(KeyGrid& grid) {
  // Columns 4 up to 9, since 7 + 3 = 10 is excluded; the algorithm and key columns stay.
  for (int row = 1; row <= kServiceCount; ++row)
    for (int col = column::kRealVideo; col < column::kVirtualVideo + column::kPidColumns; ++col)
      grid.at(row, col).clear();
}

void ShowTable(const KeyTable& table, KeyGrid& grid) {
  for (int row = 1; row <= kServiceCount; ++row) {
    // Column 0 holds the row titles and is never cleared. Columns 1..9 are cleared, so PIDs from
    // before the load disappear.
    for (int col = 1; col < kGridColumns; ++col) grid.at(row, col).clear();
    const KeyTableEntry& e = table.entries[static_cast<std::size_t>(row - 1)];
    switch (e.algorithm) {
      case kAlgorithmNone:
        grid.at(row, column::kAlgorithm) = kNoneText;
        break;
      case kAlgorithm1:
        grid.at(row, column::kAlgorithm) = kAlgorithm1Text;
        break;
      case kAlgorithm2:
        grid.at(row, column::kAlgorithm) = kAlgorithm2Text;
        break;
      default:
        break;
    }
    // Keys of an unknown algorithm such as -1 or 7 are still shown under an empty algorithm cell;
    // only algorithm 0 hides them.
    if (e.algorithm != kAlgorithmNone) {
      grid.at(row, column::kKey1) = std::to_string(e.key1);
      grid.at(row, column::kKey2) = std::to_string(e.key2);
    }
  }
}

namespace {

// The whole of an existing database image file that can hold a key table: a sound database image file whose
// compressed data end before the block. Anything else holds no key table at 0x6F00, and writing one there
// would damage it. `verb` is "read" or "write"; a refusal says why.
std::vector<std::uint8_t> ReadKeyTableHolder(const std::string& path, const char* verb) {
  // Only a refused write gets this suffix, so the message says the file was left unchanged.
  const std::string writing = std::string(verb) == "write" ? ", nothing was written" : "";
  auto refuse = [&](const std::string& why, int error = 0) {
    throw files::FileError(path, error, "cannot " + std::string(verb) + " " + path + ": " + why + writing);
  };
  std::uint64_t size = 0;
  try {
    size = files::RegularFileSize(path);
  } catch (const files::FileError& e) {
    // A new name is no failure to read: the table lives inside a database file, which must exist.
    if (e.error() == ENOENT)
      refuse("no such file; a key table is kept inside an existing database image file", ENOENT);
    throw;
  }
  // Sized first, so that a large file is refused with this message and never read.
  if (size != kDatabaseFileSize)
    refuse("not a database image file (" + std::to_string(size) + " bytes instead of " +
           std::to_string(kDatabaseFileSize) + ")");
  std::vector<std::uint8_t> file = files::ReadFileWhole(path, kDatabaseFileSize + 1);
  const channeldb::DatabaseCheck check = channeldb::CheckDatabaseBytes(file);
  // After the size check, CheckDatabaseBytes judges the contents, and an unsound image is refused
  // with the reason it reports.
  if (!check.sound()) refuse(check.Reason());
  if (!check.keyTableFree)
    refuse("its compressed data reach into the key table block at 0x6F00, so it holds no key table");
  return file;
}

KeyTable BlockOf(const std::vector<std::uint8_t>& file) {
  // The checks above leave a file of exactly kDatabaseFileSize bytes, and the 68 bytes at 0x6F00
  // lie inside it.
  return DecodeBlock(std::span<const std::uint8_t, kBlockSize>(file.data() + kBlockOffset, kBlockSize));
}

}  // namespace

KeyTable ReadKeyTable(const std::string& path) {
  return BlockOf(ReadKeyTableHolder(path, "read"));
}

void WriteKeyTable(const std::string& path, const KeyTable& table) {
  std::vector<std::uint8_t> file = ReadKeyTableHolder(path, "write");
  // Only the 68 bytes from 0x6F00 change; all other bytes are the ones just read and checked.
  bytes::PutBytes(file, kBlockOffset, EncodeBlock(table));
  files::WriteFileWhole(path, file);
}

KeyTable WriteKeyTableEntry(const std::string& path, int service, const KeyTableEntry& entry) {
  // The service is checked before the file is opened, so a bad number reads and writes nothing.
  if (service < 1 || service > kServiceCount) throw std::out_of_range("service outside 1 to 8");
  std::vector<std::uint8_t> file = ReadKeyTableHolder(path, "write");
  // The block already in the file is decoded first, so the other seven entries are written back as
  // they were, whatever its marker held.
  KeyTable table = BlockOf(file);
  table.marker = kMarker;
  table.entries[static_cast<std::size_t>(service - 1)] = entry;
  bytes::PutBytes(file, kBlockOffset, EncodeBlock(table));
  files::WriteFileWhole(path, file);
  return table;
}

}  // namespace orvane::keysetting
