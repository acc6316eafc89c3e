#pragma once
// Mod6000.ExecWord without Word: the Word-HTML work file becomes a .docx (the converter), and
// LibreOffice and lp do the rest by the after-action: 0 a Word 97 .doc at the file name, 1 the
// same opened on the desktop, 2 printed, 3 previewed. The target is written whole or not at
// all; the work file and every temporary are gone afterwards, whatever happened.

#include <filesystem>
#include <string>

#include "core/office_probes.h"
#include "core/progress.h"
#include "office/office_service.h"

namespace Mod6000 {

struct WordJob {
  std::filesystem::path workFile;
  std::string fileName;  // the .doc to write (after-actions 0 and 1)
  int afterAction = ryvale::office::kSaveOnly;
  int copies = 1;
  std::string title;    // the document's title property
  int pageStart = -1;   // -1: no page numbers
  std::string printer;  // "" the system's default printer
  ryvale::WaitHook waiting;
};

// Shows "Word処理中..." on ownerProgress (when given), with the seconds taken and a moving bar
// while it works, and carries the job out. Never raises; a failure comes back with the message
// for the operator.
ryvale::office::ActionResult ExecWord(ryvale::ProgressPanel* ownerProgress, const WordJob& job);

}  // namespace Mod6000
