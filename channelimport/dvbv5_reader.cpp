// dvbv5 scan tables (dtv-scan-tables): blocks headed "[CHANNEL]" (or any name in brackets) of "KEY = value"
// lines, one block per transponder; "#" starts a comment line. One file holds one satellite, whose position
// and name come from the file name ("Hotbird-13.0E", "Hispasat-30.0W", "EutelsatW2-16E").
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "channelimport/reader_support_internal.h"
#include "channelimport/source_readers_internal.h"
#include "satcodx/text_io.h"

namespace orvane::channelimport {

namespace {

// A value's text, a view into the file content, kept with its line number so that an error about
// the value can name that line.
struct Value {
  std::string_view text;
  int line = 0;
};

// A block's few KEY = value lines; keys in any case, and a key given twice takes its last value.
struct Block {
  int line = 0;
  std::vector<std::pair<std::string_view, Value>> values;

  // Searching from the back is what makes a repeated key yield its last value; the pointer
  // returned points into values and is good only until the block is cleared.
  const Value* Find(std::string_view key) const {
    for (auto it = values.rbegin(); it != values.rend(); ++it)
      if (EqualsNoCase(it->first, key)) return &it->second;
    return nullptr;
  }
};

// "Hotbird-13.0E" -> "Hotbird" at 130. A '_' is taken as the separator too ("Eutelsat5_5.0W").
bool SplitFileName(std::string_view fileName, std::string_view& name, std::uint32_t& position) {
  // The last '-' or '_' splits, so a name holding either keeps it ("Hot-bird-13.0E" gives
  // "Hot-bird" and "13.0E"), and a file name with neither is refused.
  const std::size_t cut = fileName.find_last_of("-_");
  if (cut == std::string_view::npos) return false;
  const auto p = ParsePosition(fileName.substr(cut + 1));
  if (!p) return false;
  name = fileName.substr(0, cut);
  position = *p;
  return true;
}

class Dvbv5Reader {
 public:
  // path_ is a reference to the caller's string, so the reader must not outlive it.
  Dvbv5Reader(const std::string& path) : path_(path) {
    file_.path = path;
    file_.format = SourceFormat::Dvbv5;
  }

  // The one satellite is pushed before any line is read, so each block's transponder, added in
  // Finish, lands on satellites.back().
  SourceFile Read(std::string_view content) {
    const std::string fileName = std::filesystem::path(path_).filename().string();
    std::string_view name;
    std::uint32_t position = 0;
    if (!SplitFileName(fileName, name, position))
      throw SourceError(path_, 0,
                        "the file name gives no position (a dvbv5 scan table is named like Hotbird-13.0E)");
    SourceSatellite sat;
    sat.name = StoredName(name, kSatelliteNameBytes, file_.report);
    sat.eastPosition = position;
    sat.origin = {path_, 0};
    file_.satellites.push_back(std::move(sat));

    int line = 0;
    Block block;
    bool inBlock = false;
    // Blank and comment lines are counted too, so every error names the line as it stands in the
    // file.
    satcodx::text::ForEachLine(WithoutBom(content), [&](std::string_view raw) {
      ++line;
      const std::string_view text = Trim(raw);
      if (text.empty() || text.front() == '#') return true;
      // A header only has to be bracketed; the name inside is never looked at. The previous block
      // is finished before its values are cleared.
      if (text.front() == '[') {
        if (text.back() != ']') throw SourceError(path_, line, "a block header without ']'");
        if (inBlock) Finish(block);
        records_.Count(line);
        inBlock = true;
        block.line = line;
        block.values.clear();
        return true;
      }
      // The first '=' splits, so a value may itself hold '='.
      const std::size_t eq = text.find('=');
      if (eq == std::string_view::npos)
        throw SourceError(path_, line, "'" + std::string(text) + "' is no KEY = value line");
      const std::string_view key = Trim(text.substr(0, eq));
      if (key.empty()) throw SourceError(path_, line, "a value without a key");
      if (!inBlock) throw SourceError(path_, line, std::string(key) + " outside a [CHANNEL] block");
      block.values.emplace_back(key, Value{Trim(text.substr(eq + 1)), line});
      return true;
    });
    // The last block has no header after it, so it is finished here.
    if (inBlock) Finish(block);
    // hadTransponders_ is passed on as whether any block was seen, whether its transponder was
    // kept or left out.
    DropSatellitesLeftEmpty(file_, {hadTransponders_});
    return std::move(file_);
  }

