#pragma once
// The text files the program writes out of a competition for other people and systems: comma- or
// tab-separated lines, or lines of fixed-width fields, in CP932 with CR LF. A file is gathered
// whole in memory and then put in place of the target in one rename, so a failure or a kill
// leaves the file that was there before whole.
//
// Values are written as stored, with what would break the layout taken out: a TAB becomes a
// space and every other control character (C0, DEL and C1: CR and LF among them) is dropped, so
// that no value moves the columns after it or breaks its line, and what an export writes the
// import that reads it back takes (imports refuse a line holding a control character); a comma
// in a value of a comma-separated file becomes the full-width "，".

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ryvale::text_export {

// What a target the system holds busy is told with.
inline constexpr const char* kFileInUse =
    "指定したファイルは使用中の可能性があります。処理を中断しました。";

enum class Layout { kComma, kTab, kFixed };

// A value as a field of the layout.
std::string CommaValue(std::string_view value);
std::string TabValue(std::string_view value);
std::string LineValue(std::string_view value);
std::string FieldValue(Layout layout, std::string_view value);
// FieldValue appended to `out`, for writers that lay out their own lines.
void AppendFieldValue(std::string& out, Layout layout, std::string_view value);

class TextFile {
 public:
  explicit TextFile(Layout layout) : layout_(layout) {}

  Layout layout() const { return layout_; }

  // One line: the values cleaned for the layout, joined by its separator, then CR LF.
  void Line(std::initializer_list<std::string_view> values);
  void Line(const std::vector<std::string>& values);
  // Text the caller has cleaned and laid out, without a line end.
  void Append(std::string_view text) { text_ += text; }
  void EndLine() { text_ += "\r\n"; }

  const std::string& text() const { return text_; }
  void Reserve(size_t bytes) { text_.reserve(bytes); }
  // Back to empty, or to an earlier size, for a writer that starts a part over when the
  // operator retries.
  void Clear() { text_.clear(); }
  void Truncate(size_t bytes) {
    if (bytes < text_.size()) text_.resize(bytes);
  }

 private:
  Layout layout_;
  std::string text_;  // UTF-8
};

enum class WriteStatus {
  kWritten,
  kUnencodable,  // a character CP932 cannot hold; nothing written
  kRefused,      // the target (or its folder) cannot be created or replaced; nothing changed
  kFailed,       // any other failure of the write; nothing changed
};

struct WriteResult {
  WriteStatus status = WriteStatus::kWritten;
  int err = 0;          // errno of a refused or failed write
  std::string message;  // for the operator: the character and the value holding it, or why
};

// The text in CP932, in place of target whole.
WriteResult Write(const TextFile& file, const std::filesystem::path& target);

// Write, telling the operator what stopped it (critical): a folder or file that takes no file by
// Mod0070::TargetFailureText, a target held busy by kFileInUse, a character CP932 cannot hold by
// the character and the value holding it. Any other failure (a full disk among them) goes to the
// central handler, whose box says what the machine did (a retry writes again). True when the file
// was written.
bool WriteAndTell(const TextFile& file, const std::filesystem::path& target,
                  const std::string& title = "");

}  // namespace ryvale::text_export
