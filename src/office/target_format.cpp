#include "office/target_format.h"

#include <zip.h>

#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "core/prompter.h"

namespace fs = std::filesystem;

namespace ryvale::office {

namespace {

// A package's kind by the parts it names.
FileFormat ZipFormat(const fs::path& path) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
  if (!za) return FileFormat::kOtherZip;
  FileFormat f = FileFormat::kOtherZip;
  if (zip_name_locate(za, "word/document.xml", 0) >= 0) {
    f = FileFormat::kWordPackage;
  } else if (zip_name_locate(za, "xl/workbook.xml", 0) >= 0) {
    f = FileFormat::kExcelPackage;
  }
  zip_discard(za);
  return f;
}

}  // namespace

FileFormat FormatOfFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileFormat::kNone;
  char head[8] = {};
  in.read(head, sizeof head);
  const std::string_view magic(head, static_cast<size_t>(in.gcount()));
  if (magic.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return ZipFormat(path);
  if (magic.substr(0, 5) == "%PDF-") return FileFormat::kPdf;
  if (magic != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return FileFormat::kNone;
  // The directory of a compound file names its streams in UTF-16; a Word file has WordDocument.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const std::string kStream = [] {
    std::string s;
    for (char c : std::string_view("WordDocument")) s += std::string{c, '\0'};
    return s;
  }();
  return bytes.find(kStream) != std::string::npos ? FileFormat::kWord97 : FileFormat::kOther97;
}

std::string FormatName(FileFormat format) {
  switch (format) {
    case FileFormat::kWordPackage:
      return "Word文書(.docx)";
    case FileFormat::kExcelPackage:
      return "Excelブック(.xlsx)";
    case FileFormat::kOtherZip:
      return "ZIPファイル";
    case FileFormat::kWord97:
      return "Word 97-2003文書(.doc)";
    case FileFormat::kOther97:
      return "Office 97-2003形式のファイル";
    case FileFormat::kPdf:
      return "PDFファイル";
    case FileFormat::kNone:
      break;
  }
  return "ファイル";
}

bool AsksBeforeReplacing(const fs::path& target, FileFormat writing) {
  const FileFormat there = FormatOfFile(target);
  return there != FileFormat::kNone && there != writing;
}

bool MayReplaceWith(const fs::path& target, FileFormat writing) {
  if (!AsksBeforeReplacing(target, writing)) return true;
  const FileFormat there = FormatOfFile(target);
  return MsgBox("「" + target.filename().string() + "」は" + FormatName(there) + "です。\r\n" +
                    FormatName(writing) + "で置き換えますか？",
                MsgButtons::kYesNo, MsgIcon::kExclamation, "確認") == MsgAnswer::kYes;
}

}  // namespace ryvale::office
