#include "office/office_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/file_utils.h"
#include "core/globals.h"
#include "core/office_probes.h"
#include "office/docx_package.h"
#include "office/docx_sections.h"
#include "office/office_instance.h"

namespace fs = std::filesystem;

namespace ryvale::office {

namespace {

struct Programs {
  std::string pdfunite = "pdfunite";
  std::string lp = "lp";
  std::string lpstat = "lpstat";
  std::string opener = "xdg-open";
  fs::path pdf_viewer_entry;  // empty: the desktop's default, with the desktop's opener
};

Programs& Progs() {
  static Programs p;
  return p;
}

constexpr std::chrono::milliseconds kConvertTimeout{180000};
constexpr std::chrono::milliseconds kShortTimeout{60000};
// lpstat answers at once, or its service does not answer.
constexpr std::chrono::milliseconds kLpstatTimeout{10000};
constexpr const char* kServiceSilent = "印刷サービス（CUPS）が応答しません。";
constexpr const char* kServiceAdvice = "印刷サービスが動いているか確かめてください。";

// A profile of its own, so that a LibreOffice the operator has open never takes the job over
// and a damaged personal profile never breaks it; one per program, so that two programs never
// hand their work to each other's LibreOffice.
fs::path ProfileFolder() { return ProgramProfileFolder(); }

// Offices are started ahead only in the program itself (see AllowOfficeAhead).
std::atomic<bool> g_ahead_allowed{false};

}  // namespace

void SetProgramsForTesting(const std::string& soffice, const std::string& lp,
                           const std::string& opener) {
  SetSofficeProgram(soffice);
  Progs().lp = lp.empty() ? "lp" : lp;
  Progs().lpstat = lp.empty() ? "lpstat" : (fs::path(lp).parent_path() / "lpstat").string();
  Progs().opener = opener.empty() ? "xdg-open" : opener;
  UseKeptOffice(soffice.empty());
}

void SetPdfViewerEntryForTesting(const fs::path& desktop_entry) {
  Progs().pdf_viewer_entry = desktop_entry;
}

std::vector<std::string> ViewerCommand(const fs::path& desktop_entry, const fs::path& file) {
  std::ifstream in(desktop_entry, std::ios::binary);
  std::string line, exec;
  bool main_group = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') main_group = line == "[Desktop Entry]";
    if (main_group && line.rfind("Exec=", 0) == 0) {
      exec = line.substr(5);
      break;
    }
  }
  // Words split at blanks outside double quotes; a backslash takes the next character as it is.
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (c == '\\' && i + 1 < exec.size()) {
      word += exec[++i];
      in_word = true;
    } else if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(std::exchange(word, {}));
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  std::vector<std::string> argv;
  bool file_placed = false;
  for (const std::string& w : words) {
    if (w == "%f" || w == "%F" || w == "%u" || w == "%U") {
      argv.push_back(file.string());
      file_placed = true;
      continue;
    }
    if (w == "--unique" || w == "%i" || w == "%c" || w == "%k") continue;
    std::string plain;
    for (size_t i = 0; i < w.size(); ++i) {
      if (w[i] != '%' || i + 1 >= w.size()) {
        plain += w[i];
      } else if (w[++i] == '%') {
        plain += '%';
      }  // any other field code stands for nothing here
    }
    argv.push_back(plain);
  }
  if (argv.empty()) return {};
  if (!file_placed) argv.push_back(file.string());
  return argv;
}

