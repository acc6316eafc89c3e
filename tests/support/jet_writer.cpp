#include "support/jet_writer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace ryvale::test {
namespace {

constexpr int kPage = 4096;
constexpr int kRowCountOffset = 12;  // data pages: row count, then the row offsets
constexpr int kColumnsStart = 63;    // table definition: first column block
constexpr int kColumnBlock = 25;
constexpr uint32_t kHeaderKey = 0x6b39dac7;
constexpr uint32_t kLongValuePage = 0x4c41564c;  // "LVAL" where a data page names its table

using Page = std::array<uint8_t, kPage>;

void Put16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v & 0xff);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xff);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xff);
}
void Append16(std::string& s, int v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}

// UTF-8 to UCS-2 little endian; characters outside the basic plane cannot be stored.
std::string Ucs2(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = 0;
    int extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xe0) == 0xc0) {
      cp = c & 0x1f;
      extra = 1;
    } else if ((c & 0xf0) == 0xe0) {
      cp = c & 0x0f;
      extra = 2;
    } else {
      throw std::invalid_argument("jet writer: a character outside UCS-2 in " + utf8);
    }
    if (i + extra >= utf8.size() && extra > 0)
      throw std::invalid_argument("jet writer: cut UTF-8 in " + utf8);
    for (int k = 1; k <= extra; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
    Append16(out, static_cast<int>(cp));
    i += 1 + extra;
  }
  return out;
}

// Jet 4's compressed form of UTF-16LE text, or nothing when a character cannot be held in it
// (a 00 byte always switches between one and two bytes a character).
std::optional<std::string> Compressed(const std::string& utf16) {
  std::string out = "\xFF\xFE";
  bool one_byte = true;
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(utf16[i]);
    const auto hi = static_cast<unsigned char>(utf16[i + 1]);
    const bool small = hi == 0 && lo != 0;
    if (!small && (lo == 0 || hi == 0)) return std::nullopt;
    if (small != one_byte) {
      out += '\0';
      one_byte = small;
    }
    out += static_cast<char>(lo);
    if (!small) out += static_cast<char>(hi);
  }
  return out;
}

bool IsFixed(JetType t) { return t != JetType::kText && t != JetType::kMemo; }

int FixedSize(JetType t) {
  switch (t) {
    case JetType::kBoolean:
      return 0;  // kept in the null mask
    case JetType::kByte:
      return 1;
    case JetType::kInteger:
      return 2;
    case JetType::kLong:
      return 4;
    case JetType::kDouble:
    case JetType::kDateTime:
      return 8;
    case JetType::kText:
    case JetType::kMemo:
      return 0;
  }
  return 0;
}

uint8_t TypeCode(JetType t) {
  switch (t) {
    case JetType::kBoolean:
      return 0x01;
    case JetType::kByte:
      return 0x02;
    case JetType::kInteger:
      return 0x03;
    case JetType::kLong:
      return 0x04;
    case JetType::kDouble:
      return 0x07;
    case JetType::kDateTime:
      return 0x08;
    case JetType::kText:
      return 0x0a;
    case JetType::kMemo:
      return 0x0c;
  }
  return 0;
}