 private:
  const Value& Required(const Block& block, const char* key) {
    const Value* value = block.Find(key);
    if (value == nullptr) throw SourceError(path_, block.line, std::string("a block without ") + key);
    return *value;
  }

  // hadTransponders_ is set before any check. DELIVERY_SYSTEM is the only key every block needs:
  // DVB-S2 and other systems are reported as left out before FREQUENCY or the others are asked
  // for, so such blocks may lack them.
  void Finish(const Block& block) {
    hadTransponders_ = true;
    const Value& system = Required(block, "DELIVERY_SYSTEM");
    if (EqualsNoCase(system.text, "DVBS2")) return LeaveOut(file_.report, left_out::kDvbS2Transponders);
    if (!EqualsNoCase(system.text, "DVBS")) return LeaveOut(file_.report, left_out::kOtherSystemTransponders);
    SatelliteTuning tuning;
    const Value& frequency = Required(block, "FREQUENCY");
    tuning.frequencyKhz = DecimalField(frequency.text, path_, frequency.line);
    const Value& rate = Required(block, "SYMBOL_RATE");
    tuning.symbolsPerSecond = DecimalField(rate.text, path_, rate.line);
    const Value& polarization = Required(block, "POLARIZATION");
    const auto polarity = PolarityFromText(polarization.text);
    if (!polarity)
      throw SourceError(path_, polarization.line, "unknown POLARIZATION " + std::string(polarization.text));
    tuning.polarity = *polarity;
    // INNER_FEC may be missing, leaving tuning.fec as constructed; if it is present but unknown,
    // the read fails.
    if (const Value* value = block.Find("INNER_FEC")) {
      const auto fec = FecFromText(value->text);
      if (!fec) throw SourceError(path_, value->line, "unknown INNER_FEC " + std::string(value->text));
      tuning.fec = *fec;
    }
    // A tuning that ToDatabaseUnits cannot convert is reported and skipped rather than failing the
    // read; the block's header line is its origin.
    auto tp = ToDatabaseUnits(tuning, {path_, block.line});
    if (!tp) return LeaveOut(file_.report, left_out::kTranspondersOutOfRange);
    file_.satellites.back().transponders.push_back(std::move(*tp));
  }

  const std::string& path_;
  SourceFile file_;
  RecordCounter records_{path_};
  bool hadTransponders_ = false;
};

}  // namespace

SourceFile ReadDvbv5(std::string_view content, const std::string& path) {
  return Dvbv5Reader(path).Read(content);
}

// Lowercase keys fail here though Read accepts any case. "[CHANNEL]" then "DELIVERY_SYSTEM = DVBS"
// gives seen 2 and looks true; a file holding only "[CHANNEL]" ends with seen 1 and is refused.
bool LooksLikeDvbv5(std::string_view content) {
  // The first line that is no comment heads a block, and the next one is KEY = value.
  int seen = 0;
  bool looks = false;
  satcodx::text::ForEachLine(WithoutBom(content), [&](std::string_view raw) {
    const std::string_view text = Trim(raw);
    if (text.empty() || text.front() == '#') return true;
    if (seen++ == 0) {
      looks = text.size() >= 2 && text.front() == '[' && text.back() == ']';
      return looks;
    }
    const std::size_t eq = text.find('=');
    const std::string_view key = Trim(text.substr(0, eq));
    looks = eq != std::string_view::npos && !key.empty() &&
            key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789") == std::string_view::npos;
    return false;
  });
  return looks && seen == 2;
}

}  // namespace orvane::channelimport
