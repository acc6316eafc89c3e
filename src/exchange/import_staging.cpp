#include "exchange/import_staging.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "core/cp932.h"
#include "core/error.h"
#include "core/text_utils.h"
#include "core/utf8.h"
#include "exchange/federation_format.h"

namespace ryvale::exchange {
namespace {

using Type = StagingColumn::Type;

std::vector<StagingColumn> FederationTable(int kind) {
  std::vector<StagingColumn> cols;
  std::vector<std::string> names = FederationStagingColumns(kind);
  for (const std::string& n : names) {
    cols.push_back({n, FederationIntegerColumn(n) ? Type::kInt32 : Type::kText});
  }
  // The columns the later steps query for every kind stand after the fields, empty.
  for (const std::string& n : FederationCommonColumns()) {
    bool present = false;
    for (const std::string& have : names) present = present || have == n;
    if (!present) cols.push_back({n, FederationIntegerColumn(n) ? Type::kInt32 : Type::kText});
  }
  return cols;
}

const std::map<std::string, std::vector<StagingColumn>, std::less<>>& Tables() {
  static const auto* kTables = [] {
    auto* t = new std::map<std::string, std::vector<StagingColumn>, std::less<>>;
    for (int kind = 1; kind <= kFederationKinds; ++kind) {
      (*t)[FederationStagingTable(kind)] = FederationTable(kind);
    }
    // The field order of an entry line is the one our start-list export writes, so it reads back.
    (*t)[kCsvEntryTable] = {
        {"部門名"},     {"性別"},     {"種目"}, {"組", Type::kInt16}, {"レーン", Type::kInt16},
        {"性別コード"}, {"ナンバー"}, {"氏名"}, {"氏名かな"},         {"学年"},
        {"所属"},       {"所属かな"}, {"県名"}, {"集計部門"}};
    // 着順 stays text so that status words reach the status parser.
    (*t)[kCsvResultTable] = {{"部門名"},     {"種目名"},
                             {"ラウンド名"}, {"組", Type::kInt16},
                             {"着順"},       {"レーン", Type::kInt16},
                             {"ナンバー"},   {"競技者名"},
                             {"競技者カナ"}, {"学年"},
                             {"所属"},       {"所属カナ"},
                             {"都道府県"},   {"記録"},
                             {"風力"},       {"公認記録"},
                             {"公認風"},     {"備考"}};
    return t;
  }();
  return *kTables;
}

std::string Quoted(std::string_view name) { return "[" + std::string(name) + "]"; }

}  // namespace

namespace {

constexpr size_t kBlockBytes = 64 * 1024;

// `joined` follows "<n>行目" in the message the imports show; `why` stands alone.
[[noreturn]] void RefuseLine(size_t line_no, const std::string& joined, const std::string& why) {
  throw LineRefusal(line_no, why, std::to_string(line_no) + "行目" + joined);
}

// Checks a text for UTF-8 a block at a time, by the program's one UTF-8 rule: a byte order mark,
// or only well-formed sequences with at least one of three bytes. CP932 text with kanji is never
// well-formed UTF-8.
class Utf8Sniffer {
 public:
  void Feed(std::string_view bytes) {
    if (at_start_ && !bytes.empty()) {
      at_start_ = false;
      bom_ = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    }
    if (Settled()) return;
    std::string joined;
    if (!carry_.empty()) {
      joined = carry_ + std::string(bytes);
      bytes = joined;
    }
    carry_.clear();
    for (size_t i = 0; i < bytes.size();) {
      char32_t cp = 0;
      const size_t len = utf8::Sequence(bytes, i, cp);
      if (len == 0) {
        // A sequence cut by the end of the block is judged with the next one.
        if (bytes.size() - i < 4) {
          carry_ = std::string(bytes.substr(i));
        } else {
          valid_ = false;
        }
        return;
      }
      // Japanese text in UTF-8 takes three bytes a character; two-byte sequences are what pairs
      // of half-width kana in CP932 look like, so they alone do not make a file UTF-8.
      wide_ = wide_ || len > 2;
      i += len;
    }
  }
  // Once the whole text has been fed.
  bool Utf8() const { return bom_ || (valid_ && carry_.empty() && wide_); }
  bool Settled() const { return bom_ || !valid_; }

