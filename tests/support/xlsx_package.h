#pragma once
// The smallest workbook package the reader takes: one sheet "データ" of the given sheet data,
// with more of the workbook part and more parts when a case needs them. For the workbook tests
// and the reader's benchmark.

#include <filesystem>
#include <string>
#include <vector>

#include "office/docx_package.h"
#include "support/temp_dir.h"

namespace ryvale::test {

// A package of one sheet built from parts given here.
inline std::string Package(const std::string& sheet_data, const std::string& extra_workbook = "",
                           const std::vector<Mod6001::ZipEntry>& extra = {}) {
  TempDir dir;
  std::vector<Mod6001::ZipEntry> parts{
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/"
       ">"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "</Types>"},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"xl/workbook.xml\"/>"
       "</Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<sheets><sheet name=\"データ\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" +
           extra_workbook + "</workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/>"
       "</Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet "
       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           sheet_data + "</sheetData></worksheet>"}};
  parts.insert(parts.end(), extra.begin(), extra.end());
  const std::filesystem::path file = dir.path() / "p.xlsx";
  Mod6001::ZipEntries(file, parts);
  return Mod6001::ReadFileBytes(file);
}

}  // namespace ryvale::test
