#pragma once
// A finished document as a reader's tools see it again: the words of its PDF with their boxes
// (pdftotext), its pages, and a saved file read back by LibreOffice into WordprocessingML.

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "core/office_probes.h"
#include "support/build_paths.h"

namespace ryvale::test {

// With RYVALE_SCREENSHOTS=folder, the pages of `pdf` are kept there as `name`-N.png to be looked at.
inline void KeepPages(const std::filesystem::path& pdf, const std::string& name) {
  const char* shots = std::getenv("RYVALE_SCREENSHOTS");
  if (!shots) return;
  RunProgram({"pdftoppm", "-png", "-r", "80", pdf.string(),
              (std::filesystem::path(shots) / name).string()},
             std::chrono::seconds(60));
}

// One word of a PDF page with its box.
struct Word {
  std::string text;
  double x = 0, y = 0, x1 = 0;
  int page = 0;
};

inline std::vector<Word> PdfWords(const std::filesystem::path& pdf,
                                  const std::filesystem::path& work) {
  const std::filesystem::path html = work / (pdf.stem().string() + ".words.html");
  ProgramRun run = RunProgram({"pdftotext", "-bbox-layout", pdf.string(), html.string()},
                              std::chrono::seconds(60));
  EXPECT_TRUE(run.started && run.exit_code == 0) << "pdftotext -bbox-layout failed";
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(html.c_str()));
  std::vector<Word> words;
  int page = 0;
  for (const pugi::xpath_node& pn : doc.select_nodes("//page")) {
    ++page;
    for (const pugi::xpath_node& wn : pn.node().select_nodes(".//word")) {
      Word w;
      w.text = wn.node().text().get();
      w.x = wn.node().attribute("xMin").as_double();
      w.y = wn.node().attribute("yMin").as_double();
      w.x1 = wn.node().attribute("xMax").as_double();
      w.page = page;
      words.push_back(w);
    }
  }
  return words;
}

// The lines of a PDF as pdftotext lays them out: each line's words joined by single spaces.
inline std::vector<std::string> PdfLines(const std::filesystem::path& pdf,
                                         const std::filesystem::path& work) {
  const std::filesystem::path html = work / (pdf.stem().string() + ".lines.html");
  ProgramRun run = RunProgram({"pdftotext", "-bbox-layout", pdf.string(), html.string()},
                              std::chrono::seconds(60));
  EXPECT_TRUE(run.started && run.exit_code == 0);
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(html.c_str()));
  std::vector<std::string> lines;
  for (const pugi::xpath_node& l : doc.select_nodes("//line")) {
    std::string text;
    for (pugi::xml_node w : l.node().children("word")) {
      if (!text.empty()) text += ' ';
      text += w.text().get();
    }
    lines.push_back(text);
  }
  return lines;
}

inline int PdfPages(const std::filesystem::path& pdf) {
  ProgramRun run = RunProgram({"pdfinfo", pdf.string()}, std::chrono::seconds(30));
  const size_t at = run.output.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(run.output.c_str() + at + 6);
}

// One part of a zip package as text; "" when it has none of that name.
inline std::string ZipPart(const std::filesystem::path& package, const char* name) {
  int err = 0;
  zip_t* za = zip_open(package.c_str(), ZIP_RDONLY, &err);
  if (!za) return "";
  std::string bytes;
  zip_stat_t st;
  if (zip_stat(za, name, 0, &st) == 0) {
    bytes.resize(st.size);
    zip_file_t* f = zip_fopen(za, name, 0);
    if (f) {
      if (zip_fread(f, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) bytes.clear();
      zip_fclose(f);
    }
  }
  zip_close(za);
  return bytes;
}

// A saved document as LibreOffice reads it back, written again as .docx into outDir.
inline std::filesystem::path ReadBackAsDocx(const std::filesystem::path& document,
                                            const std::filesystem::path& outDir,
                                            const std::filesystem::path& work) {
  std::filesystem::create_directories(outDir);
  const ProgramRun run =
      RunProgram({"soffice", "-env:UserInstallation=file://" + (work / "profile").string(),
                  "--headless", "--norestore", "--convert-to", "docx:MS Word 2007 XML", "--outdir",
                  outDir.string(), document.string()},
                 std::chrono::seconds(180),
                 {"FONTCONFIG_FILE=" +
                  (std::filesystem::path(RYVALE_BUILD_DIR) / "ryvale-fonts.conf").string()});
  EXPECT_TRUE(run.started && run.exit_code == 0) << run.error_output;
  return outDir / (document.stem().string() + ".docx");
}

// A saved document as a LibreOffice other than the program's prints it: the desktop's, which
// knows nothing of the program's font mapping (only the system's fontconfig), its PDF in outDir.
inline std::filesystem::path PdfWithoutFontMapping(const std::filesystem::path& document,
                                                   const std::filesystem::path& outDir,
                                                   const std::filesystem::path& work) {
  std::filesystem::create_directories(outDir);
  const ProgramRun run =
      RunProgram({"soffice", "-env:UserInstallation=file://" + (work / "desktop-profile").string(),
                  "--headless", "--norestore", "--convert-to", "pdf", "--outdir", outDir.string(),
                  document.string()},
                 std::chrono::seconds(180),
                 {"XDG_CACHE_HOME=" + (work / "desktop-cache").string()});
  EXPECT_TRUE(run.started && run.exit_code == 0) << run.error_output;
  return outDir / (document.stem().string() + ".pdf");
}

// The table rows of a WordprocessingML document.
inline int DocxTableRows(const std::string& documentXml) {
  pugi::xml_document doc;
  if (!doc.load_string(documentXml.c_str())) return -1;
  return static_cast<int>(doc.select_nodes("//w:tbl/w:tr").size());
}

}  // namespace ryvale::test