namespace {

constexpr const char* kConvertFailed = "PDFに変換できませんでした。";
constexpr const char* kDocFailed = ".doc（Word 97形式）に変換できませんでした。";
constexpr const char* kPrintFailed = "印刷できませんでした。";
constexpr const char* kPreviewFailed = "印刷プレビューを表示できませんでした。";
constexpr const char* kOpenFailed = "ファイルを開けませんでした。";
constexpr const char* kWorkbookFailed = "ブックを表示できませんでした。";
constexpr const char* kPrinterChoice = "［設定］メニューの「プリンタ設定」";
// A viewer may stay open as long as the operator reads. One that fails within this time is told
// in the result; one that fails later is told the same way by the late-failure handler, so the
// operator is not kept waiting for a viewer that has started.
constexpr std::chrono::milliseconds kViewerGrace{250};
// How long the desktop may take to name its PDF viewer.
constexpr std::chrono::milliseconds kDefaultsTimeout{2000};
// A document is cut into sections of at least this much body for offices side by side, two per
// office so that one that is slower or started late leaves its share to the others; no more
// offices than cores, four at most.
constexpr size_t kSectionBytes = size_t{512} << 10;
constexpr int kSectionsPerOffice = 2;
constexpr int kMostOffices = 4;
// What the operator gets to see of a program's own words.
constexpr size_t kAnswerLines = 3;
constexpr size_t kAnswerBytes = 200;

// Why a program failed, what to do about it, and what the program itself said.
struct Failure {
  std::string reason;
  std::string advice;
  std::string where;    // a file the operator may want
  std::string program;  // whose answer follows
  std::string answer;
  bool alone = false;  // the reason is the whole message
};

bool HasNoCase(std::string_view text, std::string_view word) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && lower(text[i + k]) == lower(word[k])) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// The length of the well-formed UTF-8 character at text[i], 0 when there is none.
size_t Utf8Length(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return 0;
  }
  return len;
}

}  // namespace

std::string ProgramAnswer(std::string_view said) {
  std::vector<std::string> lines, errors;
  while (!said.empty()) {
    const size_t end = said.find('\n');
    std::string_view raw = said.substr(0, end);
    said = end == std::string_view::npos ? std::string_view() : said.substr(end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string line;
    for (size_t i = 0; i < raw.size();) {
      const size_t len = Utf8Length(raw, i);
      const unsigned char c = static_cast<unsigned char>(raw[i]);
      if (len == 0 || (len == 1 && (c < 0x20 || c == 0x7f))) {
        line += c == '\t' ? ' ' : '?';
        ++i;
      } else {
        line.append(raw.substr(i, len));
        i += len;
      }
    }
    const size_t first = line.find_first_not_of(" ?");
    if (first == std::string::npos || HasNoCase(line, "javaldx")) continue;
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    (HasNoCase(line, "error") ? errors : lines).push_back(line);
  }
  const std::vector<std::string>& shown = errors.empty() ? lines : errors;
  std::string text;
  for (size_t n = 0; n < shown.size() && n < kAnswerLines; ++n) {
    text += (n ? " / " : "") + shown[n];
  }
  if (shown.size() > kAnswerLines) text += " …";
  if (text.size() > kAnswerBytes) {
    size_t cut = kAnswerBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) >> 6) == 2) --cut;
    text = text.substr(0, cut) + " …";
  }
  return text;
}

namespace {

std::string Message(const char* headline, const Failure& f) {
  if (f.alone) return f.reason;
  std::string m = headline;
  for (const std::string* part : {&f.reason, &f.advice, &f.where}) {
    if (!part->empty()) m += "\n" + *part;
  }
  if (!f.answer.empty()) m += "\n" + f.program + " の応答: " + f.answer;
  return m;
}

// Enough for a page or two of PDF: a folder that does not take this much is where a conversion
// or a copy failed.
constexpr size_t kProbeBytes = size_t{1} << 20;

// The folder LibreOffice keeps its temporary files in while it converts (where it writes the
// PDF before it moves it to the target), as it finds it.
fs::path OfficeTempFolder() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/tmp";
}

// Why `folder` takes no file now, found by writing one there (unnamed, gone as it is closed): the
// cause and what to do, or nullopt when it takes one.
std::optional<Failure> WriteRefused(const fs::path& folder, const std::string& named) {
  int error = 0;
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errno;
    // A file system without unnamed files: whether it could be written is all that is known.
    if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
      error = ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
    }
  } else {
    const std::string zeros(64 << 10, '\0');
    for (size_t written = 0; written < kProbeBytes && error == 0;) {
      const ssize_t n = ::write(fd, zeros.data(), zeros.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) error = n < 0 ? errno : ENOSPC;
      written += n > 0 ? static_cast<size_t>(n) : 0;
    }
    ::close(fd);
  }
  Failure f;
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      f.reason = named + "「" + folder.string() + "」のあるディスクに空きがありません。";
      f.advice = "不要なファイルを削除するなどして空き容量を作ってから、もう一度実行してください。";
      return f;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
      f.reason = named + "「" + folder.string() +
                 "」に書き込めません（書き込みが許可されていないか、読み取り専用です）。";
      f.advice = named + "に書き込めるようにしてから、もう一度実行してください。";
      return f;
    default:
      return std::nullopt;
  }
}

