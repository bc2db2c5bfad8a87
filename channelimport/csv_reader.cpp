// CSV as `orvane-cli db export` writes it, or as a spreadsheet saves it again: a header row naming the
// columns (read by name, in any order, case and blanks aside), then one row per channel, per transponder
// without channels and per satellite without transponders. RFC 4180 quoting, CRLF or LF, ',' or ';' (or a
// tab) between fields, UTF-8 with or without a byte order mark. The Satellite, Transponder and Channel
// numbers, when there, give the order.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "channelimport/reader_support_internal.h"
#include "channelimport/source_readers_internal.h"
#include "editor/editor_core.h"

namespace orvane::channelimport {

namespace {

// The logical columns a row can carry; kColumns is their count and sizes Header::index.
enum Column {
  kSatelliteNumber,
  kSatelliteName,
  kPosition,
  kTransponderNumber,
  kFrequency,
  kSymbolRate,
  kPolarity,
  kFec,
  kChannelNumber,
  kKind,
  kChannelName,
  kVideoPid,
  kAudioPid,
  kPcrPid,
  kLeftAudio,
  kRightAudio,
  kChannelBand,
  kColumns
};

// Header names, lower case without blanks; the first of each is the export's.
constexpr std::pair<std::string_view, Column> kColumnNames[] = {
    {"satellite", kSatelliteNumber}, {"satellitename", kSatelliteName},
    {"position", kPosition},         {"transponder", kTransponderNumber},
    {"frequency", kFrequency},       {"symbolrate", kSymbolRate},
    {"polarity", kPolarity},         {"polarization", kPolarity},
    {"polarisation", kPolarity},     {"fec", kFec},
    {"channel", kChannelNumber},     {"kind", kKind},
    {"channelname", kChannelName},   {"videopid", kVideoPid},
    {"audiopid", kAudioPid},         {"pcrpid", kPcrPid},
    {"leftaudio", kLeftAudio},       {"rightaudio", kRightAudio},
    {"channelband", kChannelBand},
};
// A header row lacking any of these columns is rejected for the separator being tried.
constexpr Column kRequired[] = {kPosition, kFrequency, kSymbolRate, kPolarity};
// A non-blank field in any of these columns makes the row a channel row; without one, the row
// stands for a transponder or a satellite alone.
constexpr Column kChannelColumns[] = {kChannelNumber, kKind,      kChannelName, kVideoPid,   kAudioPid,
                                      kPcrPid,        kLeftAudio, kRightAudio,  kChannelBand};
constexpr std::int64_t kNoNumber = INT64_MAX;  // rows without a number come after the numbered ones
constexpr std::int64_t kFullCircle = 3600;

// Reads one record at a time: fields unquoted, with "" for a quote inside a quoted field, which may span
// lines.
class CsvScanner {
 public:
  // path_ is held by reference, so the path string must outlive the scanner.
  CsvScanner(std::string_view text, const std::string& path, char separator)
      : text_(text), path_(path), separator_(separator) {}

  // The next record and the line it begins on; false at the end.
  bool Next(std::vector<std::string>& fields, int& line) {
    // A final record without a line end is still returned. fields starts as one empty field, so a
    // blank line yields a single empty field.
    if (pos_ >= text_.size()) return false;
    fields.assign(1, std::string());
    line = line_;
    for (;;) {
      if (pos_ >= text_.size()) return true;
      const char c = text_[pos_];
      if (c == '\n' || c == '\r') {
        // CRLF is taken as one line end; a lone CR also ends a line.
        pos_ += c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n' ? 2 : 1;
        ++line_;
        return true;
      }
      if (c == separator_) {
        fields.emplace_back();
        ++pos_;
        continue;
      }
      // A quote opens a quoted field only at the start of a field; inside unquoted text, as in
      // a"b, it is kept as an ordinary character.
      if (c == '"' && fields.back().empty()) {
        ReadQuoted(fields.back());
        continue;
      }
      fields.back() += c;
      ++pos_;
    }
  }

 private:
  // Entered with pos_ on the opening quote; it returns with pos_ on the separator or line end
  // after the closing quote, which Next then handles.
  void ReadQuoted(std::string& field) {
    const int startLine = line_;
    for (++pos_;; ++pos_) {
      if (pos_ >= text_.size()) throw SourceError(path_, startLine, "a quoted field is not closed");
      const char c = text_[pos_];
      // Newlines inside quotes are counted so later records get the right line, while this record
      // keeps the line it began on.
      if (c == '\n') ++line_;
      if (c != '"') {
        field += c;
        continue;
      }
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
        field += '"';
        ++pos_;
        continue;
      }
      ++pos_;
      // Only a separator, a line end or the end of the text may follow the closing quote: "ab"c
      // fails.
      if (pos_ < text_.size() && text_[pos_] != separator_ && text_[pos_] != '\n' && text_[pos_] != '\r')
        throw SourceError(path_, line_, "text after the closing quote of a field");
      return;
    }
  }

