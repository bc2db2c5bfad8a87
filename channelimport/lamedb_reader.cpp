// Enigma2 lamedb, versions 4 and 5.
//
// Version 4 ("eDVB services /4/"): a "transponders" section of entries
//   NAMESPACE:TSID:ONID            (hex)
//   \ts FREQ:SR:POL:FEC:POS:INV:FLAGS[:SYSTEM:MODULATION:ROLLOFF:PILOT...]   (t and c: terrestrial, cable)
//   /
// ended by "end", then a "services" section of three-line entries
//   SID:NAMESPACE:TSID:ONID:TYPE:NUMBER[:...]   (hex but TYPE and NUMBER)
//   the name
//   p:PROVIDER,c:NNvvvv,...                     (cached PIDs: NN the entry, vvvv hex)
// ended by "end". Version 5 ("eDVB services /5/") holds the same in one line each:
//   t:NAMESPACE:TSID:ONID,s:FREQ:SR:...[,MIS/PLS:...]
//   s:SID:NAMESPACE:TSID:ONID:TYPE:NUMBER:SOURCE,"name"[,p:PROVIDER][,c:NNvvvv]...
// lamedb names no satellites: one satellite per orbital position, nameless, in position order.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "channelimport/reader_support_internal.h"
#include "channelimport/source_readers_internal.h"
#include "satcodx/text_io.h"

namespace orvane::channelimport {

namespace {

// A lamedb file begins with this, then the version and a slash, as in "eDVB services /4/".
constexpr std::string_view kMagic = "eDVB services /";
// Positions are counted so that this makes a full circle; kept positions run from 0 to 3599 east.
constexpr std::int64_t kFullCircle = 3600;
// The SYSTEM field's codes; only DVB-S transponders are kept.
constexpr std::int64_t kSystemDvbS = 0;
constexpr std::int64_t kSystemDvbS2 = 1;
// The cached PIDs a channel takes.
constexpr std::string_view kCacheVideo = "00", kCacheAudio = "01", kCachePcr = "03", kCacheVideoType = "05";

using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t>;  // namespace, TSID, ONID

// At least one part always comes back: "" gives one empty part and "a::b" gives "a", "", "b", so
// callers check the count and parse each field on its own.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t cut = text.find(separator);
    parts.push_back(text.substr(0, cut));
    if (cut == std::string_view::npos) return parts;
    text.remove_prefix(cut + 1);
  }
}

class LamedbReader {
 public:
  explicit LamedbReader(const std::string& path) : path_(path) {
    file_.path = path;
    file_.format = SourceFormat::Lamedb;
  }

  SourceFile Read(std::string_view content) {
    content = WithoutBom(content);
    if (!content.starts_with(kMagic)) Fail(1, "no lamedb header (\"eDVB services /4/\")");
    // The version is what lies between the magic and the first line break, "4/" or "5/"; with no
    // line break find gives npos, the subtraction wraps, and substr takes the rest.
    const std::string_view version =
        content.substr(kMagic.size(), content.find_first_of("\r\n") - kMagic.size());
    if (version == "4/") {
      ReadVersion4(content);
    } else if (version == "5/") {
      // Two passes: a service may come before its transponder.
      ReadVersion5(content, false);
      // The first pass fills index_ with every transponder and the second adds services to it; a
      // line that is neither t: nor s: already fails in the first pass.
      ReadVersion5(content, true);
    } else {
      Fail(1, "lamedb version " + std::string(version.substr(0, version.find('/'))) +
                  " is not read (versions 4 and 5 are)");
    }
    // Both versions leave their kept transponders in kept_, which Finish groups into satellites.
    Finish();
    return std::move(file_);
  }

 private:
  // What a service needs of its transponder.
  struct Transponder {
    int kept = -1;                          // index in kept_, or -1
    const char* servicesLeftOut = nullptr;  // why its services are left out, when it is
  };

  [[noreturn]] void Fail(int line, const std::string& reason) { throw SourceError(path_, line, reason); }

  std::int64_t Dec(std::string_view text, int line) { return DecimalField(text, path_, line); }
  std::int64_t Hex(std::string_view text, int line) { return HexField(text, path_, line); }

  // Reads the three hex fields from `first` on; callers have already checked that there are enough
  // fields.
  Key ReadKey(const std::vector<std::string_view>& fields, std::size_t first, int line) {
    return {Hex(fields[first], line), Hex(fields[first + 1], line), Hex(fields[first + 2], line)};
  }

