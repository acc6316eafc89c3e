#pragma once
// A long .docx cut into sections that several LibreOffice processes convert to PDF side by side,
// the PDFs then joined: the pages come out as the whole document's, page numbers running on.
// A document is cut only before a paragraph that begins with a page break and holds text after
// it (a heading on a new page), where the layout of what follows cannot depend on what came
// before. Every section but the last ends with the paragraph the next one begins with, break and
// all: the page before the cut is then laid out as in the whole document, and the one page that
// paragraph adds is left out of the section's PDF. A document whose pages would not come out the
// same (fields in its body, more than one section of its own, numbered lists, footnotes, a header
// or footer with anything but the page number) is not cut.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ryvale::office {

struct DocxSections {
  std::vector<std::filesystem::path> files;  // the section documents, in order
  // The number its first page has when the pages carry their numbers (the footer's PAGE field),
  // from which the sections after the first are numbered on; 0 when no page shows its number.
  int first_page = 0;
};

// The body of word/document.xml cut into at most `most` sections of about `bytes_each` bytes or
// more each, each a whole document.xml as above; nullopt when it cannot be cut (fewer than two
// sections). `numbered` says whether a footer shows the page number: the section properties then
// have to say where the numbering starts, which *first_page receives (1 without numbers).
std::optional<std::vector<std::string>> CutDocumentXml(std::string_view xml, int most,
                                                       size_t bytes_each, bool numbered,
                                                       int* first_page);

// The package at `docx` cut as CutDocumentXml cuts its body, the sections written as
// "section1.docx", "section2.docx"... into the folder `folder` makes (asked only once there are
// sections to write; it may throw); nullopt when it is no package this can read or cannot be cut.
// A body too short for two sections is told from the package's directory, without reading it.
std::optional<DocxSections> CutDocx(const std::filesystem::path& docx, int most, size_t bytes_each,
                                    const std::function<std::filesystem::path()>& folder);

}  // namespace ryvale::office
