#include "app/archive.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// The end-of-central-directory record of an archive with no entries.
constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};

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

class Archive {
 public:
  explicit Archive(const fs::path& path) : path_(path) {
    int err = 0;
    za_ = zip_open(path.c_str(), 0, &err);
    if (!za_) {
      zip_error_t ze;
      zip_error_init_with_code(&ze, err);
      std::string text = zip_error_strerror(&ze);
      zip_error_fini(&ze);
      throw Error(errnum::kPathNotFound, text + ": " + path.string());
    }
  }
  ~Archive() {
    if (za_) zip_discard(za_);
  }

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

  void AddFolder(const std::string& name) {
    if (zip_dir_add(za_, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) ThrowZip(za_, name);
  }

  void AddFile(const std::string& name, const fs::path& file) {
    zip_source_t* src = zip_source_file(za_, file.c_str(), 0, -1);
    if (!src) ThrowZip(za_, file.string());
    if (zip_file_add(za_, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(src);
      ThrowZip(za_, file.string());
    }
  }

  void Close() {
    if (zip_close(za_) < 0) ThrowZip(za_, path_.string());
    za_ = nullptr;
  }

 private:
  fs::path path_;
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
      zip.AddFolder(name);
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
    if (!fs::exists(zip_file, ec)) {
      std::ofstream out(zip_file, std::ios::binary);
      out.write(kEmptyZip, sizeof kEmptyZip);
      if (!out.flush()) throw Error(errnum::kPathNotFound, "書き込めません: " + zip_file.string());
    }

    const std::string name = src.filename().string();
    Archive zip(zip_file);
    zip.DeleteTree(name);
    if (fs::is_directory(st)) {
      zip.AddFolder(name);
      AddTree(zip, src, name + "/", zip_file);
    } else {
      zip.AddFile(name, src);
    }
    zip.Close();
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
