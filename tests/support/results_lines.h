#pragma once
// The program's results CSV read as a reader compares two of them: its lines, its fields, the
// lines that print a result, and what one file holds that the other does not.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/width_kana.h"

namespace ryvale::test {

// The CR LF lines of Shift-JIS bytes, as UTF-8.
inline std::vector<std::string> CrLfLines(const std::string& cp932_bytes) {
  const std::string text = cp932::Decode(cp932_bytes);
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  return lines;
}

inline std::vector<std::string> CommaFields(const std::string& line) {
  std::vector<std::string> f;
  size_t from = 0;
  for (size_t at = line.find(','); at != std::string::npos; at = line.find(',', from)) {
    f.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  f.push_back(line.substr(from));
  return f;
}

// The results CSV's lines that name somebody or hold a mark, remarks included, sorted. With
// `federation`, without what the federation files do not carry: the affiliation readings, a
// road race's runner positions (the events named in `road_races`), and a team's name in one
// width rather than the other.
inline std::vector<std::string> PrintedResults(const std::string& cp932_bytes, bool federation,
                                               const std::vector<std::string>& road_races = {}) {
  std::vector<std::string> out;
  for (const std::string& line : CrLfLines(cp932_bytes)) {
    std::vector<std::string> f = CommaFields(line);
    if (f.size() < 18) continue;
    if (f[6].empty() && f[7].empty() && f[13].find_first_not_of(' ') == std::string::npos) continue;
    if (federation) {
      f[11].clear();
      f[10] = widthkana::ToWide(f[10]);
      if (std::find(road_races.begin(), road_races.end(), f[1]) != road_races.end()) f[5].clear();
    }
    std::string kept;
    for (size_t i = 0; i < f.size(); ++i) kept += (i ? "," : "") + f[i];
    out.push_back(kept);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The lines of `a` missing from `b` ("- ") and those of `b` missing from `a` ("+ "), one a line;
// empty when they hold the same lines. At most `limit` lines.
inline std::string LinesMissing(const std::vector<std::string>& a,
                                const std::vector<std::string>& b, size_t limit = 1000) {
  std::multiset<std::string> left(a.begin(), a.end()), right(b.begin(), b.end());
  std::string out;
  size_t n = 0;
  for (const std::string& l : a) {
    if (auto it = right.find(l); it != right.end()) {
      right.erase(it);
    } else if (n++ < limit) {
      out += "- " + l + "\n";
    }
  }
  for (const std::string& l : b) {
    if (auto it = left.find(l); it != left.end()) {
      left.erase(it);
    } else if (n++ < limit) {
      out += "+ " + l + "\n";
    }
  }
  return out;
}

}  // namespace ryvale::test
