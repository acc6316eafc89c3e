#pragma once
// What the two imports share before anything reaches the competition: the one reader of
// Shift-JIS text lines, the plain comma split, the scratch database of staging tables (in
// memory, made from DDL here) that the federation import reads, and the compact in-memory rows
// the CSV import stages into.
//
// The readers take bytes or read a file line by line, so that anything may be fed to them and
// no file is held whole.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/database.h"
#include "core/error.h"

namespace ryvale::exchange {

// The longest line an import reads, in bytes. The widest layout, the federation's vertical-jump
// file, stages 91 fields of at most 255 bytes (23,295 bytes with their commas); a longer line can
// be no file of ours, and it is refused with its number before it is held whole in memory.
inline constexpr size_t kMaxLineBytes = 32 * 1024;

// A text the line reader refuses. `line` is the line (1-based), 0 when the whole text is refused;
// `why` stands as a sentence of its own. what() is "<n>行目" joined to the reason, or `why`.
class LineRefusal : public Error {
 public:
  LineRefusal(size_t line, std::string why, const std::string& text)
      : Error(errnum::kInvalidArgument, text), line(line), why(std::move(why)) {}
  size_t line;
  std::string why;
};

inline constexpr const char* kUtf8FileError =
    "UTF-8で保存されたファイルです。Shift-JISで保存したファイルを指定してください。";

// Reads CP932 text one line at a time, as UTF-8: CR LF, a lone CR and a lone LF each end a line;
// a final line end adds no empty line. A line that is not CP932, or is longer than
// kMaxLineBytes, refuses the whole text with a LineRefusal naming the line. A text that is
// UTF-8 (a byte order mark, or valid UTF-8 with a character of three bytes or more) is refused
// before its first line: much of it would decode as CP932 all the same, as mojibake. A file is
// read in blocks, never whole.
class Cp932LineReader {
 public:
  explicit Cp932LineReader(std::string_view bytes);
  // A file's lines; an Error for a file that cannot be opened or read.
  static std::unique_ptr<Cp932LineReader> Open(const std::filesystem::path& file);
  Cp932LineReader(const Cp932LineReader&) = delete;
  Cp932LineReader& operator=(const Cp932LineReader&) = delete;

  // The next line; false after the last.
  bool Next(std::string& line);
  // The number of the line Next gave last.
  size_t LineNumber() const { return line_no_; }

 private:
  // More bytes into the window; false at the end of the input.
  bool Fill();
  // Refuses a text that is UTF-8; a file is read once through for it, in blocks.
  void RefuseUtf8();
  bool sniffed_ = false;
  std::string_view window_;  // the unread bytes at hand
  std::unique_ptr<std::ifstream> file_;
  std::filesystem::path path_;
  std::string block_;
  std::string pending_;   // the start of a line that runs past the window
  bool skip_lf_ = false;  // the last line ended with a CR: a LF that follows belongs to it
  size_t line_no_ = 0;
};

// Every line of the bytes at once (Cp932LineReader's rules).
std::vector<std::string> ReadCp932Lines(std::string_view bytes);
// The whole file as bytes; an Error for a file that cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

// True when the text holds a control character (a byte below 0x20, or 0x7F): no field of an
// import may hold one, since it would flow on into the device files and documents.
bool HasControlCharacter(std::string_view text);
inline constexpr const char* kControlCharacterError = " 制御文字を含む値があります";

// True for a line of nothing but separators and blanks, as a spreadsheet saves an empty row: no
// line of a file, read as one it would continue the line before it.
bool NothingButSeparators(std::string_view line);

// Every separator separates: n separators give n + 1 parts.
std::vector<std::string> SplitAt(std::string_view text, char separator);
// Every "," separates; quotes are plain characters.
std::vector<std::string> SplitFields(std::string_view line);

// A staging column: text (trimmed, empty as Null, cut to `bytes` CP932 bytes) or a whole number
// of 16 or 32 bits (its digits, cut to 4 or 6 characters; no digits as Null).
struct StagingColumn {
  enum class Type { kText, kInt16, kInt32 };
  std::string name;
  Type type = Type::kText;
  int bytes = 255;
};

// Table names.
inline constexpr const char* kFileListTable = "一時_陸連データ一覧";
inline constexpr const char* kCsvEntryTable = "一時_CSVインポート1";
inline constexpr const char* kCsvResultTable = "一時_CSVインポート2";

// The columns that take fields, in file order ([ID] follows them).
const std::vector<StagingColumn>& StagingColumns(std::string_view table);

// The scratch database of one import run (or one opening of the federation dialog).
class StagingDb {
 public:
  StagingDb();
  Database& db() { return db_; }

  // Empties the table (its [ID] numbering starts again at 1).
  void Clear(std::string_view table);
  // Appends one row per line, its fields into the columns in order; a missing field is Null,
  // surplus fields are dropped.
  void StageLines(std::string_view table, const std::vector<std::string>& lines,
                  size_t first_line = 0);

  // Stages one line at a time into a table, with the [ID] it is given.
  class Stager {
   public:
    Stager(StagingDb& staging, std::string_view table);
    void Add(int64_t id, std::string_view line);

   private:
    const std::vector<StagingColumn>& cols_;
    Statement insert_;
  };

 private:
  Database db_;
};

// The staged lines of a CSV file held in memory, column by column as StagingDb::StageLines
// stores them (texts trimmed and cut, empty as Null; whole numbers by their digits), with the
// line number as [ID]. Compact, so that a large file costs a small multiple of its size: the
// texts of a line sit together in blocks, the division, event and round names are kept once each.
class StagedRows {
 public:
  explicit StagedRows(std::string_view table);
  StagedRows(const StagedRows&) = delete;
  StagedRows& operator=(const StagedRows&) = delete;

  void Add(int64_t id, std::string_view line);
  size_t size() const { return rows_.size(); }
  int64_t Id(size_t row) const { return rows_[row].id; }

  // A column's position in StagingColumns(table); an Error for a name it lacks.
  int Column(std::string_view name) const;
  // A text column's value; empty for Null.
  std::string_view Text(size_t row, int column) const;
  // A whole-number column's value.
  std::optional<int64_t> Int(size_t row, int column) const;
  // For the corrections of staged result rows: a name column, a whole-number column.
  void SetText(size_t row, int column, std::string_view value);
  void SetInt(size_t row, int column, std::optional<int64_t> value);

 private:
  static constexpr int kMaxNames = 3, kMaxInts = 2, kMaxTexts = 13;
  enum class Kind : uint8_t { kName, kInt, kText };
  struct Slot {
    Kind kind;
    uint8_t index;
  };
  struct Row {
    int64_t id;
    const char* texts;  // the row's texts, one after another
    uint32_t names[kMaxNames];
    int32_t ints[kMaxInts];
    uint16_t ends[kMaxTexts];  // where each text ends
  };
  uint32_t Intern(std::string_view name);
  const char* Keep(std::string_view texts);

  std::vector<StagingColumn> columns_;
  std::vector<Slot> slots_;
  int text_count_ = 0;
  std::deque<Row> rows_;
  std::deque<std::string> names_;  // 0 is Null
  std::unordered_map<std::string_view, uint32_t> name_ids_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t block_size_ = 2048;
  size_t block_used_ = 0;
  std::string scratch_;
};

}  // namespace ryvale::exchange
