#pragma once
// What kind of document already stands under a target name, and the question asked before a
// writer puts a document of another kind there. The programme, the lists by affiliation and
// their older .doc twins can be given the same name; a Word 97 file written silently over the
// .docx of another form (or the other way round) would lose the operator's document without a
// word. A file of the writer's own kind (the one the dialog wrote before) is replaced whole as
// ever, and so is anything that is no document this program knows.

#include <filesystem>
#include <string>

namespace ryvale::office {

enum class FileFormat {
  kNone,          // no file, an empty file, or bytes of no document kind known here
  kWordPackage,   // .docx (a package with word/document.xml)
  kExcelPackage,  // .xlsx (a package with xl/workbook.xml)
  kOtherZip,      // any other zip archive
  kWord97,        // .doc (a compound file holding the WordDocument stream)
  kOther97,       // any other compound file (.xls, .ppt)
  kPdf,
};

// The kind of the file at path, read from its bytes.
FileFormat FormatOfFile(const std::filesystem::path& path);

// The name the operator reads for a kind ("Word文書(.docx)").
std::string FormatName(FileFormat format);

// Whether MayReplaceWith asks before a document of kind `writing` goes to target: a file of
// another known kind is there.
bool AsksBeforeReplacing(const std::filesystem::path& target, FileFormat writing);

// True when a document of kind `writing` may be put at target: nothing of another known kind is
// there, or the operator answered Yes to the question.
bool MayReplaceWith(const std::filesystem::path& target, FileFormat writing);

}  // namespace ryvale::office
