// satellites.xml: <satellites> holds <sat name position> elements, each holding <transponder> elements with
// frequency (kHz), symbol_rate (symbols/s), polarization, fec_inner and system. Other elements, and other
// attributes (flags, modulation, is_id, pls_mode, pls_code, ...), are read over.
#include <string>

#include "channelimport/reader_support_internal.h"
#include "channelimport/source_readers_internal.h"
#include "channelimport/xml_scanner_internal.h"

namespace orvane::channelimport {

namespace {

// System codes of the system attribute; a transponder without the attribute counts as DVB-S.
constexpr std::int64_t kSystemDvbS = 0;
constexpr std::int64_t kSystemDvbS2 = 1;
constexpr std::int64_t kFullCircle = 3600;

// Reads the document in one pass over the scanner's tags: a <sat> start tag at depth 1 opens a
// satellite, <transponder> start tags at depth 2 join the last one, and an end tag at depth 1
// closes it. Elsewhere, transponder tags are read over.
class SatellitesXmlReader {
 public:
  SatellitesXmlReader(std::string_view content, const std::string& path)
      : scanner_(content, path), path_(path) {
    file_.path = path;
    file_.format = SourceFormat::SatellitesXml;
  }

  SourceFile Read() {
    XmlTag tag;
    bool inSat = false;
    while (scanner_.Next(tag)) {
      // Any start element at depth 0 other than <satellites> throws, a second root included.
      if (tag.depth == 0 && tag.kind == XmlTag::Kind::Start && tag.name != "satellites")
        throw SourceError(path_, tag.line,
                          "the root element is <" + std::string(tag.name) + ">, not <satellites>");
      if (tag.kind == XmlTag::Kind::End) {
        if (tag.depth == 1 && inSat) inSat = false;
        continue;
      }
      if (tag.depth == 1 && tag.name == "sat") {
        // Counted before anything is checked, so transponders later left out (DVB-S2, out of
        // range) also count toward the record limit.
        records_.Count(tag.line);
        StartSatellite(tag);
        inSat = true;
      } else if (tag.depth == 2 && inSat && tag.name == "transponder") {
        records_.Count(tag.line);
        AddTransponder(tag);
      }
    }
    DropSatellitesLeftEmpty(file_, hadTransponders_);
    return std::move(file_);
  }

 private:
  // The reference points into `tag` and holds only as long as the tag does.
  const std::string& Required(const XmlTag& tag, std::string_view attribute) {
    const std::string* value = tag.Find(attribute);
    if (value == nullptr)
      throw SourceError(path_, tag.line,
                        "<" + std::string(tag.name) + "> without the attribute " + std::string(attribute));
    return *value;
  }
  // A missing attribute gives `fallback`; one that is present but no whole number throws.
  std::int64_t Number(const XmlTag& tag, std::string_view attribute, std::int64_t fallback) {
    const std::string* value = tag.Find(attribute);
    return value == nullptr ? fallback : DecimalField(*value, path_, tag.line);
  }

  void StartSatellite(const XmlTag& tag) {
    SourceSatellite sat;
    sat.origin = {path_, tag.line};
    std::string_view name = Trim(Required(tag, "name"));
    // "19.2E Astra 1N/1P", "133.0W C-band Galaxy 33": the position and band words are no part of the name.
    std::optional<std::uint32_t> position;
    // Without a space, the first word is the whole name.
    auto firstWord = [&] { return name.substr(0, name.find(' ')); };
    // A name such as "19.2E Astra 1N/1P" gives its position from the first word and keeps "Astra
    // 1N/1P" as the name.
    if (const auto p = ParsePosition(firstWord())) {
      position = p;
      name = Trim(name.substr(firstWord().size()));
    }
    // Any number of leading band words, in any case, are stripped, with or without a position word
    // before them: "133.0W C-band Galaxy 33" keeps "Galaxy 33".
    for (;;) {
      const std::string_view word = firstWord();
      if (!EqualsNoCase(word, "C-band") && !EqualsNoCase(word, "Ku-band") && !EqualsNoCase(word, "Ka-band"))
        break;
      name = Trim(name.substr(word.size()));
    }
    sat.name = StoredName(name, kSatelliteNameBytes, file_.report);
    const std::string* attribute = tag.Find("position");
    // Called only to throw its error when neither the name nor the attribute gives a position.
    if (attribute == nullptr && !position) Required(tag, "position");
    if (attribute != nullptr) {
      // Tenths of a degree, west negative; the name's position is the nominal one (C-band and Ku-band entries
      // of one satellite differ here by a tenth or two).
      const std::int64_t tenths = DecimalField(*attribute, path_, tag.line);
      // Accepts -1800 to 3599 tenths; west values wrap round, so 30.0W (-300) becomes (-300 +
      // 3600) % 3600 = 3300. The attribute is still checked for range when the name's position
      // wins.
      if (tenths <= -kFullCircle / 2 - 1 || tenths >= kFullCircle)
        throw SourceError(path_, tag.line, "position " + *attribute + " is out of range");
      if (!position) position = static_cast<std::uint32_t>((tenths + kFullCircle) % kFullCircle);
    }
    sat.eastPosition = *position;
    file_.satellites.push_back(std::move(sat));
    // One flag per satellite, in step with file_.satellites, for DropSatellitesLeftEmpty.
    hadTransponders_.push_back(false);
  }