 private:
  bool at_start_ = true, bom_ = false, valid_ = true, wide_ = false;
  std::string carry_;  // the start of a sequence the block ended in
};

}  // namespace

Cp932LineReader::Cp932LineReader(std::string_view bytes) : window_(bytes) {}

std::unique_ptr<Cp932LineReader> Cp932LineReader::Open(const std::filesystem::path& file) {
  auto reader = std::make_unique<Cp932LineReader>(std::string_view());
  reader->file_ = std::make_unique<std::ifstream>(file, std::ios::binary);
  reader->path_ = file;
  if (!*reader->file_) {
    throw Error(errnum::kFileNotFound, "ファイルを開けません: " + file.string());
  }
  return reader;
}

bool Cp932LineReader::Fill() {
  if (!file_) return false;
  block_.resize(kBlockBytes);
  file_->read(block_.data(), static_cast<std::streamsize>(block_.size()));
  if (file_->bad()) throw Error(errnum::kFileNotFound, "ファイルを読めません: " + path_.string());
  block_.resize(static_cast<size_t>(file_->gcount()));
  window_ = block_;
  if (block_.empty()) file_.reset();
  return !window_.empty();
}

void Cp932LineReader::RefuseUtf8() {
  sniffed_ = true;
  Utf8Sniffer sniff;
  if (file_) {
    std::ifstream in(path_, std::ios::binary);
    std::string block(kBlockBytes, '\0');
    while (in && !sniff.Settled()) {
      in.read(block.data(), static_cast<std::streamsize>(block.size()));
      sniff.Feed(std::string_view(block.data(), static_cast<size_t>(in.gcount())));
    }
  } else {
    sniff.Feed(window_);
  }
  if (sniff.Utf8()) throw LineRefusal(0, kUtf8FileError, kUtf8FileError);
}

bool Cp932LineReader::Next(std::string& line) {
  if (!sniffed_) RefuseUtf8();
  // A lead byte of a double-byte character is never CR or LF, and a trail byte never is either,
  // so a plain byte scan finds the line ends.
  if (skip_lf_) {
    if (window_.empty()) Fill();
    if (!window_.empty() && window_[0] == '\n') window_.remove_prefix(1);
    skip_lf_ = false;
  }
  pending_.clear();
  bool any = false;
  std::string_view raw;
  for (;;) {
    if (window_.empty() && !Fill()) {
      if (!any) return false;
      raw = pending_;
      break;
    }
    any = true;
    const size_t end = window_.find_first_of("\r\n");
    const size_t take = end == std::string_view::npos ? window_.size() : end;
    if (pending_.size() + take > kMaxLineBytes) {
      const std::string limit = "1行は" + std::to_string(kMaxLineBytes) + "バイトまでです。";
      RefuseLine(line_no_ + 1, "が長すぎます。" + limit, "行が長すぎます。" + limit);
    }
    if (end == std::string_view::npos) {
      pending_.append(window_);
      window_ = {};
      continue;
    }
    if (pending_.empty()) {
      raw = window_.substr(0, end);
    } else {
      pending_.append(window_.substr(0, end));
      raw = pending_;
    }
    skip_lf_ = window_[end] == '\r';
    window_.remove_prefix(end + 1);
    break;
  }
  ++line_no_;
  try {
    line = cp932::Decode(raw);
  } catch (const EncodingError&) {
    RefuseLine(line_no_, "にShift-JISとして読めない文字があります。",
               "Shift-JISとして読めない文字があります。");
  }
  return true;
}

std::vector<std::string> ReadCp932Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  Cp932LineReader reader(bytes);
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw Error(errnum::kFileNotFound, "ファイルを開けません: " + path.string());
  }
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) throw Error(errnum::kFileNotFound, "ファイルを読めません: " + path.string());
  return out.str();
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

bool NothingButSeparators(std::string_view line) {
  return line.find_first_not_of(", ") == std::string_view::npos;
}

std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::vector<std::string> SplitFields(std::string_view line) { return SplitAt(line, ','); }

const std::vector<StagingColumn>& StagingColumns(std::string_view table) {
  const auto& t = Tables();
  auto it = t.find(table);
  if (it == t.end()) throw Error(errnum::kInvalidArgument, "staging table " + std::string(table));
  return it->second;
}