// Why a job could write nothing: the folder it writes into (`folder`), or the one LibreOffice
// keeps its temporary files in, refuses a file (full, or not writable).
std::optional<Failure> FoldersRefuse(const fs::path& folder) {
  if (!folder.empty()) {
    if (std::optional<Failure> f = WriteRefused(folder, "作業フォルダ")) return f;
  }
  return WriteRefused(OfficeTempFolder(), "一時ファイルのフォルダ");
}

// What the operator is told of a job stopped by an error of its own (a copy, a work file): what
// the folders say first, where they refuse a file, then the error.
std::string Stopped(const char* headline, const std::exception& e, const fs::path& folder) {
  std::string told = headline;
  if (const std::optional<Failure> f = FoldersRefuse(folder)) {
    told += "\n" + f->reason + "\n" + f->advice;
  }
  return told + "\n" + e.what();
}

std::string Ended(const ProgramRun& run) {
  return run.signal ? "シグナル " + std::to_string(run.signal)
                    : "終了コード " + std::to_string(run.exit_code);
}

// What a conversion makes: LibreOffice's filter argument, the file's extension and its name in
// the operator's messages.
struct Format {
  const char* kind;  // the kept instance's name for it
  const char* filter;
  const char* extension;
  const char* label;
};
constexpr Format kPdf{"pdf", "pdf", ".pdf", "PDF"};
constexpr Format kWord97{"doc", "doc:MS Word 97", ".doc", ".doc"};
constexpr Format kXlsx{"xlsx", "xlsx", ".xlsx", ".xlsx"};

struct SideBySide {
  int offices = 0;  // 0: the machine's cores, at most kMostOffices
  size_t bytes = kSectionBytes;
};

SideBySide& Sides() {
  static SideBySide s;
  return s;
}

int SideBySideOffices() {
  if (Sides().offices > 0) return Sides().offices;
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostOffices);
}

// A work folder of a conversion (none while empty), removed with all it holds when it goes.
struct RemovedAtEnd {
  const fs::path& folder;
  ~RemovedAtEnd() {
    std::error_code e;
    if (!folder.empty()) fs::remove_all(folder, e);
  }
};

// The .docx converted into the PDF `target` in sections by offices side by side, the sections'
// PDFs joined with pdfunite; false when it is too short to be cut, cannot be cut so that its
// pages stay the same, or any step failed: the caller then converts it whole.
bool ConvertInSections(const fs::path& document, const fs::path& target, const WaitHook& waiting,
                       const StageHook& stages) {
  if (document.extension() != ".docx") return false;
  const int offices = SideBySideOffices();
  fs::path folder;
  const RemovedAtEnd remove_folder{folder};
  const std::optional<DocxSections> sections =
      CutDocx(document, offices * kSectionsPerOffice, Sides().bytes,
              [&folder] { return folder = Mod6001::NewTempFolder(); });
  if (!sections) return false;
  std::vector<fs::path> pdfs;
  for (const fs::path& file : sections->files) {
    pdfs.push_back(fs::path(file).replace_extension(".pdf"));
  }
  const InstanceAnswer answer = ConvertSectionsInInstances(
      sections->files, pdfs, sections->first_page, offices, waiting, stages);
  if (answer.outcome != InstanceAnswer::kConverted) return false;
  std::vector<std::string> argv{Progs().pdfunite};
  for (const fs::path& p : pdfs) argv.push_back(p.string());
  argv.push_back(target.string());
  const ProgramRun run = RunProgram(argv, kConvertTimeout, {}, waiting);
  std::error_code ec;
  if (run.finished && run.exit_code == 0 && fs::exists(target, ec)) return true;
  fs::remove(target, ec);
  return false;
}