  void AddTransponder(const XmlTag& tag) {
    // Set before any check, so a satellite whose transponders are all left out is told apart from
    // one the file lists without any.
    hadTransponders_.back() = true;
    SatelliteTuning tuning;
    tuning.frequencyKhz = DecimalField(Required(tag, "frequency"), path_, tag.line);
    tuning.symbolsPerSecond = DecimalField(Required(tag, "symbol_rate"), path_, tag.line);
    const std::string& polarization = Required(tag, "polarization");
    // Parsed before the system check, so a polarization that is no number throws even on DVB-S2,
    // while an unknown code throws only for DVB-S.
    const std::int64_t polarity = DecimalField(polarization, path_, tag.line);
    tuning.fec = FecFromCode(Number(tag, "fec_inner", 0));
    const std::int64_t system = Number(tag, "system", kSystemDvbS);
    if (system != kSystemDvbS) {
      LeaveOut(file_.report,
               system == kSystemDvbS2 ? left_out::kDvbS2Transponders : left_out::kOtherSystemTransponders);
      return;
    }
    const auto index = PolarityFromCode(polarity);
    if (!index) throw SourceError(path_, tag.line, "unknown polarization " + polarization);
    tuning.polarity = *index;
    auto tp = ToDatabaseUnits(tuning, {path_, tag.line});
    if (!tp) {
      LeaveOut(file_.report, left_out::kTranspondersOutOfRange);
      return;
    }
    file_.satellites.back().transponders.push_back(std::move(*tp));
  }

  XmlScanner scanner_;
  // Refers to the caller's path, which must outlive the reader; records_ is declared after it and
  // so is initialised from it.
  const std::string& path_;
  SourceFile file_;
  RecordCounter records_{path_};
  std::vector<bool> hadTransponders_;
};

}  // namespace

SourceFile ReadSatellitesXml(std::string_view content, const std::string& path) {
  return SatellitesXmlReader(content, path).Read();
}

// Leading whitespace, processing instructions, comments and a document type are skipped. The root
// must then be "<satellites" followed by '>', '/' or whitespace, so "<satellitesList" is refused.
// Empty content, or text before the first '<', gives false.
bool LooksLikeSatellitesXml(std::string_view content) {
  // The first element, after the declaration, comments and a document type, is <satellites>.
  content = WithoutBom(content);
  std::size_t pos = 0;
  for (;;) {
    while (pos < content.size() &&
           (content[pos] == ' ' || content[pos] == '\t' || content[pos] == '\r' || content[pos] == '\n'))
      ++pos;
    if (pos >= content.size() || content[pos] != '<') return false;
    const std::string_view rest = content.substr(pos);
    std::string_view close;
    if (rest.starts_with("<?"))
      close = "?>";
    else if (rest.starts_with("<!--"))
      close = "-->";
    else if (rest.starts_with("<!DOCTYPE"))
      close = ">";
    if (close.empty()) {
      constexpr std::string_view kRoot = "<satellites";
      if (!rest.starts_with(kRoot)) return false;
      const char after = rest.size() > kRoot.size() ? rest[kRoot.size()] : '\0';
      return after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n';
    }
    // The search starts past the opening "<?" or "<!", and an unclosed construct gives false.
    const std::size_t end = content.find(close, pos + 2);
    if (end == std::string_view::npos) return false;
    pos = end + close.size();
  }
}

}  // namespace orvane::channelimport