StagingDb::StagingDb() : db_(":memory:", Database::Mode::kCreate) {
  std::string ddl =
      "CREATE TABLE [一時_陸連データ一覧] ([ID] INTEGER PRIMARY KEY, [ファイル名] TEXT,"
      " [データ種類] TEXT, [競技会名] TEXT, [競技会コード] TEXT);\n";
  for (const auto& [table, cols] : Tables()) {
    ddl += "CREATE TABLE " + Quoted(table) + " (";
    for (const StagingColumn& c : cols) {
      ddl += Quoted(c.name) + (c.type == Type::kText ? " TEXT, " : " INTEGER, ");
    }
    ddl += "[ID] INTEGER PRIMARY KEY);\n";
  }
  db_.ExecScript(ddl);
}

void StagingDb::Clear(std::string_view table) {
  StagingColumns(table);  // only known tables
  db_.ExecScript("DELETE FROM " + Quoted(table));
}

namespace {

// A text field as staged: without leading and trailing blanks, cut to the column's bytes; empty
// for Null.
std::string_view StagedText(const StagingColumn& c, std::string_view field, std::string& cut) {
  const size_t b = field.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = field.find_last_not_of(' ');
  std::string_view v = field.substr(b, e - b + 1);
  if (v.size() <= static_cast<size_t>(c.bytes)) return v;
  cut = Mod0000::LeftAnsi(v, c.bytes);
  return cut;
}

// A whole-number field as staged: its digits cut to 4 or 6 characters.
std::optional<int64_t> StagedInt(const StagingColumn& c, std::string_view field) {
  const bool plain = !field.empty() && field.size() <= 6 &&
                     field.find_first_not_of("0123456789") == std::string_view::npos;
  std::string d = plain ? std::string(field) : Mod0000::DigitsOnly(field);
  if (d.empty()) return std::nullopt;
  d = d.substr(0, c.type == Type::kInt16 ? 4 : 6);
  if (d == "-") return std::nullopt;
  return std::stoll(d);
}

// Calls `put` (column index, field) for each column, with the line's fields in order; a missing
// field is empty, surplus fields are dropped.
template <class Put>
void EachField(std::string_view line, size_t columns, Put&& put) {
  size_t start = 0;
  for (size_t i = 0; i < columns; ++i) {
    std::string_view field;
    if (start <= line.size()) {
      const size_t end = line.find(',', start);
      field =
          line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      start = end == std::string_view::npos ? line.size() + 1 : end + 1;
    }
    put(i, field);
  }
}

}  // namespace

void StagingDb::StageLines(std::string_view table, const std::vector<std::string>& lines,
                           size_t first_line) {
  Transaction tx(db_);
  Stager stager(*this, table);
  for (size_t n = first_line; n < lines.size(); ++n) {
    stager.Add(static_cast<int64_t>(n - first_line + 1), lines[n]);
  }
  tx.Commit();
}

StagingDb::Stager::Stager(StagingDb& staging, std::string_view table)
    : cols_(StagingColumns(table)) {
  std::string sql = "INSERT INTO " + Quoted(table) + " (";
  std::string marks;
  for (size_t i = 0; i < cols_.size(); ++i) {
    sql += Quoted(cols_[i].name) + ", ";
    marks += "?, ";
  }
  sql += "[ID]) VALUES (" + marks + "?)";
  insert_ = staging.db().Prepare(sql);
}

void StagingDb::Stager::Add(int64_t id, std::string_view line) {
  insert_.Reset();
  std::string cut;
  EachField(line, cols_.size(), [&](size_t i, std::string_view field) {
    const int p = static_cast<int>(i) + 1;
    if (cols_[i].type == Type::kText) {
      const std::string_view v = StagedText(cols_[i], field, cut);
      if (v.empty()) {
        insert_.Bind(p, kNull);
      } else {
        insert_.Bind(p, std::string(v));
      }
    } else if (std::optional<int64_t> n = StagedInt(cols_[i], field)) {
      insert_.BindInt64(p, *n);
    } else {
      insert_.Bind(p, kNull);
    }
  });
  insert_.BindInt64(static_cast<int>(cols_.size()) + 1, id);
  insert_.Run();
}

