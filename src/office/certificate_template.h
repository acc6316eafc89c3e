#pragma once
// The certificate template: a Word document (.docx) of the user's whose text holds «column»
// markers, one for each column of the certificate table it wants filled in. The template is
// only read. Merging repeats its body once per certificate, each on a page of its own (a section
// of the template's own page setup), with the markers replaced by the row's values; every other
// part of the package (styles, images, headers) is kept as it is.
//
// A marker may be split over several runs (Word does that after editing); the replacement takes
// the formatting of the run the marker starts in. Values are plain text: "&", "<" and ">" stay
// characters, control characters and broken UTF-8 never reach the XML.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "office/docx_package.h"

namespace ryvale::office {

// One certificate to print: the values by column name, and how many copies.
struct CertificateRow {
  std::map<std::string, std::string> values;
  int copies = 1;
};

class CertificateTemplate {
 public:
  // Reads the package at path, or from its bytes; nullopt with the operator's message in *why
  // when it cannot be used (missing, no .docx, body unreadable, no marker, an unknown marker).
  static std::optional<CertificateTemplate> Load(const std::filesystem::path& path,
                                                 std::string* why);
  static std::optional<CertificateTemplate> FromBytes(std::string_view bytes,
                                                      const std::string& name, std::string* why);

  // The column names of the markers in the order they first appear.
  const std::vector<std::string>& Markers() const { return markers_; }

  // The merged body part (word/document.xml).
  std::string MergeDocument(const std::vector<CertificateRow>& rows) const;
  // The whole package with the merged body, parts in the template's order.
  std::vector<Mod6001::ZipEntry> MergePackage(const std::vector<CertificateRow>& rows) const;

 private:
  struct Chunk {
    std::string text;  // literal XML
    int marker = -1;   // index into markers_ after the text, -1 for none
  };
  void AppendCopy(std::string& out, const std::vector<Chunk>& copy,
                  const CertificateRow& row) const;

  std::vector<Mod6001::ZipEntry> parts_;
  size_t document_index_ = 0;
  std::vector<std::string> markers_;
  std::string head_;           // the document up to the body's content
  std::vector<Chunk> middle_;  // one copy that ends its page
  std::vector<Chunk> last_;    // the last copy (the body's own section ends it)
  std::string tail_;           // the body's section properties and the rest
};

// The column names a marker may use (those of the certificate table). «総合順位» is the rank
// across the heats within the ranking group (a field event: the place, else the group's rank);
// «順位名» and «順位» say what a rank is a rank of: the heat and the place in it where the round
// has several heats ("2組", "1着"), else the ranking group, or the division for an athlete of
// none, and the rank within it ("高校", "1位").
const std::vector<std::string>& CertificateColumns();

// Text a value may put into XML: control characters other than tab become spaces, broken UTF-8
// and characters XML does not allow become "?", then "&", "<" and ">" are escaped.
std::string CertificateText(std::string_view value);

}  // namespace ryvale::office