// Days since 1899-12-30 plus the fraction of the day.
double JetDays(const JetDate& d) {
  // Days from the civil date (proleptic Gregorian), as in Howard Hinnant's days_from_civil.
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (d.month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + d.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days = static_cast<long>(era) * 146097 + doe - 719468;  // since 1970-01-01
  const long base = -25569;                                          // 1899-12-30
  const double fraction = (d.hour * 3600 + d.minute * 60 + d.second) / 86400.0;
  // Before 1899-12-30 the whole days count back while the time of day still counts forward.
  const long whole = days - base;
  return whole >= 0 ? static_cast<double>(whole) + fraction : static_cast<double>(whole) - fraction;
}

struct ColumnLayout {
  JetColumn column;
  int fixed_offset = 0;
  int var_index = 0;
};

std::vector<ColumnLayout> Layout(const std::vector<JetColumn>& columns) {
  std::vector<ColumnLayout> out;
  int fixed = 0, var = 0;
  for (const JetColumn& c : columns) {
    ColumnLayout l{c};
    if (IsFixed(c.type)) {
      l.fixed_offset = fixed;
      fixed += FixedSize(c.type);
    } else {
      l.var_index = var++;
    }
    out.push_back(l);
  }
  return out;
}

[[noreturn]] void Refuse(const std::string& table, const JetColumn& c, const char* why) {
  throw std::invalid_argument("jet writer: " + table + "." + c.name + ": " + why);
}

// Pages of rows of one owner, filled from the end of each page down.
class RowPages {
 public:
  RowPages(std::vector<Page>& pages, uint32_t owner) : pages_(pages), owner_(owner) {}

  // Returns page << 8 | row number.
  uint32_t Add(const std::string& row) {
    const int need = static_cast<int>(row.size());
    if (current_ < 0 || Low() - need < kRowCountOffset + 2 + 2 * (Count() + 1)) {
      if (need > kPage - kRowCountOffset - 4)
        throw std::invalid_argument("jet writer: row too long");
      NewPage();
    }
    Page& p = pages_[current_];
    const int count = Count();
    const int start = Low() - need;
    std::memcpy(p.data() + start, row.data(), row.size());
    Put16(p.data() + kRowCountOffset + 2 + 2 * count, start);
    Put16(p.data() + kRowCountOffset, count + 1);
    Put16(p.data() + 2, start - (kRowCountOffset + 2 + 2 * (count + 1)));
    return static_cast<uint32_t>(current_) << 8 | static_cast<uint32_t>(count);
  }
  // Starts the pages with one that already exists (the usage-map page).
  void Adopt(int page) {
    current_ = page;
    Init(pages_[page]);
    used_.push_back(page);
  }
  const std::vector<int>& Used() const { return used_; }

 private:
  void Init(Page& p) {
    p.fill(0);
    p[0] = 0x01;
    p[1] = 0x01;
    Put16(p.data() + 2, kPage - kRowCountOffset - 2);
    Put32(p.data() + 4, owner_);
  }
  void NewPage() {
    pages_.emplace_back();
    current_ = static_cast<int>(pages_.size()) - 1;
    Init(pages_[current_]);
    used_.push_back(current_);
  }
  int Count() const {
    return pages_[current_][kRowCountOffset] | pages_[current_][kRowCountOffset + 1] << 8;
  }
  int Low() const {
    const int count = Count();
    if (count == 0) return kPage;
    const uint8_t* p = pages_[current_].data() + kRowCountOffset + 2 + 2 * (count - 1);
    return p[0] | p[1] << 8;
  }

  std::vector<Page>& pages_;
  uint32_t owner_;
  int current_ = -1;
  std::vector<int> used_;
};

// A memo value as its row holds it: the length with its kind (in the row, on one long-value
// row, or a chain of them), where the long value lies, 4 bytes unused, then the text when it is
// in the row. A chain's rows each start with where the next lies (0 for the last).
std::string MemoField(const std::string& table, const JetColumn& c, const std::string& stored,
                      RowPages* long_values) {
  std::string out(12, '\0');
  auto* head = reinterpret_cast<uint8_t*>(out.data());
  const auto length = static_cast<uint32_t>(stored.size());
  if (c.memo_part_bytes <= 0) {
    Put32(head, length | 0x80000000u);
    return out + stored;
  }
  if (!long_values) Refuse(table, c, "no long-value pages");
  std::vector<std::string> parts;
  for (size_t at = 0; at < stored.size(); at += static_cast<size_t>(c.memo_part_bytes)) {
    parts.push_back(stored.substr(at, static_cast<size_t>(c.memo_part_bytes)));
  }
  if (parts.size() == 1) {
    Put32(head, length | 0x40000000u);
    Put32(head + 4, long_values->Add(parts[0]));
    return out;
  }
  uint32_t next = 0;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    std::string row(4, '\0');
    Put32(reinterpret_cast<uint8_t*>(row.data()), next);
    next = long_values->Add(row + *it);
  }
  Put32(head, length);
  Put32(head + 4, next);
  return out;
}

