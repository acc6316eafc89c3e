#include "app/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/compaction.h"
#include "app/competition_file.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "maintenance/compaction.h"

namespace ryvale::app {
namespace fs = std::filesystem;

namespace {

std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

[[noreturn]] void ThrowZip(zip_t* za, const std::string& what) {
  std::string text = za ? zip_strerror(za) : "zip";
  throw Error(errnum::kPathNotFound, text + ": " + what);
}

// The archive as libzip reads and writes it: read from the file under the chosen name, when
// there is one, and written into an unnamed file in its folder, which takes the name once it is
// complete and on the disk (straight, or through a temporary name of it and a rename when it
// replaces an archive). libzip then makes no temporary file of its own, and a kill leaves under
// the name what was there before, or the whole new archive, and nothing beside it. Where the
// folder takes no unnamed file the archive is written under a temporary name (held while it is
// written); what a kill leaves of it there is removed by the next packing into the name.
class ArchiveFile {
 public:
  explicit ArchiveFile(fs::path target) : target_(std::move(target)) { zip_error_init(&error_); }
  ~ArchiveFile() {
    if (read_fd_ >= 0) ::close(read_fd_);
    if (unnamed_ >= 0) ::close(unnamed_);
    if (!temp_.path().empty()) ::unlink(temp_.path().c_str());
    zip_error_fini(&error_);
  }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  static zip_int64_t Command(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    return static_cast<ArchiveFile*>(self)->Run(data, len, cmd);
  }

 private:
  zip_int64_t Fail(int zip_code, int system_code) {
    zip_error_set(&error_, zip_code, system_code);
    return -1;
  }

  zip_int64_t Run(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, len);
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_STAT: {
        struct stat st {};
        // No file under the name: a new archive (libzip tells it by this error).
        if (::stat(target_.c_str(), &st) != 0) return Fail(ZIP_ER_READ, errno);
        auto* out = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
        if (!out) return -1;
        zip_stat_init(out);
        out->size = static_cast<zip_uint64_t>(st.st_size);
        out->mtime = st.st_mtime;
        out->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        size_ = static_cast<zip_uint64_t>(st.st_size);
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN:
        read_fd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
        if (read_fd_ < 0) return Fail(ZIP_ER_OPEN, errno);
        offset_ = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        const ssize_t n = ::pread(read_fd_, data, len, static_cast<off_t>(offset_));
        if (n < 0) return Fail(ZIP_ER_READ, errno);
        offset_ += static_cast<zip_uint64_t>(n);
        return n;
      }
      case ZIP_SOURCE_CLOSE:
        if (read_fd_ >= 0) ::close(read_fd_);
        read_fd_ = -1;
        return 0;
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t to = zip_source_seek_compute_offset(offset_, size_, data, len, &error_);
        if (to < 0) return -1;
        offset_ = static_cast<zip_uint64_t>(to);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(offset_);
      case ZIP_SOURCE_BEGIN_WRITE:
        // Named later through /proc/self/fd, so only where that is there.
        if (::access("/proc/self/fd", X_OK) == 0) {
          unnamed_ = ::open(Folder().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
          if (unnamed_ >= 0) return 0;
        }
        if (const int e = temp_.Create(target_)) return Fail(ZIP_ER_TMPOPEN, e);
        return 0;
      case ZIP_SOURCE_WRITE: {
        const char* p = static_cast<const char*>(data);
        for (zip_uint64_t rest = len; rest > 0;) {
          const ssize_t n = ::write(WriteFd(), p, rest);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return Fail(ZIP_ER_WRITE, n < 0 ? errno : EIO);
          p += n;
          rest -= static_cast<zip_uint64_t>(n);
        }
        return static_cast<zip_int64_t>(len);
      }
      case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &error_);
        if (!args) return -1;
        if (::lseek(WriteFd(), static_cast<off_t>(args->offset), args->whence) < 0) {
          return Fail(ZIP_ER_SEEK, errno);
        }
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(WriteFd(), 0, SEEK_CUR);
        if (at < 0) return Fail(ZIP_ER_TELL, errno);
        return at;
      }
      case ZIP_SOURCE_COMMIT_WRITE:
        return Commit();
      case ZIP_SOURCE_ROLLBACK_WRITE:
        if (unnamed_ >= 0) ::close(unnamed_);
        unnamed_ = -1;
        if (!temp_.path().empty()) ::unlink(temp_.path().c_str());
        temp_.Release();
        return 0;
      case ZIP_SOURCE_REMOVE:
        if (::unlink(target_.c_str()) != 0 && errno != ENOENT) return Fail(ZIP_ER_REMOVE, errno);
        return 0;
      default:
        return Fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }

