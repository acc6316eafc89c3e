#include "app/recent_files.h"

#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/settings_keys.h"

namespace ryvale {

std::array<std::string, 5> RecentFiles;

}  // namespace ryvale

namespace ryvale::app {

namespace {

constexpr std::string_view kAppToken = "%APPPATH%";
constexpr std::string_view kDesktopToken = "%DESKTOP%";
constexpr std::string_view kPersonalToken = "%PERSONAL%";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string ReplaceFolder(std::string text, std::string folder, std::string_view token) {
  // A trailing separator of the folder belongs to the rest of the path.
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  if (folder.empty()) return text;
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(folder, pos);
    if (hit == std::string::npos) break;
    size_t end = hit + folder.size();
    if (end == text.size() || IsSeparator(text[end])) {
      out.append(text, pos, hit - pos);
      out += token;
    } else {
      out.append(text, pos, end - pos);
    }
    pos = end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string ReplaceToken(std::string text, std::string_view token, const std::string& folder) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(token, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += folder;
    pos = hit + token.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string DirKey(int i) { return "Dir" + std::to_string(i); }

}  // namespace

MruFolders CurrentMruFolders() {
  return {Mod0000::SystemFolderPath(Mod0000::kCsidlProgramFiles).string(),
          Mod0000::SystemFolderPath(Mod0000::kCsidlDesktop).string(),
          Mod0000::SystemFolderPath(Mod0000::kCsidlPersonal).string()};
}

std::string MRU_PathEncode(std::string_view path, const MruFolders& folders) {
  std::string s(path);
  s = ReplaceFolder(std::move(s), folders.app_path, kAppToken);
  s = ReplaceFolder(std::move(s), folders.desktop, kDesktopToken);
  s = ReplaceFolder(std::move(s), folders.personal, kPersonalToken);
  return s;
}

std::string MRU_PathDecode(std::string_view text, const MruFolders& folders) {
  auto strip = [](std::string f) {
    while (f.size() > 1 && IsSeparator(f.back())) f.pop_back();
    return f;
  };
  std::string s(text);
  s = ReplaceToken(std::move(s), kAppToken, strip(folders.app_path));
  s = ReplaceToken(std::move(s), kDesktopToken, strip(folders.desktop));
  s = ReplaceToken(std::move(s), kPersonalToken, strip(folders.personal));
  return s;
}

MruMenuItems MRU_Read(const clsIniIO& ini, const MruFolders& folders) {
  TraceScope trace("Frm0000.MRU_Read");
  MruMenuItems items;
  RecentFiles = {};
  for (int i = 0; i <= 4; ++i) {
    try {
      Step([&] {
        RecentFiles[i] = MRU_PathDecode(ini.GetIni(settings::kMrud, DirKey(i), ""), folders);
        if (!RecentFiles[i].empty()) {
          items[i].visible = true;
          items[i].caption = "&" + std::to_string(i) + " " + Mod0000::PathFileName(RecentFiles[i]);
          items[i].tag = RecentFiles[i];
        }
      });
    } catch (const LeaveProcedure&) {
      break;
    }
  }
  return items;
}

void MRU_Write(const clsIniIO& ini, const std::string& opened, const MruFolders& folders) {
  TracedVoid("Frm0000.MRU_Write", [&] {
    RecentFiles[0] = opened;
    for (int i = 1; i <= 4; ++i) {
      if (RecentFiles[i] == opened) RecentFiles[i].clear();
    }
    int n = 1;
    for (int i = 0; i <= 4; ++i) {
      if (RecentFiles[i].empty()) continue;
      ini.SaveIni(settings::kMrud, DirKey(n), MRU_PathEncode(RecentFiles[i], folders));
      ++n;
    }
  });
}

}  // namespace ryvale::app
