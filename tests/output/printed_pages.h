#pragma once
// The pages of a workbook as LibreOffice prints it, and whether LibreOffice is there to ask.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "core/office_probes.h"
#include "office/office_service.h"

namespace ryvale::test {

inline bool HaveLibreOffice() {
  return RunProgram({"soffice", "--version"}, std::chrono::seconds(30)).finished;
}

// Pages of the PDF LibreOffice makes of `workbook` in outDir; -1 (and a failure) when it made none.
inline int PrintedPages(const std::filesystem::path& workbook,
                        const std::filesystem::path& outDir) {
  std::filesystem::path pdf;
  const office::ActionResult r = office::ConvertToPdf(workbook, outDir, &pdf);
  if (!r.ok) {
    ADD_FAILURE() << r.message;
    return -1;
  }
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                                        std::sregex_iterator()));
}

}  // namespace ryvale::test