  std::string_view text_;
  const std::string& path_;
  char separator_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// "Symbol rate", "SYMBOL_RATE" and " symbolrate " all give "symbolrate"; only ASCII A-Z are
// lowered.
std::string HeaderKey(std::string_view name) {
  std::string key;
  for (const char c : Trim(name))
    if (c != ' ' && c != '\t' && c != '_') key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return key;
}

// The header row read with one separator: the index of each column in a row, -1 where it is absent.
struct Header {
  char separator = ',';
  // The field position of each column, or -1 where the header does not name it.
  int index[kColumns];
};

std::optional<Header> ReadHeader(std::string_view content, const std::string& path) {
  // Separators are tried in turn, and the first whose header row names all four required columns
  // wins; a ';' header read with ',' comes out as one field and fails, so ';' is tried next.
  for (const char separator : {',', ';', '\t'}) {
    Header header;
    header.separator = separator;
    std::fill(std::begin(header.index), std::end(header.index), -1);
    CsvScanner scanner(content, path, separator);
    std::vector<std::string> fields;
    int line = 0;
    try {
      // Empty content or an unclosed quote in the header row means "not CSV", not an error, so
      // LooksLikeCsv can simply answer false.
      if (!scanner.Next(fields, line)) return std::nullopt;
    } catch (const SourceError&) {
      return std::nullopt;
    }
    // A header name that appears twice keeps its first position, because a later match is ignored
    // once the index is set.
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
      const std::string key = HeaderKey(fields[static_cast<std::size_t>(i)]);
      for (const auto& [name, column] : kColumnNames)
        if (key == name && header.index[column] < 0) header.index[column] = i;
    }
    if (std::all_of(std::begin(kRequired), std::end(kRequired),
                    [&](Column c) { return header.index[c] >= 0; }))
      return header;
  }
  return std::nullopt;
}

// The index of `text` in the texts `textOf` gives for 0..count-1, without case.
template <typename TextOf>
std::optional<std::int32_t> IndexOfText(std::string_view text, std::int32_t count, TextOf textOf) {
  // A linear search that ignores case; it reads the analog service from the FEC column and the
  // channel band.
  for (std::int32_t i = 0; i < count; ++i)
    if (EqualsNoCase(text, textOf(i))) return i;
  return std::nullopt;
}

struct Row {
  const std::vector<std::string>* fields;
  const Header* header;
  int line;

  // A column the header lacks, or a row shorter than the header, reads as empty text, so short
  // rows are accepted.
  std::string_view Text(Column c) const {
    const int i = header->index[c];
    return i >= 0 && static_cast<std::size_t>(i) < fields->size() ? std::string_view((*fields)[i])
                                                                  : std::string_view();
  }
  std::string_view Trimmed(Column c) const { return Trim(Text(c)); }
  // A field of blanks only counts as absent.
  bool Has(Column c) const { return !Trimmed(c).empty(); }
};

class CsvReader {
 public:
  explicit CsvReader(const std::string& path) : path_(path) {
    file_.path = path;
    file_.format = SourceFormat::Csv;
  }