// One row: column count, fixed data, variable data, end of data, the variable offsets last to
// first, their count, and the null mask (a set bit is a value; a Boolean's bit is its value).
std::string PackRow(const std::string& table, const std::vector<ColumnLayout>& layout,
                    const std::vector<JetValue>& row, RowPages* long_values = nullptr) {
  if (row.size() != layout.size()) throw std::invalid_argument("jet writer: row width in " + table);
  const int n = static_cast<int>(layout.size());
  std::string out;
  Append16(out, n);
  std::vector<uint8_t> mask((n + 7) / 8, 0);
  auto set_bit = [&](int i) { mask[i / 8] |= static_cast<uint8_t>(1 << (i % 8)); };
  int var_count = 0;
  for (int i = 0; i < n; ++i) {
    const JetColumn& c = layout[i].column;
    const JetValue& v = row[i];
    if (!IsFixed(c.type)) {
      ++var_count;
      continue;
    }
    std::string bytes(FixedSize(c.type), '\0');
    if (!std::holds_alternative<std::monostate>(v)) {
      switch (c.type) {
        case JetType::kBoolean:
          if (!std::holds_alternative<bool>(v)) Refuse(table, c, "not a Boolean");
          if (std::get<bool>(v)) set_bit(i);
          break;
        case JetType::kByte:
        case JetType::kInteger:
        case JetType::kLong: {
          if (!std::holds_alternative<int64_t>(v)) Refuse(table, c, "not an integer");
          const int64_t x = std::get<int64_t>(v);
          const int size = FixedSize(c.type);
          const int64_t lo = size == 1 ? 0 : size == 2 ? -32768 : INT32_MIN;
          const int64_t hi = size == 1 ? 255 : size == 2 ? 32767 : INT32_MAX;
          if (x < lo || x > hi) Refuse(table, c, "integer out of range");
          for (int k = 0; k < size; ++k) bytes[k] = static_cast<char>((x >> (8 * k)) & 0xff);
          set_bit(i);
          break;
        }
        case JetType::kDouble:
        case JetType::kDateTime: {
          double x = 0;
          if (c.type == JetType::kDouble) {
            if (!std::holds_alternative<double>(v)) Refuse(table, c, "not a double");
            x = std::get<double>(v);
          } else {
            if (!std::holds_alternative<JetDate>(v)) Refuse(table, c, "not a date");
            x = JetDays(std::get<JetDate>(v));
          }
          std::memcpy(bytes.data(), &x, 8);
          set_bit(i);
          break;
        }
        case JetType::kText:
        case JetType::kMemo:
          break;
      }
    }
    out += bytes;
  }
  std::vector<int> offsets;
  for (int i = 0; i < n; ++i) {
    const JetColumn& c = layout[i].column;
    if (IsFixed(c.type)) continue;
    offsets.push_back(static_cast<int>(out.size()));
    const JetValue& v = row[i];
    if (std::holds_alternative<std::monostate>(v)) continue;
    if (!std::holds_alternative<std::string>(v)) Refuse(table, c, "not text");
    const std::string text = Ucs2(std::get<std::string>(v));
    if (c.type == JetType::kText && static_cast<int>(text.size()) > 2 * c.text_chars)
      Refuse(table, c, "text too long");
    const std::optional<std::string> compressed = c.compressed ? Compressed(text) : std::nullopt;
    const std::string stored = compressed.value_or(text);
    if (c.type == JetType::kMemo) {
      out += MemoField(table, c, stored, long_values);
    } else {
      out += stored;
    }
    set_bit(i);
  }
  if (var_count > 0) {
    Append16(out, static_cast<int>(out.size()));  // end of data
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) Append16(out, *it);
    Append16(out, var_count);
  }
  out.append(reinterpret_cast<const char*>(mask.data()), mask.size());
  return out;
}

// A type-0 usage map: the first page, then one bit per page from it.
std::string UsageMap(const std::vector<int>& pages) {
  std::string map(5, '\0');
  if (pages.empty()) return map + '\0';
  const int first = pages.front();
  Put32(reinterpret_cast<uint8_t*>(map.data()) + 1, static_cast<uint32_t>(first));
  std::string bits((pages.back() - first) / 8 + 1, '\0');
  for (int p : pages) bits[(p - first) / 8] |= static_cast<char>(1 << ((p - first) % 8));
  return map + bits;
}

