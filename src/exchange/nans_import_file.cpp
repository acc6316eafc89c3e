// The NANS result file: lines and fields, status words, and the text comparison of the master
// check.

#include <algorithm>

#include "core/width_kana.h"
#include "exchange/import_staging.h"
#include "exchange/nans_import.h"

namespace ryvale::exchange {

namespace {

constexpr size_t kMinFields = 27;

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string NansLineError::Message() const {
  return line == 0 ? why : std::to_string(line) + "行目: " + why;
}

bool SameText(std::string_view a, std::string_view b) {
  std::string x = widthkana::ToNarrow(a);
  std::string y = widthkana::ToNarrow(b);
  x.erase(std::remove(x.begin(), x.end(), ' '), x.end());
  y.erase(std::remove(y.begin(), y.end(), ' '), y.end());
  return x == y;
}

std::vector<NansLine> ParseNansLines(std::string_view bytes) {
  std::vector<std::string> lines;
  try {
    lines = ReadCp932Lines(bytes);
  } catch (const LineRefusal& e) {
    throw NansLineError{e.line, e.why};
  }
  std::vector<NansLine> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields = SplitFields(lines[i]);
    if (fields.size() < kMinFields) continue;
    out.push_back({i + 1, std::move(fields)});
  }
  return out;
}

void NansTrackStatus(const std::vector<std::string>& f, std::string_view dns_key, std::string& key,
                     std::string& remark) {
  key.clear();
  remark.clear();
  const std::string& f26 = f[26];
  if (f[21] == "2") {
    key = "4欠場";
  } else if (f26.find("DNS") != std::string::npos) {
    key = dns_key;
  } else if (f26.find("DNF") != std::string::npos) {
    key = "2途棄";
  } else if (const size_t dq = f26.find("DQ"); dq != std::string::npos) {
    key = "1失格";
    // The remark starts behind "DQ" and the one character after it.
    size_t at = dq + 2;
    if (at < f26.size()) {
      const unsigned char c = static_cast<unsigned char>(f26[at]);
      at += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    remark = at < f26.size() ? f26.substr(at) : std::string();
  } else if (f[25] != "0") {
    remark = f[25];
  } else if (!f26.empty()) {
    remark = f26;
  }
}

std::string NansFieldStatus(std::string_view field26) {
  if (field26.find("DNS") != std::string_view::npos) return "欠場";
  if (field26.find("DNF") != std::string_view::npos) return "途棄";
  if (field26.find("DQ") != std::string_view::npos) return "失格";
  if (field26.find("NM") != std::string_view::npos) return "記ﾅｼ";
  return {};
}

std::optional<int64_t> NansKeyNumber(std::string_view raw) {
  while (!raw.empty() && Blank(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && Blank(raw.back())) raw.remove_suffix(1);
  bool negative = false;
  if (!raw.empty() && raw.front() == '-') {
    negative = true;
    raw.remove_prefix(1);
  }
  if (raw.empty() || raw.size() > 9) return std::nullopt;
  int64_t v = 0;
  for (char c : raw) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

}  // namespace ryvale::exchange
