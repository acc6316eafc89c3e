#pragma once
// The lines of a results CSV or a federation file, each split into its fields, found by the values
// of their columns and rewritten: how the tests and the soak make a file of the meet's own.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/cp932.h"
#include "exchange/federation_format.h"
#include "exchange/import_fixture.h"
#include "exchange/import_staging.h"

namespace ryvale::test {

// The columns of a results CSV line, by the names the tests find lines by.
inline const std::vector<std::string> kResultsCsvColumns = {
    "部門名",   "種目名",   "ラウンド名", "組",       "着順",   "レーン",
    "ナンバー", "競技者名", "競技者カナ", "学年",     "所属",   "所属カナ",
    "都道府県", "記録",     "風力",       "公認記録", "公認風", "備考"};

// The lines of a CSV file, each split into its fields, found by the values of their columns and
// rewritten: a results CSV, or a federation file of the kind (its first line the header).
class FileLines {
 public:
  FileLines(std::vector<std::string> columns, const std::string& bytes, size_t header,
            const char* continues = "")
      : columns_(std::move(columns)), header_(header), continues_(continues) {
    for (std::string line : exchange::SplitAt(cp932::Decode(bytes), '\n')) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines_.push_back(exchange::SplitFields(line));
    }
  }
  using Values = std::vector<std::pair<const char*, std::string>>;
  // The fields of the one line holding these values; nullptr when none or two do.
  std::vector<std::string>* Find(const Values& values) {
    std::vector<std::string>* found = nullptr;
    for (std::vector<std::string>& f : lines_) {
      if (!Holds(f, values)) continue;
      if (found) return nullptr;
      found = &f;
    }
    return found;
  }
  std::vector<std::string>& Line(const Values& values) {
    std::vector<std::string>* found = Find(values);
    if (!found) throw std::out_of_range("not one line holds these values");
    return *found;
  }
  void Set(const Values& line, const char* column, const std::string& value) {
    Line(line).at(At(column)) = value;
  }
  void Set(std::vector<std::string>& line, const char* column, const std::string& value) const {
    line.at(At(column)) = value;
  }
  // The values of a column of two lines exchanged.
  void Exchange(const Values& a, const Values& b, const char* column) {
    std::swap(Line(a).at(At(column)), Line(b).at(At(column)));
  }
  // Only the header and the lines holding one of these sets of values are left, each with the
  // lines after it whose `continues` column is empty (a relay team's runners in a results CSV).
  void Cut(const std::vector<Values>& kept) {
    std::vector<std::vector<std::string>> left;
    bool keeping = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const std::vector<std::string>& f = lines_[i];
      const bool runner =
          i >= header_ && !continues_.empty() && f.at(At(continues_.c_str())).empty();
      if (!runner) {
        keeping = i < header_ || std::any_of(kept.begin(), kept.end(),
                                             [&](const Values& v) { return Holds(f, v); });
      }
      if (keeping) left.push_back(f);
    }
    lines_ = std::move(left);
  }
  // Each line's fields, the header's first; and a field of a line by its column.
  const std::vector<std::vector<std::string>>& Fields() const { return lines_; }
  const std::string& Get(const std::vector<std::string>& line, const char* column) const {
    return line.at(At(column));
  }
  std::string Bytes() const {
    std::string out;
    for (const std::vector<std::string>& f : lines_) out += Csv(f) + "\r\n";
    return cp932::Encode(out);
  }

 private:
  bool Holds(const std::vector<std::string>& f, const Values& values) const {
    return std::all_of(values.begin(), values.end(),
                       [&](const auto& v) { return f.at(At(v.first)) == v.second; });
  }
  size_t At(const char* column) const {
    const auto at = std::find(columns_.begin(), columns_.end(), column);
    if (at == columns_.end()) throw std::out_of_range(std::string("no column ") + column);
    return static_cast<size_t>(at - columns_.begin());
  }
  std::vector<std::string> columns_;
  size_t header_ = 0;
  std::string continues_;
  std::vector<std::vector<std::string>> lines_;
};

// A results CSV: a team's runner lines follow its line.
class ResultsCsvLines : public FileLines {
 public:
  explicit ResultsCsvLines(const std::string& bytes)
      : FileLines(kResultsCsvColumns, bytes, 0, "種目名") {}
};

// A federation file of the kind, its first line the header.
class FederationLines : public FileLines {
 public:
  FederationLines(int kind, const std::string& bytes)
      : FileLines(exchange::FederationStagingColumns(kind), bytes, 1) {}
};

}  // namespace ryvale::test