// The document converted into outDir by the kept LibreOffice (a long one in sections, side by
// side), and when that cannot do it, by a LibreOffice of its own as before; false with the
// one-shot's failure when neither could.
bool Convert(const fs::path& document, const fs::path& outDir, fs::path* pdf,
             const WaitHook& waiting, Failure* why, const Format& format = kPdf,
             const StageHook& stages = {}) {
  fs::path target = outDir / document.filename();
  target.replace_extension(format.extension);
  std::error_code ec;
  fs::remove(target, ec);
  if (format.kind == kPdf.kind && ConvertInSections(document, target, waiting, stages)) {
    if (pdf) *pdf = target;
    return true;
  }
  const InstanceAnswer kept =
      ConvertInInstance(fs::absolute(document), fs::absolute(target), format.kind, waiting);
  if (kept.outcome == InstanceAnswer::kConverted && fs::exists(target)) {
    if (pdf) *pdf = target;
    return true;
  }
  fs::remove(target, ec);
  // While the kept LibreOffice runs, a one-shot one with the same profile would hand it the
  // job: it gets a profile of its own for the time of this conversion.
  fs::path scratch;
  if (kept.outcome == InstanceAnswer::kRefused || kept.outcome == InstanceAnswer::kBusy) {
    scratch = Mod6001::NewTempFolder();
  }
  const RemovedAtEnd remove_scratch{scratch};
  const fs::path profile = scratch.empty() ? ProfileFolder() : scratch;
  ProgramRun run =
      RunProgram({SofficeProgram(), "-env:UserInstallation=file://" + profile.generic_string(),
                  "--headless", "--norestore", "--nologo", "--convert-to", format.filter,
                  "--outdir", outDir.string(), document.string()},
                 kConvertTimeout, ConverterEnvironment(), waiting);
  if (!run.started) {
    *why = {kLibreOfficeMissing, "", "", "", "", true};
    return false;
  }
  if (run.finished && run.exit_code == 0 && fs::exists(target)) {
    if (pdf) *pdf = target;
    return true;
  }
  why->program = "LibreOffice";
  why->answer = ProgramAnswer(run.error_output);
  const std::string label = format.label;
  // A full disk or a folder that takes no file stops it alike whatever it answers.
  if (std::optional<Failure> refused = FoldersRefuse(outDir); refused && run.finished) {
    why->reason = refused->reason;
    why->advice = refused->advice;
    return false;
  }
  if (!run.finished) {
    why->reason = "LibreOfficeでの" + label + "変換が" +
                  std::to_string(kConvertTimeout.count() / 1000) + "秒たっても終わりませんでした。";
  } else if (run.signal) {
    why->reason = "LibreOfficeが途中で止まりました（" + Ended(run) + "）。";
  } else if (run.exit_code != 0) {
    why->reason = "LibreOfficeで" + label + "に変換できませんでした（" + Ended(run) + "）。";
  } else {
    why->reason = "LibreOfficeで" + label + "に変換できませんでした。";
  }
  // Trying again helps only when LibreOffice itself failed; a document it could not load (the
  // kept one refused it too) fails the same way every time.
  const bool unreadable = kept.outcome == InstanceAnswer::kRefused ||
                          HasNoCase(run.error_output, "could not be loaded");
  if (!unreadable || !run.finished || run.signal) why->advice = "もう一度試してください。";
  return false;
}

// Why lp refused, from its answer. It is asked in English (LC_ALL) so that its answer can be
// read here whatever the desktop's language.
Failure LpFailure(const ProgramRun& run, const std::string& printer) {
  Failure f;
  f.program = "lp";
  f.answer = ProgramAnswer(run.error_output);
  const std::string named = printer.empty() ? "既定のプリンタ" : "プリンタ「" + printer + "」";
  const std::string& said = run.error_output;
  if (!run.started) {
    f.reason = "印刷のコマンド lp が見つかりません。";
    f.advice = "CUPSのクライアント（cups-client）をインストールしてください。";
  } else if (!run.finished) {
    f.reason =
        "lp が" + std::to_string(kShortTimeout.count() / 1000) + "秒たっても終わりませんでした。";
    f.advice = "プリンタと印刷サービス（CUPS）の状態を確かめてください。";
  } else if (HasNoCase(said, "no default destination")) {
    f.reason = "プリンタが設定されていません（既定のプリンタがありません）。";
    f.advice = std::string(kPrinterChoice) +
               "でプリンタを選ぶか、システムに既定のプリンタを設定してください。";
  } else if (HasNoCase(said, "does not exist") || HasNoCase(said, "unknown destination")) {
    f.reason = named + "が見つかりません。";
    f.advice = std::string(kPrinterChoice) + "でプリンタを選び直してください。";
  } else if (HasNoCase(said, "not accepting jobs")) {
    f.reason = named + "が印刷を受け付けていません。";
    f.advice = "プリンタの状態を確かめ、印刷の受け付けを再開してください。";
  } else if (HasNoCase(said, "scheduler not responding") || HasNoCase(said, "unable to connect")) {
    f.reason = kServiceSilent;
    f.advice = kServiceAdvice;
  } else {
    f.reason = "lp が印刷を受け付けませんでした（" + Ended(run) + "）。";
    f.advice = "プリンタの設定を確かめてください。";
  }
  return f;
}

