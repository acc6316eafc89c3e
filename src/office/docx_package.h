#pragma once
// The .docx package (DocxPackage): the fixed parts (font table, styles, footer, relationships,
// content types), the work folder they are written into and the packing with libzip. Parts are
// UTF-8, as the package format requires. The relationship IDs are fixed: "rId1" styles, "rId6"
// font table, "rId9" footer (only with page numbers); the body refers to the footer as "rId9".

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Mod6001 {

// WorkFolder/TEMPnnnn for the first nnnn from 0000 to 9999 for which neither a folder nor a file
// exists. The folder is created at once (exclusively), so that two runs never share one; throws
// ryvale::Error when the work folder cannot be written or every name is taken.
std::filesystem::path NewTempFolder();

// The fixed parts as text.
std::string FontTableXml();
std::string StylesXml();
std::string FooterXml();
std::string DocumentRelsXml(bool withFooter);
std::string RelsXml();
std::string ContentTypesXml(bool withFooter);
// The same with the core properties part (docProps/core.xml) related and typed.
std::string RelsXml(bool withCoreProps);
std::string ContentTypesXml(bool withFooter, bool withCoreProps);
// The core properties part: the document's title (escaped), nothing else.
std::string CorePropsXml(std::string_view title);

// The same written to a file (created or replaced); throw ryvale::Error when they cannot be.
void MakeXML_fontTable(const std::filesystem::path& path);
void MakeXML_styles(const std::filesystem::path& path);
void MakeXML_footer(const std::filesystem::path& path);
void MakeXML_document_xml_rels(const std::filesystem::path& path, bool withFooter);
void MakeXML_rels(const std::filesystem::path& path);
void MakeXML_Content_Types(const std::filesystem::path& path, bool withFooter);

// One named part of a package and its bytes.
using ZipEntry = std::pair<std::string, std::string>;

// The parts of a package of the body `document` (word/document.xml) with the fixed parts, the
// footer with its page number when asked, in the order the writers pack them.
std::vector<ZipEntry> PackageEntries(std::string document, bool withFooter);

// Writes a new zip archive at zipPath (an existing file is replaced) holding the entries, in
// order, deflated. Throws ryvale::Error when it cannot be written.
void ZipEntries(const std::filesystem::path& zipPath, const std::vector<ZipEntry>& entries);

// A part already deflated (raw deflate, as a zip entry holds it), with the CRC-32 and length of
// its text.
struct DeflatedPart {
  std::string name;
  std::string deflated;
  uint32_t crc = 0;
  uint64_t size = 0;
};

// The same archive with `first` as its first entry, taken as it is, then the entries.
void ZipEntries(const std::filesystem::path& zipPath, const DeflatedPart& first,
                const std::vector<ZipEntry>& entries);

// Deflates one part on a thread of its own while the part is still being written, to exactly the
// bytes ZipEntries would give it. The writer appends to its text and offers it now and then;
// the front written since the last offer is handed on once it is long enough.
class PartDeflater {
 public:
  PartDeflater();
  ~PartDeflater();
  PartDeflater(const PartDeflater&) = delete;
  PartDeflater& operator=(const PartDeflater&) = delete;

  void Offer(const std::string& text) {
    if (text.size() >= handed_ + kChunk) HandOn(text);
  }
  // The text was cut back to `size` (a step begun again): what was handed on beyond it is
  // deflated again.
  void Rewind(size_t size);
  // Whether any of the text was handed on (the thread runs from then on).
  bool Started() const { return worker_.joinable(); }
  // The whole part: hands on the rest of text and waits for the deflater. Once finished, the
  // part stays as it is (a packing tried again packs the same part).
  const DeflatedPart& Finish(std::string name, const std::string& text);

 private:
  static constexpr size_t kChunk = size_t{1} << 20;
  void HandOn(const std::string& text);
  void Start();
  void Work();

  size_t handed_ = 0;  // bytes of the text handed on
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> chunks_;
  std::string_view last_;  // the rest of the text at the end (Finish waits for it)
  bool restart_ = false, finish_ = false, stop_ = false, done_ = false;
  std::string failure_;
  DeflatedPart part_;
  std::thread worker_;
};

// Packs the parts of a package laid out in folder (word/..., _rels/.rels, [Content_Types].xml)
// into zipPath, each under its path relative to the folder ("word/document.xml").
void PackFolder(const std::filesystem::path& zipPath, const std::filesystem::path& folder);

// Reads a whole file; throws ryvale::Error when it cannot.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace Mod6001
