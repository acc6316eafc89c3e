#include "core/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "core/cp932.h"
#include "core/error.h"
#include "core/file_utils.h"

namespace ryvale {

clsIniIO SettingsFile;

namespace {

namespace fs = std::filesystem;

bool IsLeadByte(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Blanks are single bytes below every trail byte, so trimming byte-wise never cuts a character.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Names compare without ASCII case, but a trail byte that happens to be a letter ("ア" is 83 41,
// "ャ" 83 61) must compare exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    if (IsLeadByte(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
      ++i;
    }
  }
  return true;
}

// Position of a single-byte character, skipping double-byte characters whose trail byte may
// equal it ("]" is a possible trail byte).
size_t FindSingleByte(std::string_view s, char ch, size_t from = 0) {
  for (size_t i = from; i < s.size();) {
    if (IsLeadByte(s[i]) && i + 1 < s.size()) {
      i += 2;
      continue;
    }
    if (s[i] == ch) return i;
    ++i;
  }
  return std::string_view::npos;
}

// The longest prefix of at most max bytes that ends on a character boundary.
std::string_view CutBytes(std::string_view s, size_t max) {
  size_t end = 0;
  while (end < s.size()) {
    size_t width = (IsLeadByte(s[end]) && end + 1 < s.size()) ? 2 : 1;
    if (end + width > max) break;
    end += width;
  }
  return s.substr(0, end);
}

struct ProfileLine {
  enum class Kind { kOther, kSection, kKey };
  Kind kind = Kind::kOther;
  std::string_view name;
  std::string_view value;
};

ProfileLine ParseLine(std::string_view line) {
  ProfileLine p;
  std::string_view t = Trim(line);
  if (!t.empty() && t.front() == '[') {
    size_t close = FindSingleByte(t, ']', 1);
    p.kind = ProfileLine::Kind::kSection;
    p.name =
        Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return p;
  }
  size_t eq = t.find('=');  // '=' (3D) is never a trail byte
  if (eq == std::string_view::npos) return p;
  p.kind = ProfileLine::Kind::kKey;
  p.name = Trim(t.substr(0, eq));
  p.value = Trim(t.substr(eq + 1));
  return p;
}

// Lines without their ends; LF and CR LF both end a line.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

enum class ReadOutcome { kRead, kMissing, kFailed };

ReadOutcome ReadWholeFile(const fs::path& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadOutcome::kMissing : ReadOutcome::kFailed;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ReadOutcome::kFailed;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadOutcome::kRead;
}

// Serialises read-modify-write cycles of every copy of the program on this folder, so that two
// writers never lose each other's keys. Readers need no lock: the file is replaced by rename.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      // Folders that cannot be locked (some network file systems) are written unlocked.
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      if (std::chrono::steady_clock::now() >= deadline) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

bool ReplaceFile(const fs::path& target, std::string_view bytes, int folder_fd) {
  return ReplaceFileWhole(target, bytes, folder_fd) == 0;
}

bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsStorableName(std::string_view name) {
  return !name.empty() && Trim(name).size() == name.size() && !HasLineBreakOrNul(name);
}

}  // namespace

std::string clsIniIO::GetIni(std::string_view section, std::string_view key,
                             std::string_view default_value) const {
  std::string bytes;
  if (file_name_.empty() || ReadWholeFile(file_name_, bytes) != ReadOutcome::kRead) {
    return std::string(default_value);
  }
  std::optional<std::string> want_section = cp932::TryEncode(section);
  std::optional<std::string> want_key = cp932::TryEncode(key);
  if (!want_section || !want_key) return std::string(default_value);

  bool in_section = false;
  for (std::string_view line : SplitLines(bytes)) {
    ProfileLine p = ParseLine(line);
    if (p.kind == ProfileLine::Kind::kSection) {
      in_section = SameName(p.name, *want_section);
    } else if (p.kind == ProfileLine::Kind::kKey && in_section && SameName(p.name, *want_key)) {
      std::string_view v = p.value;
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
      }
      v = v.substr(0, v.find('\0'));
      v = CutBytes(v, kIniValueMaxBytes);
      try {
        return cp932::Decode(v);
      } catch (const EncodingError& e) {
        throw EncodingError(file_name_.filename().string() + " [" + std::string(section) + "] " +
                            std::string(key) + ": " + e.what());
      }
    }
  }
  return std::string(default_value);
}