// A viewer registered with the desktop asks the session bus for a running instance; without a
// bus it ends at once, and the opener then tries browsers for a while before it gives up.
bool HasSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const fs::path dir =
      runtime && *runtime ? fs::path(runtime) : fs::path("/run/user") / std::to_string(::getuid());
  std::error_code ec;
  return fs::exists(dir / "bus", ec);
}

// The folders of the desktop's data and configuration, as the XDG variables name them.
std::vector<fs::path> XdgFolders(const char* home_variable, const char* home_default,
                                 const char* list_variable, const char* list_default) {
  std::vector<fs::path> dirs;
  const char* home = std::getenv(home_variable);
  const char* user = std::getenv("HOME");
  if (home && *home) {
    dirs.emplace_back(home);
  } else if (user && *user) {
    dirs.push_back(fs::path(user) / home_default);
  }
  const char* data = std::getenv(list_variable);
  const std::string list = data && *data ? data : list_default;
  for (size_t from = 0; from <= list.size();) {
    const size_t to = std::min(list.find(':', from), list.size());
    if (to > from) dirs.emplace_back(list.substr(from, to - from));
    from = to + 1;
  }
  return dirs;
}

std::vector<fs::path> DataFolders() {
  return XdgFolders("XDG_DATA_HOME", ".local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

// The desktop entry of the desktop's default PDF viewer, as the desktop answers now; empty when
// there is none, nothing when the desktop did not answer in time.
std::optional<fs::path> AskPdfViewerEntry() {
  const ProgramRun run =
      RunProgram({"xdg-mime", "query", "default", "application/pdf"}, kDefaultsTimeout);
  if (!run.finished) return std::nullopt;
  if (run.exit_code != 0) return fs::path();
  std::string name = run.output.substr(0, run.output.find('\n'));
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return fs::path();
  }
  for (const fs::path& dir : DataFolders()) {
    std::error_code ec;
    const fs::path entry = dir / "applications" / name;
    if (fs::is_regular_file(entry, ec)) return entry;
  }
  return fs::path();
}

// When the files the desktop keeps its default programs in (and their folders) were last
// changed: while this stays the same, so does the desktop's answer.
std::string DefaultsStamp() {
  std::vector<fs::path> places =
      XdgFolders("XDG_CONFIG_HOME", ".config", "XDG_CONFIG_DIRS", "/etc/xdg");
  for (const fs::path& dir : DataFolders()) places.push_back(dir / "applications");
  std::string stamp;
  auto add = [&stamp](const fs::path& path) {
    stamp += path.string() + "=";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      stamp += "-;";
      return;
    }
    stamp += std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "/" +
             std::to_string(st.st_ino) + ";";
  };
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  std::string lists = desktop ? desktop : "";
  for (char& c : lists) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (const fs::path& dir : places) {
    add(dir);
    for (const char* name : {"mimeapps.list", "defaults.list", "mimeinfo.cache"}) add(dir / name);
    for (size_t from = 0; from < lists.size();) {
      const size_t to = std::min(lists.find(':', from), lists.size());
      if (to > from) add(dir / (lists.substr(from, to - from) + "-mimeapps.list"));
      from = to + 1;
    }
  }
  return stamp;
}

// The desktop's last answer, with the stamp it was given under, and a question put ahead.
struct LearntViewer {
  std::mutex mutex;
  std::optional<std::pair<std::string, fs::path>> answer;
  std::future<void> asking;
};

LearntViewer& Learnt() {
  static LearntViewer l;
  return l;
}