// ---- staged rows in memory --------------------------------------------------------------------

namespace {

constexpr int32_t kNullInt = INT32_MIN;
constexpr size_t kTextBlockBytes = 1 << 20;

bool IsNameColumn(std::string_view name) {
  return name == "部門名" || name == "種目" || name == "種目名" || name == "ラウンド名";
}

}  // namespace

StagedRows::StagedRows(std::string_view table) : columns_(StagingColumns(table)) {
  int names = 0, ints = 0;
  for (const StagingColumn& c : columns_) {
    if (c.type != Type::kText) {
      slots_.push_back({Kind::kInt, static_cast<uint8_t>(ints++)});
    } else if (IsNameColumn(c.name)) {
      slots_.push_back({Kind::kName, static_cast<uint8_t>(names++)});
    } else {
      slots_.push_back({Kind::kText, static_cast<uint8_t>(text_count_++)});
    }
  }
  if (names > kMaxNames || ints > kMaxInts || text_count_ > kMaxTexts) {
    throw Error(errnum::kInvalidArgument, "staged rows of " + std::string(table));
  }
  names_.emplace_back();
  name_ids_.emplace(std::string_view(names_.back()), 0);
}

uint32_t StagedRows::Intern(std::string_view name) {
  auto it = name_ids_.find(name);
  if (it != name_ids_.end()) return it->second;
  names_.emplace_back(name);
  const auto id = static_cast<uint32_t>(names_.size() - 1);
  name_ids_.emplace(std::string_view(names_.back()), id);
  return id;
}

const char* StagedRows::Keep(std::string_view texts) {
  if (texts.empty()) return nullptr;
  if (blocks_.empty() || block_used_ + texts.size() > block_size_) {
    // Blocks grow from small to kTextBlockBytes: a small file takes little, a large one few.
    block_size_ = std::max(std::min(block_size_ * 2, kTextBlockBytes), texts.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size_));
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  std::memcpy(at, texts.data(), texts.size());
  block_used_ += texts.size();
  return at;
}

void StagedRows::Add(int64_t id, std::string_view line) {
  Row r{};
  r.id = id;
  scratch_.clear();
  std::string cut;
  EachField(line, columns_.size(), [&](size_t i, std::string_view field) {
    const Slot s = slots_[i];
    switch (s.kind) {
      case Kind::kInt: {
        const std::optional<int64_t> n = StagedInt(columns_[i], field);
        r.ints[s.index] = n ? static_cast<int32_t>(*n) : kNullInt;
        break;
      }
      case Kind::kName:
        r.names[s.index] = Intern(StagedText(columns_[i], field, cut));
        break;
      case Kind::kText:
        scratch_.append(StagedText(columns_[i], field, cut));
        r.ends[s.index] = static_cast<uint16_t>(scratch_.size());
        break;
    }
  });
  r.texts = Keep(scratch_);
  rows_.push_back(r);
}

int StagedRows::Column(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].name == name) return static_cast<int>(i);
  }
  throw Error(errnum::kInvalidArgument, "staged column " + std::string(name));
}

std::string_view StagedRows::Text(size_t row, int column) const {
  const Row& r = rows_[row];
  const Slot s = slots_[static_cast<size_t>(column)];
  if (s.kind == Kind::kName) return names_[r.names[s.index]];
  const uint16_t begin = s.index == 0 ? 0 : r.ends[s.index - 1];
  return std::string_view(r.texts + begin, r.ends[s.index] - begin);
}

std::optional<int64_t> StagedRows::Int(size_t row, int column) const {
  const int32_t v = rows_[row].ints[slots_[static_cast<size_t>(column)].index];
  if (v == kNullInt) return std::nullopt;
  return v;
}

void StagedRows::SetText(size_t row, int column, std::string_view value) {
  const Slot s = slots_[static_cast<size_t>(column)];
  if (s.kind != Kind::kName) throw Error(errnum::kInvalidArgument, "not a name column");
  rows_[row].names[s.index] = Intern(value);
}

void StagedRows::SetInt(size_t row, int column, std::optional<int64_t> value) {
  rows_[row].ints[slots_[static_cast<size_t>(column)].index] =
      value ? static_cast<int32_t>(*value) : kNullInt;
}

}  // namespace ryvale::exchange
