#pragma once
// The .docx package (DocxPackage): the fixed parts (font table, styles, footer, relationships,
// content types), the work folder they are written into and the packing with libzip. Parts are
// UTF-8, as the package format requires. The relationship IDs are fixed: "rId1" styles, "rId6"
// font table, "rId9" footer (only with page numbers); the body refers to the footer as "rId9".

#include <filesystem>
#include <string>
#include <string_view>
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

// Writes a new zip archive at zipPath (an existing file is replaced) holding the entries, in
// order, deflated. Throws ryvale::Error when it cannot be written.
void ZipEntries(const std::filesystem::path& zipPath, const std::vector<ZipEntry>& entries);

// Packs the parts of a package laid out in folder (word/..., _rels/.rels, [Content_Types].xml)
// into zipPath, each under its path relative to the folder ("word/document.xml").
void PackFolder(const std::filesystem::path& zipPath, const std::filesystem::path& folder);

// Reads a whole file; throws ryvale::Error when it cannot.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace Mod6001
