#include "office/office_service.h"

#include <chrono>
#include <vector>

#include "core/file_utils.h"
#include "core/globals.h"
#include "core/office_probes.h"

namespace fs = std::filesystem;

namespace ryvale::office {

namespace {

struct Programs {
  std::string soffice = "soffice";
  std::string lp = "lp";
  std::string opener = "xdg-open";
};

Programs& Progs() {
  static Programs p;
  return p;
}

constexpr std::chrono::milliseconds kConvertTimeout{180000};
constexpr std::chrono::milliseconds kShortTimeout{60000};

// A profile of its own, so that a LibreOffice the operator has open never takes the job over
// and a damaged personal profile never breaks it.
fs::path ProfileFolder() {
  return fs::absolute((WorkFolder.empty() ? fs::temp_directory_path() : WorkFolder) /
                      "LibreOfficeProfile");
}

std::string ProfileUrl() { return "file://" + ProfileFolder().generic_string(); }

// The fontconfig file shipped beside the executable: the documents' Japanese office faces mapped
// onto the installed IPA faces, then the system's configuration. Without it the Latin letters and
// digits come out in a wider face than the writers' fit rule reckons with, and numbers wrap.
fs::path FontMappingFile() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  fs::path file = exe.parent_path() / kFontMappingFileName;
  return fs::is_regular_file(file, ec) ? file : fs::path();
}

// Its caches (fontconfig's among them) inside the profile too: a converter writing the shared
// user caches while this program draws text could hand the program half-written cache files.
// The font mapping reaches the converter alone; the operator's own configuration stays as it is.
std::vector<std::string> ConverterEnvironment() {
  std::vector<std::string> env{"XDG_CACHE_HOME=" + (ProfileFolder() / "cache").string()};
  const fs::path fonts = FontMappingFile();
  if (!fonts.empty()) env.push_back("FONTCONFIG_FILE=" + fonts.string());
  return env;
}

}  // namespace

void SetProgramsForTesting(const std::string& soffice, const std::string& lp,
                           const std::string& opener) {
  Progs().soffice = soffice.empty() ? "soffice" : soffice;
  Progs().lp = lp.empty() ? "lp" : lp;
  Progs().opener = opener.empty() ? "xdg-open" : opener;
}

ActionResult ConvertToPdf(const fs::path& document, const fs::path& outDir, fs::path* pdf) {
  ActionResult r;
  try {
    fs::path target = outDir / document.filename();
    target.replace_extension(".pdf");
    std::error_code ec;
    fs::remove(target, ec);
    ProgramRun run = RunProgram(
        {Progs().soffice, "-env:UserInstallation=" + ProfileUrl(), "--headless", "--norestore",
         "--nologo", "--convert-to", "pdf", "--outdir", outDir.string(), document.string()},
        kConvertTimeout, ConverterEnvironment());
    if (!run.started) return {false, kLibreOfficeMissing};
    if (!run.finished || run.exit_code != 0 || !fs::exists(target)) {
      return {false, "PDFに変換できませんでした: " + document.filename().string()};
    }
    if (pdf) *pdf = target;
  } catch (const std::exception& e) {
    return {false, std::string("PDFに変換できませんでした: ") + e.what()};
  }
  return r;
}

ActionResult Print(const fs::path& document, const std::string& printer, int copies) {
  fs::path pdf;
  ActionResult conv = ConvertToPdf(document, document.parent_path(), &pdf);
  if (!conv.ok) return conv;
  std::vector<std::string> argv{Progs().lp};
  if (!printer.empty()) {
    argv.push_back("-d");
    argv.push_back(printer);
  }
  argv.push_back("-n");
  argv.push_back(std::to_string(copies < 1 ? 1 : copies));
  argv.push_back("--");
  argv.push_back(pdf.string());
  ProgramRun run = RunProgram(argv, kShortTimeout);
  if (!run.started) return {false, "印刷できませんでした（lp が見つかりません）"};
  if (!run.finished || run.exit_code != 0) {
    return {false, "印刷できませんでした" +
                       (printer.empty() ? std::string() : "（プリンタ " + printer + "）")};
  }
  return {};
}

ActionResult Preview(const fs::path& document) {
  try {
    // A fresh TEMPnnnn.pdf name of the work folder; the converter writes name.pdf beside it.
    fs::path reserved = Mod0000::NewTempFileName("pdf");
    fs::path staged = reserved;
    staged.replace_extension(".docx");
    fs::copy_file(document, staged, fs::copy_options::overwrite_existing);
    fs::path pdf;
    ActionResult conv = ConvertToPdf(staged, staged.parent_path(), &pdf);
    std::error_code ec;
    fs::remove(staged, ec);
    if (!conv.ok) {
      fs::remove(reserved, ec);
      return conv;
    }
    ProgramRun run = RunProgram({Progs().opener, pdf.string()}, kShortTimeout);
    if (!run.started || !run.finished || run.exit_code != 0) {
      return {false, "PDFを表示するプログラムを起動できませんでした: " + pdf.string()};
    }
  } catch (const std::exception& e) {
    return {false, std::string("印刷プレビューを表示できませんでした: ") + e.what()};
  }
  return {};
}

ActionResult Open(const fs::path& file) {
  ProgramRun run = RunProgram({Progs().opener, file.string()}, kShortTimeout);
  if (!run.started || !run.finished || run.exit_code != 0) {
    return {false, "ファイルを開くプログラムを起動できませんでした: " + file.string()};
  }
  return {};
}

}  // namespace ryvale::office