  // "s FREQ:SR:..." (version 4) or "s:FREQ:SR:..." (version 5, the MIS/PLS part cut off before), of the
  // transponder whose entry begins on `entryLine`.
  void AddTransponder(const Key& key, int entryLine, std::string_view text, int line) {
    // Either separator is accepted in either version; the check only makes sure a kind letter and
    // a separator lead the line.
    if (text.size() < 2 || (text[1] != ' ' && text[1] != ':'))
      Fail(line, "a transponder tuning line was expected");
    // Counted before the kind is checked, so transponders that are left out count as records too.
    records_.Count(line);
    Transponder tp;
    const char kind = text[0];
    // Terrestrial, cable and 'a' entries are left out at once with their fields unread, and their
    // services are reported as on other systems.
    if (kind != 's') {
      if (kind != 't' && kind != 'c' && kind != 'a')
        Fail(line, "unknown transponder kind '" + std::string(1, kind) + "'");
      tp.servicesLeftOut = left_out::kServicesOnOtherSystems;
      return Add(key, tp, left_out::kOtherSystemTransponders);
    }
    // Dropping two characters removes "s " or "s:".
    const auto f = Split(text.substr(2), ':');
    if (f.size() < 5) Fail(line, "a satellite transponder needs FREQ:SR:POL:FEC:POS");
    SatelliteTuning tuning;
    tuning.frequencyKhz = Dec(f[0], line);
    tuning.symbolsPerSecond = Dec(f[1], line);
    const std::int64_t polarization = Dec(f[2], line);
    tuning.fec = FecFromCode(Dec(f[3], line));
    // -192 passes the range check and becomes (-192 + 3600) % 3600 = 3408, while 130 stays 130;
    // 3600 and -3600 fail.
    std::int64_t position = Dec(f[4], line);
    if (position <= -kFullCircle || position >= kFullCircle)
      Fail(line, "orbital position " + std::string(f[4]) + " is out of range");
    position = (position + kFullCircle) % kFullCircle;  // west is also written negative
    // SYSTEM is the eighth field and is optional; a shorter line is taken as DVB-S.
    const std::int64_t system = f.size() > 7 ? Dec(f[7], line) : kSystemDvbS;
    // Recorded before the system is checked, so a position whose transponders are all left out
    // still reaches Finish, which reports it as a satellite without DVB-S.
    seenPositions_.insert(position);
    if (system != kSystemDvbS) {
      const bool s2 = system == kSystemDvbS2;
      tp.servicesLeftOut = s2 ? left_out::kServicesOnDvbS2 : left_out::kServicesOnOtherSystems;
      return Add(key, tp, s2 ? left_out::kDvbS2Transponders : left_out::kOtherSystemTransponders);
    }
    // Polarisation is checked only for DVB-S transponders; for the others it is never looked at.
    const auto polarity = PolarityFromCode(polarization);
    if (!polarity) Fail(line, "unknown polarisation " + std::string(f[2]));
    tuning.polarity = *polarity;
    // The conversion comes before the duplicate check, so a duplicate that is out of range is
    // reported as out of range, not as a duplicate.
    auto kept = ToDatabaseUnits(tuning, {path_, entryLine});
    if (!kept) {
      tp.servicesLeftOut = left_out::kServicesOnTranspondersOutOfRange;
      return Add(key, tp, left_out::kTranspondersOutOfRange);
    }
    // The first transponder with a key is kept; a later one is only reported, and services naming
    // the key go to the first.
    if (index_.contains(key)) return LeaveOut(file_.report, left_out::kDuplicateTransponders);
    tp.kept = static_cast<int>(kept_.size());
    kept_.emplace_back(position, std::move(*kept));
    index_.emplace(key, tp);
  }

  // A transponder left out as `kind`; its services follow it.
  void Add(const Key& key, const Transponder& tp, const char* kind) {
    // On a duplicate key the earlier entry stays, with its own reason for its services, and only
    // the duplicate is reported, not `kind`.
    if (!index_.emplace(key, tp).second) return LeaveOut(file_.report, left_out::kDuplicateTransponders);
    LeaveOut(file_.report, kind);
  }

  // SID:NAMESPACE:TSID:ONID:TYPE:NUMBER[...]
  void ReadServiceLine(std::string_view text, int line, Key& key, ServicePids& pids) {
    // Each service counts as one record.
    records_.Count(line);
    const auto f = Split(text, ':');
    if (f.size() < 6) Fail(line, "a service needs SID:NAMESPACE:TSID:ONID:TYPE:NUMBER");
    // SID and NUMBER are parsed only so that a malformed one fails the read; their values are not
    // used.
    Hex(f[0], line);
    key = ReadKey(f, 1, line);
    const std::int64_t type = Dec(f[4], line);
    // TYPE is clamped into -1..0xFFFF before narrowing, so 70000 becomes 65535.
    pids.serviceType = static_cast<std::int32_t>(std::clamp<std::int64_t>(type, -1, 0xFFFF));
    Dec(f[5], line);
  }