// An answer cut short by the time limit is not kept: kept, it would send every later preview
// through the slower opener until the desktop's defaults changed.
fs::path AskAndKeep() {
  std::string stamp = DefaultsStamp();
  std::optional<fs::path> entry = AskPdfViewerEntry();
  if (!entry) return {};
  std::lock_guard lock(Learnt().mutex);
  Learnt().answer.emplace(std::move(stamp), *entry);
  return *entry;
}

// The desktop entry of the desktop's default PDF viewer, empty when there is none. The desktop
// takes a good part of a second to answer: its answer is kept for as long as the files it is
// given from stay unchanged.
fs::path PdfViewerEntry() {
  if (!Progs().pdf_viewer_entry.empty()) return Progs().pdf_viewer_entry;
  if (Progs().opener != "xdg-open") return {};
  LearntViewer& l = Learnt();
  std::future<void> asking;
  {
    std::lock_guard lock(l.mutex);
    asking = std::move(l.asking);
  }
  if (asking.valid()) asking.wait();
  const std::string stamp = DefaultsStamp();
  {
    std::lock_guard lock(l.mutex);
    if (l.answer && l.answer->first == stamp) return l.answer->second;
  }
  return AskAndKeep();
}

// Whether the opener's end (once it has ended) is a failure.
bool OpenerFailed(const ProgramRun& run) {
  return !run.started || (run.finished && (run.exit_code != 0 || run.signal != 0));
}

// What the desktop's opener shows: a file of any kind, a PDF (a preview), or a workbook.
enum class Shown { kFile, kPdf, kWorkbook };

// Why the desktop's opener failed on file.
Failure OpenerFailure(const ProgramRun& run, const fs::path& file, Shown shown,
                      const std::string& program = "xdg-open") {
  Failure why;
  const std::string what = shown == Shown::kPdf        ? "PDFを表示するプログラム"
                           : shown == Shown::kWorkbook ? "ブックを表示する表計算ソフト"
                                                       : "ファイルを開くプログラム";
  why.program = program;
  why.answer = ProgramAnswer(run.error_output);
  why.where = (shown == Shown::kPdf        ? "PDFの場所: "
               : shown == Shown::kWorkbook ? "ブックの場所: "
                                           : "ファイル: ") +
              file.string();
  const char* installed =
      shown == Shown::kPdf ? "PDFビューアがインストールされているか確かめてください。"
      : shown == Shown::kWorkbook
          ? "表計算ソフト（Gnumeric など）がインストールされているか確かめてください。"
          : "この種類のファイルを開くプログラムがインストールされているか確かめてください。";
  if (!run.started) {
    why.reason = what + "（" + program + "）が見つかりません。";
    why.advice = program != "xdg-open" ? "PDFビューアをインストールし直してください。"
                 : shown == Shown::kPdf ? "xdg-utils とPDFビューアをインストールしてください。"
                 : shown == Shown::kWorkbook
                     ? "xdg-utils と表計算ソフトをインストールしてください。"
                     : "xdg-utils をインストールしてください。";
  } else if (HasNoCase(run.error_output, "d-bus") || HasNoCase(run.error_output, "dbus")) {
    // The program is there: it ended because it found no session bus to ask.
    why.reason = what + "がエラーで終わりました（" + Ended(run) + "）。";
    why.advice =
        "プログラムはありますが、デスクトップのセッション（D-Bus）につながらずに終わりました。"
        "デスクトップのセッションの中で起動してください。";
  } else {
    why.reason = what + "がエラーで終わりました（" + Ended(run) + "）。";
    why.advice = installed;
  }
  return why;
}

std::mutex late_mutex;
std::function<void(const std::string&)> late_handler;

void TellLate(const std::string& message) {
  std::function<void(const std::string&)> tell;
  {
    std::lock_guard lock(late_mutex);
    tell = late_handler;
  }
  if (tell) tell(message);
}