void WriteDefinition(Page& page, const std::string& table, const std::vector<ColumnLayout>& layout,
                     uint32_t rows, bool system, uint32_t usage_map, uint32_t free_map) {
  page.fill(0);
  page[0] = 0x02;
  page[1] = 0x01;
  uint8_t* p = page.data();
  int vars = 0;
  for (const ColumnLayout& l : layout) vars += IsFixed(l.column.type) ? 0 : 1;
  const int n = static_cast<int>(layout.size());
  Put32(p + 16, rows);
  p[40] = system ? 0x53 : 0x4e;
  Put16(p + 41, n);
  Put16(p + 43, vars);
  Put16(p + 45, n);
  Put32(p + 55, usage_map);
  Put32(p + 59, free_map);
  int pos = kColumnsStart;
  for (int i = 0; i < n; ++i) {
    const ColumnLayout& l = layout[i];
    uint8_t* c = p + pos;
    c[0] = TypeCode(l.column.type);
    Put16(c + 5, i);
    Put16(c + 7, IsFixed(l.column.type) ? 0 : l.var_index);
    Put16(c + 9, i);
    if (l.column.type == JetType::kText) Put16(c + 11, 0x0409);
    c[15] = IsFixed(l.column.type) ? 0x03 : 0x02;
    Put16(c + 21, IsFixed(l.column.type) ? l.fixed_offset : 0);
    const int size = l.column.type == JetType::kText      ? 2 * l.column.text_chars
                     : l.column.type == JetType::kBoolean ? 1
                                                          : FixedSize(l.column.type);
    Put16(c + 23, size);
    pos += kColumnBlock;
  }
  for (const ColumnLayout& l : layout) {
    const std::string name = Ucs2(l.column.name);
    if (pos + 2 + static_cast<int>(name.size()) + 2 > kPage)
      throw std::invalid_argument("jet writer: the definition of " + table + " needs two pages");
    Put16(p + pos, static_cast<int>(name.size()));
    std::memcpy(p + pos + 2, name.data(), name.size());
    pos += 2 + static_cast<int>(name.size());
  }
  Put16(p + pos, 0xffff);
  pos += 2;
  Put32(p + 8, static_cast<uint32_t>(pos - 8));
  Put16(p + 2, kPage - pos - 8);
}

// The RC4 key stream that hides part of the first page.
std::array<uint8_t, 128> HeaderKeyStream() {
  std::array<uint8_t, 256> s{};
  for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
  uint8_t key[4];
  Put32(key, kHeaderKey);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % 4]) & 0xff;
    std::swap(s[i], s[j]);
  }
  std::array<uint8_t, 128> out{};
  for (int n = 0, i = 0, j = 0; n < 128; ++n) {
    i = (i + 1) & 0xff;
    j = (j + s[i]) & 0xff;
    std::swap(s[i], s[j]);
    out[n] = s[(s[i] + s[j]) & 0xff];
  }
  return out;
}

}  // namespace

std::string JetFileBytes(const std::vector<JetTable>& tables, std::vector<JetTablePages>* where) {
  std::vector<Page> pages(3);  // 0 the file header, 1 usage maps, 2 the catalog's definition
  Page& header = pages[0];
  header.fill(0);
  header[1] = 0x01;
  std::memcpy(header.data() + 4, "Standard Jet DB", 15);
  header[0x14] = 0x01;  // Jet 4
  const std::array<uint8_t, 128> stream = HeaderKeyStream();
  for (int i = 0; i < 128; ++i) header[0x18 + i] ^= stream[i];

  struct Placed {
    std::string name;
    std::vector<ColumnLayout> layout;
    int definition = 0;
    uint32_t rows = 0;
    std::vector<int> data_pages;
    bool system = false;
    std::vector<int> long_value_pages;
  };
  std::vector<Placed> placed;
  for (const JetTable& t : tables) {
    Placed p{t.name, Layout(t.columns), 0, 0, {}, false, {}};
    pages.emplace_back();
    p.definition = static_cast<int>(pages.size()) - 1;
    RowPages data(pages, static_cast<uint32_t>(p.definition));
    RowPages long_values(pages, kLongValuePage);
    for (const auto& row : t.rows) data.Add(PackRow(t.name, p.layout, row, &long_values));
    p.rows = static_cast<uint32_t>(t.rows.size());
    p.data_pages = data.Used();
    p.long_value_pages = long_values.Used();
    placed.push_back(std::move(p));
  }

  // The catalog, which libmdb reads from page 2; it finds nothing without an LvProp column.
  const std::vector<JetColumn> catalog_columns = {
      {"Id", JetType::kLong},      {"ParentId", JetType::kLong}, {"Name", JetType::kText, 128},
      {"Type", JetType::kInteger}, {"Flags", JetType::kLong},    {"LvProp", JetType::kText}};
  Placed catalog{"MSysObjects", Layout(catalog_columns), 2, 0, {}, true, {}};
  catalog.layout.back().column.type = JetType::kText;  // packed as a variable column
  {
    RowPages data(pages, 2);
    for (const Placed& p : placed) {
      data.Add(PackRow("MSysObjects", catalog.layout,
                       {int64_t{p.definition}, int64_t{0x0F000001}, p.name, int64_t{1}, int64_t{0},
                        std::monostate{}}));
    }
    catalog.rows = static_cast<uint32_t>(placed.size());
    catalog.data_pages = data.Used();
  }

  RowPages maps(pages, 0);
  maps.Adopt(1);
  auto define = [&](const Placed& p) {
    const uint32_t usage = maps.Add(UsageMap(p.data_pages));
    const uint32_t free = maps.Add(UsageMap({}));
    WriteDefinition(pages[p.definition], p.name, p.layout, p.rows, p.system, usage, free);
  };
  define(catalog);
  for (const Placed& p : placed) define(p);
  if (where) {
    where->clear();
    for (const Placed& p : placed) {
      where->push_back({p.definition, p.data_pages, p.long_value_pages});
    }
  }
  // The catalog's LvProp is OLE in files Access writes.
  pages[2][kColumnsStart + 5 * kColumnBlock] = 0x0b;
  pages[2][kColumnsStart + 5 * kColumnBlock + 23] = 0;

  std::string bytes;
  bytes.reserve(pages.size() * kPage);
  for (const Page& p : pages) bytes.append(reinterpret_cast<const char*>(p.data()), kPage);
  return bytes;
}