  // "p:PROVIDER,c:NNvvvv,C:...,f:NN": the cached PIDs a channel needs.
  void ReadCache(std::string_view text, int line, ServicePids& pids) {
    // Items not starting "c:" (provider, "C:", "f:") are skipped. In "c:000200" the entry is "00"
    // and the value is hex "0200", 0x200, taken as video. Unknown entries are parsed and dropped,
    // and a later item for the same entry wins.
    for (const std::string_view item : Split(text, ',')) {
      if (!item.starts_with("c:")) continue;
      const std::string_view entry = item.substr(2, 2);
      if (entry.size() != 2 || entry.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        Fail(line, "'" + std::string(item) + "' is no cached PID (c:NNvvvv)");
      const std::int64_t v = Hex(item.substr(4), line);
      if (entry == kCacheVideo) pids.video = v;
      if (entry == kCacheAudio) pids.audio = v;
      if (entry == kCachePcr) pids.pcr = v;
      if (entry == kCacheVideoType) pids.videoType = v;
    }
  }

  // Names keep DVB's emphasis marks (U+0086, U+0087, or U+E086, U+E087 where Enigma2 moved them), which
  // nothing shows.
  static std::string WithoutEmphasis(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    // Bytes are copied one at a time unless a mark's UTF-8 form starts here: two bytes for U+0086
    // or U+0087, three for U+E086 or U+E087.
    for (std::size_t i = 0; i < name.size();) {
      const std::string_view rest = name.substr(i);
      if (rest.starts_with("\xC2\x86") || rest.starts_with("\xC2\x87")) {
        i += 2;
      } else if (rest.starts_with("\xEE\x82\x86") || rest.starts_with("\xEE\x82\x87")) {
        i += 3;
      } else {
        out += name[i++];
      }
    }
    return out;
  }

  void AddService(const Key& key, int line, const ServicePids& pids, std::string_view name) {
    const auto it = index_.find(key);
    // A service is dropped and counted under one reason when its key names no transponder, when
    // its transponder was left out, or when ChannelOfService refuses it and sets kind.
    if (it == index_.end()) return LeaveOut(file_.report, left_out::kServicesOfMissingTransponders);
    const Transponder& tp = it->second;
    if (tp.kept < 0) return LeaveOut(file_.report, tp.servicesLeftOut);
    const char* kind = nullptr;
    auto channel = ChannelOfService(pids, kind);
    if (!channel) return LeaveOut(file_.report, kind);
    channel->name = StoredName(WithoutEmphasis(name), kChannelNameBytes, file_.report);
    channel->origin = {path_, line};
    // tp.kept is an index, not a pointer, so it stays good while kept_ grows.
    kept_[static_cast<std::size_t>(tp.kept)].second.channels.push_back(std::move(*channel));
  }

  void ReadVersion4(std::string_view content) {
    // One state per line the file must hold next; the states before Done must keep the order of
    // kMissing below.
    enum class State { Header, Transponders, Key, Tuning, Slash, Services, Service, Name, Cache, Done };
    State state = State::Header;
    int line = 0, entryLine = 0;
    Key key;
    ServicePids pids;
    std::string_view name;
    satcodx::text::ForEachLine(content, [&](std::string_view raw) {
      ++line;
      const std::string_view text = Trim(raw);
      switch (state) {
        // Read has already checked the header line.
        case State::Header:
          state = State::Transponders;
          break;
        case State::Transponders:
          if (text.empty()) break;
          if (text != "transponders") Fail(line, "\"transponders\" was expected");
          state = State::Key;
          break;
        case State::Key: {
          if (text.empty()) break;
          if (text == "end") {
            state = State::Services;
            break;
          }
          const auto f = Split(text, ':');
          if (f.size() != 3) Fail(line, "a transponder NAMESPACE:TSID:ONID was expected");
          key = ReadKey(f, 0, line);
          entryLine = line;
          state = State::Tuning;
          break;
        }
        case State::Tuning:
          // No blank line is skipped here, because the line after a key must be its tuning line;
          // an empty one fails in AddTransponder.
          AddTransponder(key, entryLine, text, line);
          state = State::Slash;
          break;
        case State::Slash:
          if (text != "/") Fail(line, "\"/\" was expected after the transponder");
          state = State::Key;
          break;
        case State::Services:
          if (text.empty()) break;
          if (text != "services") Fail(line, "\"services\" was expected");
          state = State::Service;
          break;
        case State::Service:
          if (text.empty()) break;
          if (text == "end") {
            state = State::Done;
            return false;  // what follows "end" is no part of the list
          }
          // Reset for each service so that PIDs from the previous service's cache line do not
          // carry over.
          pids = {};
          ReadServiceLine(text, line, key, pids);
          entryLine = line;
          state = State::Name;
          break;
        case State::Name:  // whatever it holds: a service may be named "end"
          name = raw;
          state = State::Cache;
          break;
        case State::Cache:
          ReadCache(text, line, pids);
          // The service's origin is its first line, not the cache line.
          AddService(key, entryLine, pids, name);
          state = State::Service;
          break;
        case State::Done:
          break;
      }
      return true;
    });
    // Indexed by the state the file ended in: a file ending after a service's name line leaves
    // State::Cache, index 8, "the service's provider and PID line". Done is never used as an
    // index.
    static constexpr const char* kMissing[] = {"the header",
                                               "\"transponders\"",
                                               "\"end\" of the transponders",
                                               "the transponder's tuning line",
                                               "\"/\"",
                                               "\"services\"",
                                               "\"end\" of the services",
                                               "the service's name line",
                                               "the service's provider and PID line"};
    if (state != State::Done)
      Fail(std::max(line, 1),
           std::string("the file ends where ") + kMissing[static_cast<int>(state)] + " should follow");
  }

  void ReadVersion5(std::string_view content, bool services) {
    int line = 0;
    satcodx::text::ForEachLine(content, [&](std::string_view raw) {
      const std::string_view text = Trim(raw);
      if (++line == 1 || text.empty() || text.front() == '#') return true;
      if (text.starts_with("t:")) {
        if (services) return true;
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos) Fail(line, "a transponder without its tuning");
        // The key is what lies between "t:" and the first comma.
        const auto f = Split(text.substr(2, comma - 2), ':');
        if (f.size() != 3) Fail(line, "a transponder t:NAMESPACE:TSID:ONID was expected");
        const Key key = ReadKey(f, 0, line);
        const std::string_view tuning = text.substr(comma + 1);
        // Only the part up to the next comma is passed, which cuts off the MIS/PLS fields; the one
        // line serves as both entry line and tuning line.
        AddTransponder(key, line, tuning.substr(0, tuning.find(',')), line);
      } else if (text.starts_with("s:")) {
        if (!services) return true;
        // The name starts after the first ',"'; everything before it is the service line without
        // "s:".
        const std::size_t quote = text.find(",\"");
        if (quote == std::string_view::npos) Fail(line, "a service without its name in quotes");
        Key key;
        ServicePids pids;
        ReadServiceLine(text.substr(2, quote - 2), line, key, pids);
        const std::string_view rest = text.substr(quote + 2);
        // The name ends at the first '",'; if there is none, the line must end in a quote. For
        // ,"ABC" the rest is ABC", close is 3 and the name is ABC.
        std::size_t close = rest.find("\",");
        if (close == std::string_view::npos) {
          if (!rest.ends_with('"')) Fail(line, "the service name is not closed");
          close = rest.size() - 1;
        }
        // With close at the last character, close + 2 would pass rest.size(), so min keeps substr
        // in range and the cache text comes out empty.
        ReadCache(rest.substr(std::min(rest.size(), close + 2)), line, pids);
        AddService(key, line, pids, rest.substr(0, close));
      } else {
        Fail(line, "a t: or s: line was expected");
      }
      return true;
    });
  }

