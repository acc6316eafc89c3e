#include "core/text_export.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "core/cp932.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/prompter.h"

namespace ryvale::text_export {

namespace {

constexpr std::string_view kFullWidthComma = "，";
// The error number of a file access that failed for any other reason than the ones named.
constexpr int32_t kFileAccessError = 75;

// Whether the byte at value[i] starts a control character, and its length: C0 (TAB included) and
// DEL are one byte, C1 (U+0080..U+009F) is C2 80..C2 9F in UTF-8.
size_t ControlAt(std::string_view value, size_t i) {
  const auto c = static_cast<unsigned char>(value[i]);
  if (c < 0x20 || c == 0x7F) return 1;
  if (c == 0xC2 && i + 1 < value.size()) {
    const auto next = static_cast<unsigned char>(value[i + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

// Appends the value with a TAB as a space, every other control character dropped and `from`
// replaced by `to`; the value itself when it holds none of them (most do not), copied once,
// without a string of its own.
void AppendClean(std::string& out, std::string_view value, char from, std::string_view to) {
  bool plain = true;
  for (size_t i = 0; i < value.size() && plain; ++i) {
    plain = ControlAt(value, i) == 0 && (from == 0 || value[i] != from);
  }
  if (plain) {
    out += value;
    return;
  }
  for (size_t i = 0; i < value.size();) {
    if (const size_t n = ControlAt(value, i)) {
      if (value[i] == '\t') out += ' ';
      i += n;
    } else if (from != 0 && value[i] == from) {
      out += to;
      ++i;
    } else {
      out += value[i++];
    }
  }
}

// The value cleaned as AppendClean cleans it.
std::string Clean(std::string_view value, char from, std::string_view to) {
  std::string out;
  out.reserve(value.size());
  AppendClean(out, value, from, to);
  return out;
}

char Separator(Layout layout) {
  switch (layout) {
    case Layout::kComma:
      return ',';
    case Layout::kTab:
      return '\t';
    case Layout::kFixed:
      break;
  }
  return 0;
}

// The first value of the text holding a character CP932 cannot hold, with its line number.
std::string UnencodableMessage(const std::string& text, Layout layout) {
  const std::string bad = cp932::FirstUnencodable(text);
  int line_no = 1;
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = text.find("\r\n", pos);
    const std::string_view line(text.data() + pos,
                                (end == std::string::npos ? text.size() : end) - pos);
    if (line.find(bad) != std::string_view::npos) {
      std::string_view value = line;
      const char sep = Separator(layout);
      if (sep != 0) {
        size_t from = 0;
        while (from <= line.size()) {
          const size_t to = line.find(sep, from);
          const std::string_view v =
              line.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
          if (v.find(bad) != std::string_view::npos) {
            value = v;
            break;
          }
          if (to == std::string_view::npos) break;
          from = to + 1;
        }
      }
      return "Shift-JIS で書けない文字「" + bad + "」があるため、出力しませんでした。\n" +
             std::to_string(line_no) + "行目: " + std::string(value);
    }
    if (end == std::string::npos) break;
    pos = end + 2;
    ++line_no;
  }
  return "Shift-JIS で書けない文字「" + bad + "」があるため、出力しませんでした。";
}

bool RefusedTarget(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY;
}

}  // namespace

std::string CommaValue(std::string_view value) { return Clean(value, ',', kFullWidthComma); }

std::string TabValue(std::string_view value) { return Clean(value, 0, ""); }

std::string LineValue(std::string_view value) { return Clean(value, 0, ""); }

void AppendFieldValue(std::string& out, Layout layout, std::string_view value) {
  switch (layout) {
    case Layout::kComma:
      AppendClean(out, value, ',', kFullWidthComma);
      return;
    case Layout::kTab:
    case Layout::kFixed:
      break;
  }
  AppendClean(out, value, 0, "");
}

std::string FieldValue(Layout layout, std::string_view value) {
  switch (layout) {
    case Layout::kComma:
      return CommaValue(value);
    case Layout::kTab:
      return TabValue(value);
    case Layout::kFixed:
      break;
  }
  return LineValue(value);
}

void TextFile::Line(std::initializer_list<std::string_view> values) {
  const char sep = Separator(layout_);
  bool first = true;
  for (std::string_view v : values) {
    if (!first && sep != 0) text_ += sep;
    first = false;
    AppendFieldValue(text_, layout_, v);
  }
  text_ += "\r\n";
}

void TextFile::Line(const std::vector<std::string>& values) {
  const char sep = Separator(layout_);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i != 0 && sep != 0) text_ += sep;
    AppendFieldValue(text_, layout_, values[i]);
  }
  text_ += "\r\n";
}

WriteResult Write(const TextFile& file, const std::filesystem::path& target) {
  WriteResult r;
  const std::optional<std::string> bytes = cp932::TryEncode(file.text());
  if (!bytes) {
    r.status = WriteStatus::kUnencodable;
    r.message = UnencodableMessage(file.text(), file.layout());
    return r;
  }
  r.err = ReplaceFileWhole(target, *bytes);
  if (r.err != 0) {
    r.status = RefusedTarget(r.err) ? WriteStatus::kRefused : WriteStatus::kFailed;
    r.message = "ファイルに書き込めません: " + target.string() + " (" + std::strerror(r.err) + ")";
  }
  return r;
}

bool WriteAndTell(const TextFile& file, const std::filesystem::path& target,
                  const std::string& title) {
  bool written = false;
  TracedVoid("TextExport.Write", [&] {
    Step([&] {
      const WriteResult r = Write(file, target);
      switch (r.status) {
        case WriteStatus::kWritten:
          written = true;
          break;
        case WriteStatus::kUnencodable:
          MsgBox(r.message, MsgButtons::kOk, MsgIcon::kCritical, title);
          break;
        case WriteStatus::kRefused:
          // A folder or file that takes no file is told as what it is; a file held busy as one
          // in use.
          MsgBox(Mod0070::TargetFailureOf(r.err) == Mod0070::MachineFailure::kNone
                     ? std::string(kFileInUse)
                     : Mod0070::TargetFailureText(target, r.err),
                 MsgButtons::kOk, MsgIcon::kCritical, title);
          break;
        case WriteStatus::kFailed:
          // The handler's retry writes the whole file again.
          throw Error(kFileAccessError, r.message);
      }
    });
  });
  return written;
}

}  // namespace ryvale::text_export
