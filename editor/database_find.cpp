/*
 * Parses a find query into a Query and then walks the listed satellites, transponders and channels
 * once, collecting FindMatch entries in list order. NextMatch searches that ordered list for F3.
 * The tolerance test behind SameTransponder also drives NearestTransponder and
 * DuplicateTransponderRows, and together with MatchingChannel these are the identity rules that
 * the comparison and the import reuse.
 */
#include "editor/database_find.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "editor/editor_core.h"

namespace orvane::editor {

namespace {

// At most 999,999,999, which is below the int32 limit of 2,147,483,647.
constexpr std::size_t kMaxNumberDigits = 9;  // stays inside int32 whatever the digits
// Positions are tenths of a degree East, so they run from 0 to 3599.
constexpr std::uint32_t kFullCircleTenths = 3600;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Latin-1 case folding: A-Z and the accented capitals (0xC0-0xDE but the multiplication sign 0xD7).
char Fold(char c) {
  // The cast keeps bytes of 0x80 and above positive where char is signed. Adding 0x20 maps 0xC0 to
  // 0xE0, and 0xD7 is skipped because 0xF7 is the division sign, not a letter.
  const auto u = static_cast<unsigned char>(c);
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return static_cast<char>(u + 0x20);
  return c;
}

void FoldInto(std::string_view text, std::string& out) {
  out.assign(text);
  std::transform(out.begin(), out.end(), out.begin(), Fold);
}

// H gives 0 and V gives 1, the values compared with a transponder's polarity.
std::optional<int> PolarityLetter(char c) {
  switch (Fold(c)) {
    case 'h':
      return 0;
    case 'v':
      return 1;
    default:
      return std::nullopt;
  }
}

// Leading digits of `s` from `at` as a number (at most kMaxNumberDigits of them); `at` moves past them.
std::optional<std::int64_t> Digits(std::string_view s, std::size_t& at) {
  const std::size_t from = at;
  std::int64_t n = 0;
  while (at < s.size() && IsDigit(s[at])) n = n * 10 + (s[at++] - '0');
  // No digits, or more than nine, give no number, but `at` has still moved past all of them. For
  // "1234567890", whole is empty and the query is searched as a name only.
  if (at == from || at - from > kMaxNumberDigits) return std::nullopt;
  return n;
}

void SkipBlanks(std::string_view s, std::size_t& at) {
  while (at < s.size() && IsBlank(s[at])) ++at;
}

struct Query {
  std::string folded;                           // names contain this (empty: no name search)
  std::optional<int> polarity;                  // transponders of this polarity ...
  std::optional<std::int64_t> frequency;        // ... and, with a polarity, this frequency within 2 MHz
  std::optional<std::int64_t> number;           // a whole number: degrees, frequency, symbol rate, PID
  std::optional<std::uint32_t> positionTenths;  // an exact position East
};

Query Parse(std::string_view text) {
  Query q;
  // Blanks and tabs are trimmed from both ends before anything is read.
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  const std::string_view s = text.substr(b, e - b);
  if (s.empty()) return q;

  // A lone "h" or "v" searches polarity only, not names containing that letter.
  if (s.size() == 1 && PolarityLetter(s[0])) {
    q.polarity = PolarityLetter(s[0]);
    return q;
  }
  std::size_t at = 0;
  const std::optional<std::int64_t> whole = Digits(s, at);
  if (whole) {
    std::size_t rest = at;
    SkipBlanks(s, rest);
    // Exactly one character must follow the blanks. For "11881 V", at = 5, rest = 6 and the size
    // is 7, so this is a frequency search with no name search.
    if (rest + 1 == s.size() && PolarityLetter(s[rest])) {
      q.polarity = PolarityLetter(s[rest]);
      q.frequency = whole;
      return q;
    }
  }

  // From here on, names are searched too, and a number or a position is only an additional match.
  FoldInto(s, q.folded);
  if (!whole) return q;
  // All digits, such as "19", makes it a plain number.
  if (at == s.size()) {
    q.number = whole;
    return q;
  }
  // A position: degrees, optionally one decimal, optionally blanks and E or W; a point or a letter is needed.
  std::int64_t tenths = *whole * 10;
  bool marked = false;
  if (s[at] == '.') {
    // A point must be followed by a digit, so "19." is a name search only.
    if (at + 2 > s.size() || !IsDigit(s[at + 1])) return q;
    tenths += s[at + 1] - '0';
    at += 2;
    marked = true;
  }
  SkipBlanks(s, at);
  bool west = false;
  if (at < s.size()) {
    const char letter = Fold(s[at]);
    if (letter != 'e' && letter != 'w') return q;
    west = letter == 'w';
    ++at;
    marked = true;
  }
  // Values up to 3600 pass, and "360E" wraps to 0. "360.1" gives 3601 and is refused.
  if (at != s.size() || !marked || tenths > kFullCircleTenths) return q;
  const auto t = static_cast<std::uint32_t>(tenths);
  // West is turned into East: "0.8 W" gives (3600 - 8) % 3600 = 3592, and "30W" gives 3300.
  q.positionTenths = west ? (kFullCircleTenths - t) % kFullCircleTenths : t % kFullCircleTenths;
  return q;
}

bool WithinTolerance(std::int64_t a, std::int64_t b) {
  // The test is an absolute difference of at most 2 MHz: 11000 and 11002 are one transponder,
  // 11000 and 11003 are not.
  return (a > b ? a - b : b - a) <= kSameTransponderMHz;
}

}  // namespace

bool SameTransponder(const DATABASETRANSPONDERINFO& a, const DATABASETRANSPONDERINFO& b) {
  return SameTransponder(a, b.frequency, b.polarity);
}

bool SameTransponder(const DATABASETRANSPONDERINFO& a, std::int32_t frequency, std::int32_t polarity) {
  return a.polarity == polarity && WithinTolerance(a.frequency, frequency);
}

int NearestTransponder(const DATABASESATELLITEINFO& satellite, int rows, std::int32_t frequency,
                       std::int32_t polarity, const SkipRow& skip) {
  // Clamping keeps the loop inside the slot array whatever count the caller passes.
  rows = std::clamp(rows, 0, kTransponderSlots);
  int best = -1;
  std::int64_t bestDistance = 0;
  for (int r = 0; r < rows; ++r) {
    const auto& tp = satellite.transponders[static_cast<std::size_t>(r)];
    if (!SameTransponder(tp, frequency, polarity) || (skip && skip(r))) continue;
    const std::int64_t d = std::llabs(static_cast<std::int64_t>(tp.frequency) - frequency);
    // The strict < keeps the earlier of equally near rows. Looking for 11002, rows at 11000 and
    // 11004 are both 2 away, so the first wins.
    if (best < 0 || d < bestDistance) {
      best = r;
      bestDistance = d;
    }
  }
  return best;
}

int MatchingChannel(const DATABASETRANSPONDERINFO& tp, int rows, ChannelRule rule, std::int32_t videoPid,
                    std::int32_t audioPid, std::string_view name, const SkipRow& skip) {
  // On analog transponders the fields are not PIDs, so the PID rule cannot match there.
  if (rule == ChannelRule::SamePids && tp.analog()) return -1;
  rows = std::clamp(rows, 0, kChannelSlots);
  for (int r = 0; r < rows; ++r) {
    const auto& ch = tp.channels[static_cast<std::size_t>(r)];
    const bool same =
        rule == ChannelRule::SamePids ? ch.videoPid == videoPid && ch.audioPid == audioPid : ch.name == name;
    if (same && !(skip && skip(r))) return r;
  }
  return -1;
}

std::vector<FindMatch> FindInDatabase(const DATABASESATELLITETABLE& db, std::string_view query) {
  const Query q = Parse(query);
  std::vector<FindMatch> matches;
  // A single buffer is refolded for each name, so no string is allocated per name.
  std::string folded;  // reused for every name
  auto nameMatches = [&](const std::string& name) {
    if (q.folded.empty()) return false;
    FoldInto(name, folded);
    return folded.find(q.folded) != std::string::npos;
  };
  auto satelliteMatches = [&](const DATABASESATELLITEINFO& sat) {
    // A plain number matches whole degrees: 192 / 10 = 19, so "19" finds a satellite at 19.2.
    if (q.number && sat.eastPosition / 10 == *q.number) return true;
    if (q.positionTenths && sat.eastPosition == *q.positionTenths) return true;
    return nameMatches(sat.name);
  };
  auto transponderMatches = [&](const DATABASETRANSPONDERINFO& tp) {
    // A polarity query has no number part; its frequency, when given, is checked with the
    // tolerance.
    if (q.polarity)
      return tp.polarity == *q.polarity && (!q.frequency || WithinTolerance(tp.frequency, *q.frequency));
    return q.number && (WithinTolerance(tp.frequency, *q.number) || tp.symbolRate == *q.number);
  };
  auto channelMatches = [&](const DATABASECHANNELINFO& ch, bool analog) {
    // PIDs are compared only on digital transponders, for the reason MatchingChannel also follows.
    if (q.number && !analog &&
        (ch.videoPid == *q.number || ch.audioPid == *q.number || ch.pcrPid == *q.number))
      return true;
    return nameMatches(ch.name);
  };

  for (const int s : SatelliteRowSlots(db)) {
    const auto& sat = db.satellites[static_cast<std::size_t>(s)];
    // A satellite is pushed before its transponders and a transponder before its channels. With
    // slots ascending, the list is in the order <=> defines, which the binary search in NextMatch
    // relies on.
    if (satelliteMatches(sat)) matches.push_back({s, -1, -1});
    const int tps = TransponderRowCount(sat);
    for (int t = 0; t < tps; ++t) {
      const auto& tp = sat.transponders[static_cast<std::size_t>(t)];
      if (transponderMatches(tp)) matches.push_back({s, t, -1});
      const int chs = ChannelRowCount(tp);
      for (int c = 0; c < chs; ++c)
        if (channelMatches(tp.channels[static_cast<std::size_t>(c)], tp.analog()))
          matches.push_back({s, t, c});
    }
  }
  return matches;
}

int NextMatch(const std::vector<FindMatch>& matches, const FindMatch& from) {
  if (matches.empty()) return -1;
  // upper_bound finds the first match strictly after `from`, so `from` need not be in the list.
  // Given (3,-1,-1), (3,2,-1) and (5,-1,-1), a `from` of (3,0,-1) gives 1, and a `from` past the
  // last match wraps to 0.
  const auto next = std::upper_bound(matches.begin(), matches.end(), from);
  return next == matches.end() ? 0 : static_cast<int>(next - matches.begin());
}

std::vector<int> DuplicateTransponderRows(const DATABASESATELLITEINFO& satellite) {
  std::vector<int> duplicates;
  // Pointers into the const satellite stay valid while it is read. Checking only the kept rows
  // means a row 4 MHz above a kept row stays, even when a duplicate lies between them.
  std::vector<const DATABASETRANSPONDERINFO*> kept;
  const int n = TransponderRowCount(satellite);
  for (int r = 0; r < n; ++r) {
    const auto& tp = satellite.transponders[static_cast<std::size_t>(r)];
    const bool repeats =
        std::any_of(kept.begin(), kept.end(), [&](const auto* k) { return SameTransponder(*k, tp); });
    if (repeats)
      duplicates.push_back(r);
    else
      kept.push_back(&tp);
  }
  return duplicates;
}

}  // namespace orvane::editor