  // One nameless satellite per position, in position order, with its transponders in file order.
  void Finish() {
    // std::map keeps positions sorted; each satellite takes its origin from its first transponder,
    // and its transponders keep kept_'s file order.
    std::map<std::int64_t, SourceSatellite> byPosition;
    for (auto& [position, tp] : kept_) {
      SourceSatellite& sat = byPosition[position];
      if (sat.transponders.empty()) {
        sat.eastPosition = static_cast<std::uint32_t>(position);
        sat.origin = tp.origin;
      }
      sat.transponders.push_back(std::move(tp));
    }
    // One report for each position seen with no kept transponder, such as one with only DVB-S2 or
    // out-of-range transponders.
    for (const std::int64_t p : seenPositions_)
      if (!byPosition.contains(p)) LeaveOut(file_.report, left_out::kSatellitesWithoutDvbS);
    for (auto& [position, sat] : byPosition) file_.satellites.push_back(std::move(sat));
  }

  const std::string& path_;
  SourceFile file_;
  RecordCounter records_{path_};
  // Every transponder key seen, kept or left out; for a repeated key, the first entry wins.
  std::map<Key, Transponder> index_;
  std::vector<std::pair<std::int64_t, SourceTransponder>> kept_;  // with their positions, in file order
  // Positions of every satellite transponder seen, kept or not.
  std::set<std::int64_t> seenPositions_;
};

}  // namespace

SourceFile ReadLamedb(std::string_view content, const std::string& path) {
  return LamedbReader(path).Read(content);
}

bool LooksLikeLamedb(std::string_view content) {
  // Only the magic is checked, so a file of another version is accepted here and then refused by
  // Read.
  return WithoutBom(content).starts_with(kMagic);
}

}  // namespace orvane::channelimport