// The desktop's opener on file; false with why when it failed within the grace. One still running
// then is watched to its end (a viewer may stay open for hours; xdg-open without a PDF viewer
// tries browsers for about 20 s and then fails): a later failure is told with the same message.
bool Opened(const fs::path& file, Shown shown, const char* headline, const WaitHook& waiting,
            Failure* why) {
  if (shown == Shown::kPdf && !HasSessionBus()) {
    const fs::path entry = PdfViewerEntry();
    const std::vector<std::string> argv =
        entry.empty() ? std::vector<std::string>() : ViewerCommand(entry, file);
    if (!argv.empty()) {
      const std::string program = fs::path(argv[0]).filename().string();
      ProgramRun run = StartProgram(
          argv, kViewerGrace, waiting, [file, headline, program](const ProgramRun& late) {
            if (OpenerFailed(late)) {
              TellLate(Message(headline, OpenerFailure(late, file, Shown::kPdf, program)));
            }
          });
      if (!OpenerFailed(run)) return true;
      *why = OpenerFailure(run, file, Shown::kPdf, program);
      return false;
    }
  }
  ProgramRun run = StartProgram({Progs().opener, file.string()}, kViewerGrace, waiting,
                                [file, shown, headline](const ProgramRun& late) {
                                  if (OpenerFailed(late)) {
                                    TellLate(Message(headline, OpenerFailure(late, file, shown)));
                                  }
                                });
  if (!OpenerFailed(run)) return true;
  *why = OpenerFailure(run, file, shown);
  return false;
}

}  // namespace

ActionResult ConvertToPdf(const fs::path& document, const fs::path& outDir, fs::path* pdf,
                          const WaitHook& waiting, const StageHook& stages) {
  try {
    Failure why;
    if (!Convert(document, outDir, pdf, waiting, &why, kPdf, stages))
      return {false, Message(kConvertFailed, why)};
  } catch (const std::exception& e) {
    return {false, Stopped(kConvertFailed, e, outDir)};
  }
  return {};
}

ActionResult ConvertToDoc(const fs::path& document, const fs::path& outDir, fs::path* doc,
                          const WaitHook& waiting) {
  try {
    Failure why;
    if (!Convert(document, outDir, doc, waiting, &why, kWord97)) {
      return {false, Message(kDocFailed, why)};
    }
  } catch (const std::exception& e) {
    return {false, Stopped(kDocFailed, e, outDir)};
  }
  return {};
}

ActionResult ConvertToXlsx(const fs::path& workbook, const fs::path& outDir, fs::path* xlsx,
                           const WaitHook& waiting) {
  constexpr const char* kXlsxFailed = "Excelファイル(.xlsx)に変換できませんでした。";
  try {
    Failure why;
    if (!Convert(workbook, outDir, xlsx, waiting, &why, kXlsx)) {
      return {false, Message(kXlsxFailed, why)};
    }
  } catch (const std::exception& e) {
    return {false, Stopped(kXlsxFailed, e, outDir)};
  }
  return {};
}

namespace {

// Whether the print service answers: "lpstat -r" says so in English. Unknown (nullopt) when
// lpstat cannot be run or says neither.
std::optional<bool> SchedulerRunning(const WaitHook& waiting = {}) {
  const ProgramRun run =
      RunProgram({Progs().lpstat, "-r"}, kLpstatTimeout, {"LC_ALL=C.UTF-8"}, waiting);
  if (!run.started || !run.finished || run.exit_code != 0) return std::nullopt;
  if (HasNoCase(run.output, "scheduler is not running")) return false;
  if (HasNoCase(run.output, "scheduler is running")) return true;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> PrinterNames(std::string_view lpstat_output) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < lpstat_output.size()) {
    size_t end = lpstat_output.find('\n', start);
    if (end == std::string_view::npos) end = lpstat_output.size();
    std::string_view name = lpstat_output.substr(start, end - start);
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
    // CUPS names hold no control character: such a line names no printer.
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (!name.empty() && !control) names.emplace_back(name);
    start = end + 1;
  }
  return names;
}

PrinterList ListPrinters() {
  PrinterList list;
  if (SchedulerRunning() != true) return list;
  const ProgramRun run = RunProgram({Progs().lpstat, "-e"}, kLpstatTimeout, {"LC_ALL=C.UTF-8"});
  if (!run.started || !run.finished || run.exit_code != 0) return list;
  list.answered = true;
  list.names = PrinterNames(run.output);
  return list;
}

