#pragma once
// A round's start list as the batch prints it after a build (スタートリスト of the round), on
// paper: its words with their boxes, through LibreOffice and pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "office/office_service.h"
#include "output/print_commands.h"
#include "output/programme_docx.h"
#include "output/read_back.h"

namespace ryvale::test {

// RYVALE_SCREENSHOTS=folder keeps the pages as `name`-N.png.
inline std::vector<Word> PrintedStartList(Database& db, int32_t event, int round,
                                          const std::filesystem::path& work,
                                          const std::string& name) {
  auto p =
      Frm0000Print::NextStartListParams(event, {"K0", "K" + std::to_string(round)}, 0, false, 1);
  EXPECT_TRUE(p);
  if (!p) return {};
  p->pmintAfterAction = office::kSaveOnly;
  p->pmstrFileName = (work / (name + ".docx")).string();
  EXPECT_TRUE(Frm9460::Writer(db, *p).Timer1_Timer().written);
  std::filesystem::path pdf;
  const office::ActionResult r = office::ConvertToPdf(p->pmstrFileName, work, &pdf);
  EXPECT_TRUE(r.ok) << r.message;
  if (!r.ok) return {};
  KeepPages(pdf, name);
  return PdfWords(pdf, work);
}

// The words of three digits: the bibs of the test meets.
inline bool IsBib(const Word& w) {
  return w.text.size() == 3 && w.text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace ryvale::test