bool clsIniIO::SaveIni(std::string_view section, std::string_view key,
                       std::string_view value) const {
  if (file_name_.empty() || !IsStorableName(section) || !IsStorableName(key) ||
      HasLineBreakOrNul(value)) {
    return false;
  }
  std::optional<std::string> sec = cp932::TryEncode(section);
  std::optional<std::string> k = cp932::TryEncode(key);
  std::optional<std::string> val = cp932::TryEncode(value);
  // Checked again on the bytes that are written: they, not the text, end the line.
  if (!sec || !k || !val || HasLineBreakOrNul(*sec) || HasLineBreakOrNul(*k) ||
      HasLineBreakOrNul(*val)) {
    return false;
  }
  // A name that would read back as something else: "]" ends a section name, "=" a key, and a
  // key starting like a section header or a comment would not be a key.
  if (FindSingleByte(*sec, ']') != std::string::npos || k->find('=') != std::string::npos ||
      k->front() == '[' || k->front() == ';') {
    return false;
  }

  fs::path target = file_name_;
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = resolved;
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  FolderLock lock(folder);
  if (!lock.ok() && !fs::is_directory(folder, ec)) return false;
  // The rename would replace a read-only file; the profile routines refuse to write it. A file
  // nobody may write counts as read-only even for root.
  struct stat target_stat {};
  if (::stat(target.c_str(), &target_stat) == 0 &&
      (::access(target.c_str(), W_OK) != 0 || (target_stat.st_mode & 0222) == 0)) {
    return false;
  }

  std::string old_bytes;
  ReadOutcome read = ReadWholeFile(target, old_bytes);
  // Rewriting a file that could not be read would lose every other setting.
  if (read == ReadOutcome::kFailed) return false;

  std::vector<std::string_view> lines = SplitLines(old_bytes);
  const std::string new_line = *k + "=" + *val;
  std::string replaced_line;
  long key_index = -1;
  long insert_after = -1;  // last non-blank line of the first matching section
  bool in_section = false;
  bool in_first_section = false;
  bool first_section_seen = false;
  for (size_t i = 0; i < lines.size() && key_index < 0; ++i) {
    ProfileLine p = ParseLine(lines[i]);
    if (p.kind == ProfileLine::Kind::kSection) {
      in_section = SameName(p.name, *sec);
      in_first_section = in_section && !first_section_seen;
      if (in_first_section) {
        first_section_seen = true;
        insert_after = static_cast<long>(i);
      }
      continue;
    }
    if (in_first_section && !Trim(lines[i]).empty()) insert_after = static_cast<long>(i);
    if (p.kind == ProfileLine::Kind::kKey && in_section && SameName(p.name, *k)) {
      key_index = static_cast<long>(i);
      replaced_line = std::string(p.name) + "=" + *val;
    }
  }

  std::vector<std::string_view> out(lines.begin(), lines.end());
  const std::string header = "[" + *sec + "]";
  if (key_index >= 0) {
    out[static_cast<size_t>(key_index)] = replaced_line;
  } else if (insert_after >= 0) {
    out.insert(out.begin() + insert_after + 1, new_line);
  } else {
    if (!out.empty() && !Trim(out.back()).empty()) out.push_back("");
    out.push_back(header);
    out.push_back(new_line);
  }

  std::string new_bytes;
  new_bytes.reserve(old_bytes.size() + new_line.size() + header.size() + 8);
  for (std::string_view line : out) {
    new_bytes.append(line);
    new_bytes.append("\r\n");
  }
  if (read == ReadOutcome::kRead && new_bytes == old_bytes) return true;
  return ReplaceFile(target, new_bytes, lock.fd());
}

}  // namespace ryvale