void ReplaceUtf16(std::string& file, const std::string& stand_in, const std::string& utf16le) {
  const std::string from = Ucs2(stand_in);
  if (from.size() != utf16le.size()) throw std::invalid_argument("jet writer: another length");
  size_t found = 0;
  for (size_t at = file.find(from); at != std::string::npos; at = file.find(from, at + 1)) {
    file.replace(at, from.size(), utf16le);
    ++found;
  }
  if (found == 0) throw std::invalid_argument("jet writer: no " + stand_in + " in the file");
}

JetRowSpan RowSpan(const std::string& file, int page, int row) {
  const size_t at = static_cast<size_t>(page) * kPage;
  auto offset = [&](int r) {
    const auto* p =
        reinterpret_cast<const uint8_t*>(file.data()) + at + kRowCountOffset + 2 + 2 * r;
    return static_cast<size_t>((p[0] | p[1] << 8) & 0x1FFF);
  };
  return {at + offset(row), at + (row == 0 ? kPage : offset(row - 1)) - 1};
}

void DamageRow(std::string& file, int page, int row, RowDamage damage) {
  const JetRowSpan span = RowSpan(file, page, row);
  auto* p = reinterpret_cast<uint8_t*>(file.data());
  const int columns = p[span.start] | p[span.start + 1] << 8;
  // At the row's end: the null mask, the count of variable columns, then their offsets.
  const size_t first_offset = span.last - static_cast<size_t>((columns + 7) / 8) - 3;
  const size_t second_offset = first_offset - 2;
  switch (damage) {
    case RowDamage::kColumnCount0xFF:
      Put16(p + span.start, 0xFF);
      break;
    case RowDamage::kOneColumnMore:
      Put16(p + span.start, columns + 1);
      break;
    case RowDamage::kFirstTextPastTheEnd:
      Put16(p + first_offset, static_cast<int>(span.last - span.start) + 40);
      break;
    case RowDamage::kTextsOutOfOrder: {
      const int first = p[first_offset] | p[first_offset + 1] << 8;
      const int second = p[second_offset] | p[second_offset + 1] << 8;
      if (first == second) throw std::invalid_argument("jet writer: the two offsets are one");
      Put16(p + first_offset, second);
      Put16(p + second_offset, first);
      break;
    }
  }
}

void WriteJetFile(const std::filesystem::path& path, const std::vector<JetTable>& tables) {
  const std::string bytes = JetFileBytes(tables);
  if (std::filesystem::exists(path))
    throw std::runtime_error("jet writer: exists: " + path.string());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("jet writer: cannot write " + path.string());
}

}  // namespace ryvale::test