  fs::path Folder() const {
    const fs::path folder = target_.parent_path();
    return folder.empty() ? fs::path(".") : folder;
  }

  int WriteFd() const { return unnamed_ >= 0 ? unnamed_ : temp_.fd(); }

  // The written archive takes the name, with the mode the archive it replaces had.
  zip_int64_t Commit() {
    struct stat old {};
    const bool replaces = ::stat(target_.c_str(), &old) == 0;
    if (replaces && ::fchmod(WriteFd(), old.st_mode & 07777) != 0) {
      return Fail(ZIP_ER_WRITE, errno);
    }
    if (::fsync(WriteFd()) != 0) return Fail(ZIP_ER_WRITE, errno);
    bool named = false;
    if (unnamed_ >= 0 && !replaces) {
      // A first archive takes the name at once, unless one came under it meanwhile.
      const std::string self = "/proc/self/fd/" + std::to_string(unnamed_);
      named = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0;
      if (!named && errno != EEXIST) return Fail(ZIP_ER_RENAME, errno);
    }
    if (named) {
      ::close(unnamed_);
      unnamed_ = -1;
    } else {
      if (unnamed_ >= 0) {
        const int e = temp_.Adopt(unnamed_, target_);
        unnamed_ = -1;
        if (e != 0) return Fail(ZIP_ER_RENAME, e);
      }
      // Renamed while still held: a clean-up never takes the file between its last byte and the
      // rename.
      if (::rename(temp_.path().c_str(), target_.c_str()) != 0) return Fail(ZIP_ER_RENAME, errno);
      temp_.Release();
    }
    const int dir = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return 0;
  }

  fs::path target_;
  zip_error_t error_;
  int read_fd_ = -1;
  zip_uint64_t offset_ = 0;
  zip_uint64_t size_ = 0;
  int unnamed_ = -1;  // the archive being written, while it has no name
  SideTemp temp_;
};

class Archive {
 public:
  explicit Archive(const fs::path& path) : path_(path), file_(path) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_function_create(&ArchiveFile::Command, &file_, &ze);
    if (src) {
      za_ = zip_open_from_source(src, ZIP_CREATE, &ze);
      if (!za_) zip_source_free(src);
    }
    if (!za_) {
      std::string text = zip_error_strerror(&ze);
      zip_error_fini(&ze);
      throw Error(errnum::kPathNotFound, text + ": " + path.string());
    }
    zip_error_fini(&ze);
  }
  ~Archive() {
    if (za_) zip_discard(za_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Deletes the entry `name` and everything under "name/".
  void DeleteTree(const std::string& name) {
    zip_int64_t n = zip_get_num_entries(za_, 0);
    const std::string prefix = name + "/";
    for (zip_int64_t i = 0; i < n; ++i) {
      const char* entry = zip_get_name(za_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
      if (!entry) continue;
      std::string e(entry);
      if (e == name || e.compare(0, prefix.size(), prefix) == 0) {
        zip_delete(za_, static_cast<zip_uint64_t>(i));
      }
    }
  }

  // A folder entry with the folder's own permissions (libzip would store rwx for everyone).
  void AddFolder(const std::string& name, const fs::path& folder) {
    const zip_int64_t index = zip_dir_add(za_, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) ThrowZip(za_, name);
    struct stat st {};
    const mode_t mode = ::stat(folder.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
    if (zip_file_set_external_attributes(za_, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFDIR | mode) << 16) < 0) {
      ThrowZip(za_, name);
    }
  }

  void AddFile(const std::string& name, const fs::path& file) {
    zip_source_t* src = zip_source_file(za_, file.c_str(), 0, -1);
    if (!src) ThrowZip(za_, file.string());
    if (zip_file_add(za_, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(src);
      ThrowZip(za_, file.string());
    }
  }

  // Writes the archive: 0, or the errno of a write the machine refused (a folder that takes no
  // file, a full disk); any other failure throws.
  int Close() {
    if (zip_close(za_) < 0) {
      zip_error_t* ze = zip_get_error(za_);
      const int err = zip_error_system_type(ze) == ZIP_ET_SYS ? zip_error_code_system(ze) : 0;
      if (Mod0070::TargetFailureOf(err) != Mod0070::MachineFailure::kNone) return err;
      ThrowZip(za_, path_.string());
    }
    za_ = nullptr;
    return 0;
  }

 private:
  fs::path path_;
  ArchiveFile file_;  // outlives za_, whose source it is
  zip_t* za_ = nullptr;
};

// Adds the folder's contents under prefix, in name order so the listing is the same every time.
// Links are not followed (a link to a parent folder would never end); the archive itself is left
// out when it lies inside the folder.
void AddTree(Archive& zip, const fs::path& folder, const std::string& prefix,
             const fs::path& self) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(*it);
  }
  if (ec) throw Error(errnum::kPathNotFound, ec.message() + ": " + folder.string());
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& e : entries) {
    const std::string name = prefix + e.path().filename().string();
    fs::file_status st = e.symlink_status(ec);
    if (st.type() == fs::file_type::directory) {
      zip.AddFolder(name, e.path());
      AddTree(zip, e.path(), name + "/", self);
    } else if (st.type() == fs::file_type::regular) {
      if (fs::equivalent(e.path(), self, ec)) continue;
      zip.AddFile(name, e.path());
    }
  }
}

}  // namespace

