#include "office/word_exec.h"

#include "core/error_handling.h"
#include "core/file_utils.h"
#include "office/docx_package.h"
#include "office/target_format.h"
#include "office/word_html_converter.h"

namespace fs = std::filesystem;
using ryvale::office::ActionResult;

namespace Mod6000 {

namespace {

constexpr const char* kNotMade = "文書を作成できませんでした。";

ActionResult Fail(const std::string& what) { return {false, std::string(kNotMade) + "\n" + what}; }

ActionResult Run(const WordJob& job, const fs::path& folder) {
  const bool toFile =
      job.afterAction == ryvale::office::kSaveOnly || job.afterAction == ryvale::office::kOpen;
  // Asked before LibreOffice runs; a No leaves the file there as it is.
  if (toFile && !job.fileName.empty() &&
      !ryvale::office::MayReplaceWith(job.fileName, ryvale::office::FileFormat::kWord97)) {
    return {false, "処理を中止しました", true};
  }
  std::string bytes;
  try {
    bytes = Mod6001::ReadFileBytes(job.workFile);
  } catch (const std::exception&) {
    return Fail("作業用ファイルが見つかりません: " + job.workFile.string());
  }
  std::vector<Mod6001::ZipEntry> parts;
  std::string why;
  if (!ryvale::office::WordHtmlToDocxParts(bytes, job.title, job.pageStart, &parts, &why)) {
    return Fail("作業用ファイルを読めません: " + why);
  }
  const fs::path docx = folder / "doc.docx";
  Mod6001::ZipEntries(docx, parts);
  namespace office = ryvale::office;
  switch (job.afterAction) {
    case office::kSaveOnly:
    case office::kOpen: {
      if (job.fileName.empty()) return Fail("保存するファイル名がありません。");
      fs::path doc;
      ActionResult r = office::ConvertToDoc(docx, folder, &doc, job.waiting);
      if (!r.ok) return r;
      const int err = ryvale::ReplaceFileWhole(job.fileName, Mod6001::ReadFileBytes(doc));
      if (err) {
        return {false, Mod0070::TargetFailureText(job.fileName, err)};
      }
      if (job.afterAction == office::kOpen) return office::Open(job.fileName, job.waiting);
      return {};
    }
    case office::kPrint:
      return office::Print(docx, job.printer, job.copies, job.waiting);
    case office::kPreview:
      return office::Preview(docx, job.waiting);
    default:
      return {};
  }
}

}  // namespace

ActionResult ExecWord(ryvale::ProgressPanel* ownerProgress, const WordJob& job) {
  ActionResult result;
  fs::path folder;
  {
    // LibreOffice tells nothing of its progress, and a large document takes it a minute: the
    // bar moves and the seconds are counted meanwhile.
    ryvale::ProgramProgress working(ownerProgress, "Word処理中...", job.waiting);
    WordJob run = job;
    run.waiting = working.Hook();
    try {
      folder = Mod6001::NewTempFolder();
      result = Run(run, folder);
    } catch (const std::exception& e) {
      result = Fail(e.what());
    }
  }
  std::error_code ec;
  if (!folder.empty()) fs::remove_all(folder, ec);
  fs::remove(job.workFile, ec);
  return result;
}

}  // namespace Mod6000