ActionResult Print(const fs::path& document, const std::string& printer, int copies,
                   const WaitHook& waiting, const StageHook& stages) {
  try {
    fs::path pdf;
    Failure why;
    if (!Convert(document, document.parent_path(), &pdf, waiting, &why, kPdf, stages)) {
      return {false, Message(kPrintFailed, why)};
    }
    std::vector<std::string> argv{Progs().lp};
    if (!printer.empty()) {
      argv.push_back("-d");
      argv.push_back(printer);
    }
    argv.push_back("-n");
    argv.push_back(std::to_string(copies < 1 ? 1 : copies));
    argv.push_back("--");
    argv.push_back(pdf.string());
    ProgramRun run = RunProgram(argv, kShortTimeout, {"LC_ALL=C.UTF-8"}, waiting);
    if (!run.started || !run.finished || run.exit_code != 0) {
      Failure why = LpFailure(run, printer);
      // Without its service lp takes a printer it cannot ask for as missing, and with no
      // printer named finds no default: the service is what the operator has to look at.
      if (run.started && run.finished && SchedulerRunning(waiting) == false) {
        why.reason = kServiceSilent;
        why.advice = kServiceAdvice;
      }
      return {false, Message(kPrintFailed, why)};
    }
  } catch (const std::exception& e) {
    return {false, Stopped(kPrintFailed, e, document.parent_path())};
  }
  return {};
}

ActionResult Preview(const fs::path& document, const WaitHook& waiting, const StageHook& stages) {
  try {
    // A fresh TEMPnnnn.pdf name of the work folder; the converter writes name.pdf beside it.
    fs::path reserved = Mod0000::NewTempFileName("pdf");
    fs::path staged = reserved;
    staged.replace_extension(".docx");
    fs::copy_file(document, staged, fs::copy_options::overwrite_existing);
    Mod0000::HoldTempFile(staged);
    fs::path pdf;
    Failure why;
    const bool converted = Convert(staged, staged.parent_path(), &pdf, waiting, &why, kPdf, stages);
    std::error_code ec;
    fs::remove(staged, ec);
    if (!converted) {
      fs::remove(reserved, ec);
      return {false, Message(kPreviewFailed, why)};
    }
    if (!Opened(pdf, Shown::kPdf, kPreviewFailed, waiting, &why)) {
      return {false, Message(kPreviewFailed, why)};
    }
  } catch (const std::exception& e) {
    return {false, Stopped(kPreviewFailed, e, WorkFolder)};
  }
  return {};
}

ActionResult Open(const fs::path& file, const WaitHook& waiting) {
  Failure why;
  if (!Opened(file, Shown::kFile, kOpenFailed, waiting, &why)) {
    return {false, Message(kOpenFailed, why)};
  }
  return {};
}

ActionResult OpenWorkbook(const fs::path& workbook, const WaitHook& waiting) {
  Failure why;
  if (!Opened(workbook, Shown::kWorkbook, kWorkbookFailed, waiting, &why)) {
    return {false, Message(kWorkbookFailed, why)};
  }
  return {};
}

void SetSideBySideForTesting(int offices, size_t section_bytes) {
  Sides().offices = offices;
  Sides().bytes = section_bytes > 0 ? section_bytes : kSectionBytes;
}

namespace {

// Learns the desktop's PDF viewer in the background, so that no preview waits for the desktop's
// answer. Only a preview without a session bus runs the viewer of the desktop's entry itself.
void LearnPdfViewerAhead() {
  if (HasSessionBus() || Progs().opener != "xdg-open" || !Progs().pdf_viewer_entry.empty()) return;
  std::lock_guard lock(Learnt().mutex);
  if (Learnt().asking.valid()) return;
  Learnt().asking = std::async(std::launch::async, [] { AskAndKeep(); });
}

}  // namespace

void StartOfficeAhead() {
  if (!g_ahead_allowed || !KeptOfficeUsed()) return;
  probes::LearnLibreOfficeVersionAhead();
  LearnPdfViewerAhead();
  StartKeptOffice();
}

void StartSideOfficesAhead() {
  if (g_ahead_allowed) StartSideOffices(SideBySideOffices());
}

void AllowOfficeAhead(bool allowed) { g_ahead_allowed = allowed; }

void EndOffice() { EndOffices(); }

void SetKeptOfficeForTesting(bool used) { UseKeptOffice(used); }

void SetLateFailureHandler(std::function<void(const std::string& message)> handler) {
  std::lock_guard lock(late_mutex);
  late_handler = std::move(handler);
}

}  // namespace ryvale::office