std::string ArchiveFileName(std::string_view competition_name) {
  std::string name;
  for (char c : competition_name) {
    unsigned char u = static_cast<unsigned char>(c);
    name += (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c;
  }
  for (size_t pos = name.find(".."); pos != std::string::npos; pos = name.find("..", pos)) {
    name.replace(pos, 2, "_");
  }
  return name + "zip.zip";
}

bool MakeZip(const std::string& zipPath, const std::string& source) {
  return Traced("Frm0000.MakeZip", false, [&] {
    if (UpperAscii(fs::path(zipPath).extension().string()) != ".ZIP") {
      MsgBox("Invalid Extension Name -" + zipPath, MsgButtons::kOk);
      return false;
    }
    fs::path src(source);
    std::string src_text = source;
    while (src_text.size() > 1 && (src_text.back() == '/' || src_text.back() == '\\')) {
      src_text.pop_back();
    }
    src = fs::path(src_text);
    std::error_code ec;
    fs::file_status st = fs::status(src, ec);
    if (!fs::exists(st) || src.filename().empty()) {
      MsgBox(source + "- Not Found.", MsgButtons::kOk);
      return false;
    }
    const fs::path zip_file = fs::absolute(zipPath);
    // What an earlier packing into this name left when it was stopped.
    RemoveStaleSideTemps(zip_file);

    const std::string name = src.filename().string();
    Archive zip(zip_file);
    zip.DeleteTree(name);
    if (fs::is_directory(st)) {
      zip.AddFolder(name, src);
      AddTree(zip, src, name + "/", zip_file);
    } else {
      zip.AddFile(name, src);
    }
    if (const int err = zip.Close()) {
      MsgBox(Mod0070::TargetFailureText(zip_file, err), MsgButtons::kOk, MsgIcon::kCritical);
      return false;
    }
    return true;
  });
}

void mnuSpetialGetData_Click(MainWindowPort& window, const MruFolders& folders) {
  TracedVoid("Frm0000.mnuSpetialGetData_Click", [&] {
    // Before anything of the competition is read: a journal put beside it stops the packing.
    if (JournalStopsCompaction()) return;
    std::optional<fs::path> target = Mod0000::SelectFolder(DefaultFolder, kArchiveFolderTitle);
    if (!target) return;
    const std::string name = Mod0140::Get_Property(CompetitionDb, "競技会名");
    const std::string folder = Mod0000::PathFolder(CompetitionDbPath);
    // A folder whose competition is still in use by others is not packed: the copy could catch
    // the file half-written. That is known before anything on screen is closed.
    std::optional<FileOpenMark> taken = CloseForCompaction();
    if (!taken) return;
    if (maintenance::DatabaseCompress(CompetitionDbPath, std::move(*taken))) {
      if (MakeZip((*target / ArchiveFileName(name)).string(), folder)) {
        MsgBox(kMsgArchiveDone, MsgButtons::kOk, MsgIcon::kInformation, kArchiveDoneTitle);
      }
    }
    FileOpen(window, CompetitionDbPath.string(), folders);
  });
}

}  // namespace ryvale::app