  SourceFile Read(std::string_view content) {
    content = WithoutBom(content);
    const auto header = ReadHeader(content, path_);
    if (!header)
      throw SourceError(path_, 1,
                        "the header row does not name the columns Position, Frequency, Symbol rate "
                        "and Polarity");
    // Only a Satellite number column makes the file ordered; the Transponder and Channel numbers
    // only sort within their parent.
    file_.ordered = header->index[kSatelliteNumber] >= 0;
    CsvScanner scanner(content, path_, header->separator);
    std::vector<std::string> fields;
    int line = 0;
    // The scanner restarts at the top with the chosen separator, so the header row is read once
    // more and discarded.
    scanner.Next(fields, line);  // the header
    while (scanner.Next(fields, line)) {
      const Row row{&fields, &*header, line};
      // Rows made only of blanks are skipped before they are counted or read.
      if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return Trim(f).empty(); }))
        continue;
      records_.Count(line);
      ReadRow(row);
    }
    Finish();
    return std::move(file_);
  }

 private:
  struct Channel {
    std::int64_t number;
    SourceChannel channel;
  };
  struct Transponder {
    std::int64_t number;
    SourceTransponder tp;
    bool leftOut = false;
    std::vector<Channel> channels;
  };
  struct Satellite {
    std::int64_t number;
    SourceSatellite sat;
    std::vector<Transponder> transponders;
  };
  // A satellite by its number, or without one by its name and position.
  using SatelliteKey = std::tuple<std::int64_t, std::string, std::uint32_t>;
  // A transponder of a satellite (its index) by its number, or without one by its values.
  using TransponderKey =
      std::tuple<std::size_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

  [[noreturn]] void Fail(int line, const std::string& reason) { throw SourceError(path_, line, reason); }

  // A blank field gives `fallback`; otherwise DecimalField reads the text, given the path and row
  // line for its errors.
  std::int64_t Number(const Row& row, Column c, std::int64_t fallback) {
    const std::string_view text = row.Trimmed(c);
    return text.empty() ? fallback : DecimalField(text, path_, row.line);
  }

  // "19.2" (degrees East, as exported; "19,2" too), or "19.2E" / "30.0W".
  std::uint32_t Position(const Row& row) {
    const std::string_view text = row.Trimmed(kPosition);
    if (text.empty()) Fail(row.line, "a row without Position");
    // The E/W forms come first; only when ParsePosition fails is the text read as plain degrees
    // East.
    if (const auto p = ParsePosition(text)) return *p;
    // Either '.' or ',' may be the decimal point: "19,2" gives 192 and "19" gives 190. Only one
    // digit may follow the point, and at most four whole digits keep the multiplication small.
    const std::size_t point = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, point);
    const std::string_view tenth = point == std::string_view::npos ? "0" : text.substr(point + 1);
    const bool digits = !whole.empty() && tenth.size() == 1 &&
                        whole.find_first_not_of("0123456789") == std::string_view::npos &&
                        tenth.find_first_not_of("0123456789") == std::string_view::npos && whole.size() <= 4;
    const std::int64_t tenths = digits ? DecimalField(whole, path_, row.line) * 10 + (tenth[0] - '0') : -1;
    // The accepted range is 0..3599, so "360.0" fails, while "190.0" is taken as 1900 tenths East.
    if (tenths < 0 || tenths >= kFullCircle)
      Fail(row.line, "'" + std::string(text) + "' is no position (degrees East like 19.2, or 19.2E, 30.0W)");
    return static_cast<std::uint32_t>(tenths);
  }

  std::size_t SatelliteOf(const Row& row) {
    const std::int64_t number = Number(row, kSatelliteNumber, kNoNumber);
    const std::uint32_t position = Position(row);
    // The name counts go to a scratch report and join the file's report only when this row adds a
    // new satellite, so a repeated satellite is counted once.
    ReadReport names;
    std::string name = StoredName(row.Text(kSatelliteName), kSatelliteNameBytes, names);
    // A numbered satellite is keyed by its number alone; unnumbered rows are keyed by name and
    // position, so two of them with the same name and position join one satellite.
    SatelliteKey key =
        number != kNoNumber ? SatelliteKey(number, std::string(), 0u) : SatelliteKey(number, name, position);
    const auto [it, added] = satelliteIndex_.emplace(std::move(key), satellites_.size());
    if (added) {
      file_.report.namesCut += names.namesCut;
      file_.report.namesReplaced += names.namesReplaced;
      Satellite s;
      s.number = number;
      s.sat.name = std::move(name);
      s.sat.eastPosition = position;
      s.sat.origin = {path_, row.line};
      satellites_.push_back(std::move(s));
      return it->second;
    }
    const Satellite& s = satellites_[it->second];
    // A satellite number that is seen again must come with the same name and position, or the
    // whole file is refused.
    if (s.sat.name != name || s.sat.eastPosition != position)
      Fail(row.line, "satellite " + std::to_string(number) + " has another name or position on line " +
                         std::to_string(s.sat.origin.line));
    return it->second;
  }

  Transponder& TransponderOf(const Row& row, std::size_t satellite) {
    Satellite& sat = satellites_[satellite];
    const std::int64_t number = Number(row, kTransponderNumber, kNoNumber);
    const std::int64_t frequency = Number(row, kFrequency, 0);
    // A blank symbol rate is an error, while an explicit 0 marks an analog transponder. A blank
    // frequency never reaches this point, because ReadRow returns first.
    if (!row.Has(kSymbolRate)) Fail(row.line, "a transponder without Symbol rate");
    const std::int64_t symbolRate = Number(row, kSymbolRate, 0);
    const auto polarity = PolarityFromText(row.Trimmed(kPolarity));
    if (!polarity) Fail(row.line, "'" + std::string(row.Trimmed(kPolarity)) + "' is no polarity (H or V)");
    const bool analog = symbolRate == 0;
    const std::string_view fecText = row.Trimmed(kFec);
    std::optional<std::int32_t> fec = 0;
    // On an analog transponder the FEC column holds the service (one of two ServiceText values); a
    // blank field gives index 0 in both cases.
    if (!fecText.empty()) fec = analog ? IndexOfText(fecText, 2, editor::ServiceText) : FecFromText(fecText);
    if (!fec)
      Fail(row.line, "'" + std::string(fecText) + "' is no " + (analog ? "service (TV or Radio)" : "FEC"));
    const bool fits = frequency >= 1 && frequency <= kMax16 && symbolRate >= 0 && symbolRate <= kMax16;
    // Out-of-range values are clamped to one step beyond either end so they fit an int32 for the
    // key and for comparison. A transponder that does not fit is still indexed, so its channel
    // rows find it, but it is marked leftOut and counted only when first added.
    const auto f = static_cast<std::int32_t>(std::clamp<std::int64_t>(frequency, -1, kMax16 + 1));
    const auto r = static_cast<std::int32_t>(std::clamp<std::int64_t>(symbolRate, -1, kMax16 + 1));
    const auto values = std::make_tuple(f, r, *polarity, *fec);
    // The satellite index is part of the key, so equal transponder numbers on two satellites stay
    // apart.
    const TransponderKey key = number != kNoNumber ? TransponderKey(satellite, number, 0, 0, 0, 0)
                                                   : TransponderKey(satellite, number, f, r, *polarity, *fec);
    const auto [it, added] = transponderIndex_.emplace(key, sat.transponders.size());
    if (!added) {
      Transponder& tp = sat.transponders[it->second];
      // A repeated transponder number must repeat the same frequency, symbol rate, polarity and
      // FEC.
      if (std::make_tuple(tp.tp.frequency, tp.tp.symbolRate, tp.tp.polarity, tp.tp.fec) != values)
        Fail(row.line, "transponder " + std::to_string(number) + " has other values on line " +
                           std::to_string(tp.tp.origin.line));
      return tp;
    }
    Transponder tp;
    tp.number = number;
    tp.tp.frequency = f;
    tp.tp.symbolRate = r;
    tp.tp.polarity = *polarity;
    tp.tp.fec = *fec;
    tp.tp.origin = {path_, row.line};
    tp.leftOut = !fits;
    if (!fits) LeaveOut(file_.report, left_out::kTranspondersOutOfRange);
    sat.transponders.push_back(std::move(tp));
    return sat.transponders.back();
  }

  void AddChannel(const Row& row, Transponder& tp) {
    // The channels of a left-out transponder are counted, never stored.
    if (tp.leftOut) return LeaveOut(file_.report, left_out::kChannelsOfTranspondersLeftOut);
    const bool analog = tp.tp.symbolRate == 0;
    const std::string_view kind = row.Trimmed(kKind);
    if (!kind.empty()) {
      if (!EqualsNoCase(kind, "analog") && !EqualsNoCase(kind, "digital"))
        Fail(row.line, "'" + std::string(kind) + "' is no channel kind (digital or analog)");
      // When given, Kind must agree with the transponder's symbol rate: a 0 symbol rate needs
      // "analog".
      if (EqualsNoCase(kind, "analog") != analog)
        Fail(row.line, std::string("a ") +
                           (analog ? "digital channel on an analog" : "analog channel on a digital") +
                           " transponder (its symbol rate decides)");
    }
    Channel ch;
    ch.number = Number(row, kChannelNumber, kNoNumber);
    ch.channel.origin = {path_, row.line};
    std::int64_t first, second, third;
    if (analog) {
      first = Number(row, kLeftAudio, 0);
      second = Number(row, kRightAudio, 0);
      const std::string_view band = row.Trimmed(kChannelBand);
      // The band is an index into the two BandText values; a blank field gives 0.
      const auto index =
          band.empty() ? std::optional<std::int32_t>(0) : IndexOfText(band, 2, editor::BandText);
      if (!index) Fail(row.line, "'" + std::string(band) + "' is no channel band (KU or C)");
      third = *index;
      if (first < 0 || first > kMax16 || second < 0 || second > kMax16)
        return LeaveOut(file_.report, left_out::kAnalogOutOfRange);
    } else {
      first = Number(row, kVideoPid, 0);
      second = Number(row, kAudioPid, 0);
      third = Number(row, kPcrPid, 0);
      // Each PID must lie in 0..kMaxPid, or the channel is counted as left out.
      for (const std::int64_t pid : {first, second, third})
        if (pid < 0 || pid > kMaxPid) return LeaveOut(file_.report, left_out::kChannelsPidAbove8191);
    }
    // Both 0 would read as an empty slot and end the transponder's channel list.
    if (first == 0 && second == 0) return LeaveOut(file_.report, left_out::kEmptyChannels);
    ch.channel.videoPid = static_cast<std::int32_t>(first);
    ch.channel.audioPid = static_cast<std::int32_t>(second);
    ch.channel.pcrPid = static_cast<std::int32_t>(third);
    // Channel name cuts and replacements are counted straight into the file's report, one count
    // for each channel row.
    ch.channel.name = StoredName(row.Text(kChannelName), kChannelNameBytes, file_.report);
    tp.channels.push_back(std::move(ch));
  }

  void ReadRow(const Row& row) {
    const std::size_t satellite = SatelliteOf(row);
    const bool channel = std::any_of(std::begin(kChannelColumns), std::end(kChannelColumns),
                                     [&](Column c) { return row.Has(c); });
    // A row without Frequency only declares its satellite, which SatelliteOf has already added;
    // Symbol rate, a transponder number or channel fields on such a row make it an error.
    if (!row.Has(kFrequency)) {
      if (channel || row.Has(kSymbolRate) || row.Has(kTransponderNumber))
        Fail(row.line, "a transponder or channel without Frequency");
      return;
    }
    Transponder& tp = TransponderOf(row, satellite);
    if (channel) AddChannel(row, tp);
  }

  // The numbers' order; rows without numbers keep the file's order after the numbered ones.
  template <typename T>
  static void SortByNumber(std::vector<T>& items) {
    // stable_sort keeps the file order among equal numbers, including all the kNoNumber rows,
    // which sort last; the is_sorted check skips the sort when the numbers are already in order.
    auto byNumber = [](const T& a, const T& b) { return a.number < b.number; };
    if (!std::is_sorted(items.begin(), items.end(), byNumber))
      std::stable_sort(items.begin(), items.end(), byNumber);
  }

  void Finish() {
    // The indexes hold positions in vectors that the sorting below reorders, so they are cleared
    // first and are no longer valid afterwards.
    transponderIndex_.clear();
    satelliteIndex_.clear();
    SortByNumber(satellites_);
    std::vector<bool> hadTransponders;
    hadTransponders.reserve(satellites_.size());
    file_.satellites.reserve(satellites_.size());
    for (Satellite& s : satellites_) {
      SortByNumber(s.transponders);
      for (Transponder& t : s.transponders) {
        // Left-out transponders are skipped here, so none of them or their channels reach the
        // output.
        if (t.leftOut) continue;
        SortByNumber(t.channels);
        t.tp.channels.reserve(t.channels.size());
        for (Channel& c : t.channels) t.tp.channels.push_back(std::move(c.channel));
        s.sat.transponders.push_back(std::move(t.tp));
      }
      // For each satellite, in output order, this records whether any transponder row was read for
      // it, left out or not; an empty s.sat.transponders alone cannot tell a satellite given alone
      // from one whose transponders were all left out.
      hadTransponders.push_back(!s.transponders.empty());
      file_.satellites.push_back(std::move(s.sat));
    }
    satellites_.clear();
    DropSatellitesLeftEmpty(file_, hadTransponders);
  }

  // path_ is declared before records_, so it is already set when records_ is built from it; both
  // refer to the caller's string.
  const std::string& path_;
  SourceFile file_;
  RecordCounter records_{path_};
  std::vector<Satellite> satellites_;
  std::map<SatelliteKey, std::size_t> satelliteIndex_;
  std::map<TransponderKey, std::size_t> transponderIndex_;
};

}  // namespace

// A new CsvReader for each call, since the reader gathers state while it reads.
SourceFile ReadCsv(std::string_view content, const std::string& path) {
  return CsvReader(path).Read(content);
}

bool LooksLikeCsv(std::string_view content) {
  // An empty path is enough here, because the scanner uses the path only for errors and ReadHeader
  // catches them.
  return ReadHeader(WithoutBom(content), std::string()).has_value();
}

}  // namespace orvane::channelimport
