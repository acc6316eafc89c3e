#include "office/docx_package.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/error.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "office/docx_text.h"

namespace fs = std::filesystem;

namespace Mod6001 {

namespace {

constexpr const char* kMincho = "ＭＳ 明朝";
constexpr const char* kGothic = "ＭＳ ゴシック";
constexpr const char* kXmlDecl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string Fonts(const char* face) {
  return std::string("<w:rFonts w:ascii=\"") + face + "\" w:eastAsia=\"" + face + "\" w:hAnsi=\"" +
         face + "\"/>";
}

struct ParaStyle {
  const char* id;
  const char* name;
  const char* based;    // "" for the default style itself
  const char* font;     // nullptr: inherited
  int half_points;      // 0: inherited
  int line_twips;       // exact line height; 0: inherited
  const char* jc;       // nullptr: inherited
  const char* extra_r;  // further run properties, after the size (colour: no size; underline)
};

// Sizes in half points, lines in twips (exact).
const ParaStyle kParaStyles[] = {
    {"P01", "種目見出し", "P0", kGothic, 36, 400, "left", ""},
    {"P02", "組見出し", "P0", kGothic, 22, 280, "left", ""},
    {"P03", "レーン", "P0", kMincho, 22, 280, "right", ""},
    {"P04", "ナンバー", "P0", kGothic, 21, 280, "right", ""},
    {"P05", "競技者所属", "P0", kMincho, 22, 280, "distribute", ""},
    {"P05_10", "競技者所属10pt", "P0", kMincho, 20, 180, "distribute", ""},
    {"P05_10G", "出場者", "P05_10", kGothic, 0, 0, nullptr, ""},
    {"P05_09", "競技者所属09pt", "P0", kMincho, 18, 180, "distribute", ""},
    {"P05R", "競技者所属ルビ", "P0", kMincho, 10, 100, "left", ""},
    {"P05_GR", "大会記録表示", "P0", kMincho, 22, 220, "distribute", ""},
    {"P05_GR2", "大会記録表示2", "P0", kMincho, 22, 220, "left", ""},
    {"P05_TM", "開始時刻表示", "P0", kMincho, 22, 220, "right", ""},
    {"P05_BLU", "出場種目_青", "P0", nullptr, 0, 0, nullptr, "<w:color w:val=\"0000FF\"/>"},
    {"P05_RED", "出場種目_赤", "P0", nullptr, 0, 0, nullptr, "<w:color w:val=\"FF0000\"/>"},
    {"P05_GRE", "出場種目_緑", "P0", nullptr, 0, 0, nullptr, "<w:color w:val=\"008000\"/>"},
    {"P06", "学年", "P0", kMincho, 22, 280, "center", ""},
    {"P07", "リレーレーン", "P0", kGothic, 22, 280, "center", ""},
    {"P08", "リレーチーム", "P0", kGothic, 22, 280, "distribute", ""},
    {"P08_10", "リレーチーム10pt", "P0", kGothic, 20, 180, "distribute", ""},
    {"P09", "記入欄", "P0", kMincho, 21, 280, "left", "<w:u w:val=\"single\"/>"},
    {"P0A", "記録", "P0", kGothic, 22, 280, "left", ""},
    {"P0A_09", "記録2", "P0", kGothic, 18, 180, "left", ""},
    {"P0A_07", "記録3", "P0", kGothic, 14, 100, "left", ""},
    {"P0A_C", "大会記録", "P0", kGothic, 22, 220, "center", ""},
    {"P0B", "所属別結果オーダー走者名", "P0", nullptr, 18, 220, "distribute", ""},
    {"P0E", "ラウンド見出し", "P0", kGothic, 28, 280, "left", ""},
};

std::string TableBorders(bool with) {
  if (!with) {
    return "<w:tblBorders><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/><w:bottom "
           "w:val=\"nil\"/><w:right w:val=\"nil\"/><w:insideH w:val=\"nil\"/><w:insideV "
           "w:val=\"nil\"/></w:tblBorders>";
  }
  const char* outer = "w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"";
  const char* inner = "w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"";
  return std::string("<w:tblBorders><w:top ") + outer + "/><w:left " + outer + "/><w:bottom " +
         outer + "/><w:right " + outer + "/><w:insideH " + inner + "/><w:insideV " + inner +
         "/></w:tblBorders>";
}

constexpr const char* kZeroMargins =
    "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"0\" w:type=\"dxa\"/>"
    "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>";

std::string TableStyle(const char* id, const char* name, bool borders, bool vcenter,
                       bool centred_gothic) {
  std::string s = std::string("<w:style w:type=\"table\" w:styleId=\"") + id +
                  "\"><w:name w:val=\"" + name + "\"/><w:basedOn w:val=\"T0\"/>";
  if (centred_gothic) {
    s += "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr>" + Fonts(kGothic) +
         "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr>";
  }
  s += "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>" + TableBorders(borders) + kZeroMargins +
       "</w:tblPr>";
  if (vcenter) s += "<w:tcPr><w:vAlign w:val=\"center\"/></w:tcPr>";
  s += "</w:style>";
  return s;
}

}  // namespace

fs::path NewTempFolder() { return Mod0000::NewTempFolderName(""); }

std::string FontTableXml() {
  std::string s = kXmlDecl;
  s += std::string("<w:fonts xmlns:w=\"") + kW + "\">";
  s += std::string("<w:font w:name=\"") + kMincho +
       "\"><w:altName w:val=\"IPAMincho\"/><w:charset w:val=\"80\"/><w:family "
       "w:val=\"roman\"/><w:pitch w:val=\"fixed\"/></w:font>";
  s += std::string("<w:font w:name=\"") + kGothic +
       "\"><w:altName w:val=\"IPAGothic\"/><w:charset w:val=\"80\"/><w:family "
       "w:val=\"modern\"/><w:pitch w:val=\"fixed\"/></w:font>";
  s += "</w:fonts>";
  return s;
}

std::string StylesXml() {
  std::string s = kXmlDecl;
  s += std::string("<w:styles xmlns:w=\"") + kW + "\">";
  // Latin text in Japanese too: a LibreOffice without the program's font mapping (the desktop's,
  // opening a saved file) then finds a Japanese face for the office face's letters and digits,
  // half-width as the fit rule counts them, instead of a wider Latin face that wraps "10".
  s += "<w:docDefaults><w:rPrDefault><w:rPr>" + Fonts(kMincho) +
       "<w:kern w:val=\"2\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang w:val=\"ja-JP\" "
       "w:eastAsia=\"ja-JP\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing "
       "w:after=\"0\" w:line=\"280\" w:lineRule=\"exact\"/></w:pPr></w:pPrDefault>"
       "</w:docDefaults>";
  s += "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"P0\"><w:name "
       "w:val=\"Normal\"/><w:qFormat/><w:pPr><w:widowControl w:val=\"0\"/><w:autoSpaceDE "
       "w:val=\"0\"/><w:autoSpaceDN w:val=\"0\"/><w:spacing w:after=\"0\" w:line=\"280\" "
       "w:lineRule=\"exact\"/><w:jc w:val=\"both\"/></w:pPr><w:rPr>" +
       Fonts(kMincho) + "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr></w:style>";
  for (const ParaStyle& p : kParaStyles) {
    s += std::string("<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"") + p.id +
         "\"><w:name w:val=\"" + p.name + "\"/><w:basedOn w:val=\"" + p.based + "\"/><w:pPr>";
    if (p.line_twips) {
      s += "<w:spacing w:line=\"" + std::to_string(p.line_twips) + "\" w:lineRule=\"exact\"/>";
    }
    if (p.jc) s += std::string("<w:jc w:val=\"") + p.jc + "\"/>";
    s += "</w:pPr><w:rPr>";
    if (p.font) s += Fonts(p.font);
    if (p.half_points) {
      s += "<w:sz w:val=\"" + std::to_string(p.half_points) + "\"/><w:szCs w:val=\"" +
           std::to_string(p.half_points) + "\"/>";
    }
    s += p.extra_r;
    s += "</w:rPr></w:style>";
  }
  s += "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\"><w:name "
       "w:val=\"Default Paragraph Font\"/></w:style>";
  s += "<w:style w:type=\"character\" w:customStyle=\"1\" w:styleId=\"C1\"><w:name "
       "w:val=\"風速\"/><w:rPr>" +
       Fonts(kGothic) + "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr></w:style>";
  s += std::string(
           "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"T0\"><w:name "
           "w:val=\"Normal Table\"/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>") +
       kZeroMargins + "</w:tblPr></w:style>";
  s += TableStyle("T01", "Table Grid", false, false, false);
  s += TableStyle("T02", "Table Lines", true, true, true);
  s += TableStyle("T03", "Table Inner", false, true, false);
  s += TableStyle("T04", "Table Lines Plain", true, true, false);
  s += "</w:styles>";
  return s;
}

std::string FooterXml() {
  std::string s = kXmlDecl;
  s += std::string("<w:ftr xmlns:w=\"") + kW +
       "\"><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:fldChar "
       "w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE "
       "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t>"
       "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p></w:ftr>";
  return s;
}

std::string DocumentRelsXml(bool withFooter) {
  std::string s = kXmlDecl;
  s += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
       "Target=\"styles.xml\"/>"
       "<Relationship Id=\"rId6\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable\" "
       "Target=\"fontTable.xml\"/>";
  if (withFooter) {
    s += "<Relationship Id=\"rId9\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
         "Target=\"footer.xml\"/>";
  }
  s += "</Relationships>";
  return s;
}

std::string RelsXml() { return RelsXml(false); }

std::string RelsXml(bool withCoreProps) {
  std::string s = kXmlDecl;
  s += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"word/document.xml\"/>";
  if (withCoreProps) {
    s += "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
         "core-properties\" Target=\"docProps/core.xml\"/>";
  }
  s += "</Relationships>";
  return s;
}

std::string CorePropsXml(std::string_view title) {
  std::string s = kXmlDecl;
  s += "<cp:coreProperties "
       "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
       XmlEscape(title) + "</dc:title></cp:coreProperties>";
  return s;
}

std::string ContentTypesXml(bool withFooter) { return ContentTypesXml(withFooter, false); }

std::string ContentTypesXml(bool withFooter, bool withCoreProps) {
  std::string s = kXmlDecl;
  s += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/"
       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
       "<Override PartName=\"/word/styles.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
       "<Override PartName=\"/word/fontTable.xml\" "
       "ContentType=\"application/"
       "vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml\"/>";
  if (withFooter) {
    s += "<Override PartName=\"/word/footer.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>";
  }
  if (withCoreProps) {
    s += "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
  }
  s += "</Types>";
  return s;
}

std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw ryvale::Error(ryvale::errnum::kFileNotFound, "ファイルを読めません: " + path.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const fs::path& path, std::string_view bytes) {
  // The system's reason goes with the error: a full disk is told as one.
  const auto fail = [&] {
    const int e = errno;
    throw ryvale::Error(ryvale::errnum::kPathNotFound,
                        "ファイルを書けません: " + path.string() +
                            (e ? std::string(" (") + std::strerror(e) + ")" : std::string()));
  };
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) fail();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) fail();
}

void MakeXML_fontTable(const fs::path& path) { WriteFileBytes(path, FontTableXml()); }
void MakeXML_styles(const fs::path& path) { WriteFileBytes(path, StylesXml()); }
void MakeXML_footer(const fs::path& path) { WriteFileBytes(path, FooterXml()); }
void MakeXML_document_xml_rels(const fs::path& path, bool withFooter) {
  WriteFileBytes(path, DocumentRelsXml(withFooter));
}
void MakeXML_rels(const fs::path& path) { WriteFileBytes(path, RelsXml()); }
void MakeXML_Content_Types(const fs::path& path, bool withFooter) {
  WriteFileBytes(path, ContentTypesXml(withFooter));
}

namespace {

// A zip source that gives a part's deflated bytes as they are, so that the archive keeps them.
struct RawSource {
  const DeflatedPart* part;
  time_t mtime;
  zip_uint64_t at = 0;
  zip_error_t error;
};

zip_int64_t ServeRaw(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<RawSource*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      s->at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const zip_uint64_t n = std::min<zip_uint64_t>(len, s->part->deflated.size() - s->at);
      std::memcpy(data, s->part->deflated.data() + s->at, n);
      s->at += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
      if (!st) return -1;
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                  ZIP_STAT_MTIME | ZIP_STAT_ENCRYPTION_METHOD;
      st->size = s->part->size;
      st->comp_size = s->part->deflated.size();
      st->comp_method = ZIP_CM_DEFLATE;
      st->crc = s->part->crc;
      st->mtime = s->mtime;
      st->encryption_method = ZIP_EM_NONE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&s->error);
      delete s;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// libzip's own deflate settings (level 6, the largest memory level), so a part deflated here is
// byte for byte the entry libzip would write.
constexpr int kLevel = 6;
constexpr int kMemLevel = 9;

void AddEntries(zip_t* za, const std::vector<ZipEntry>& entries) {
  for (const ZipEntry& e : entries) {
    zip_source_t* src = zip_source_buffer(za, e.second.data(), e.second.size(), 0);
    if (!src) {
      zip_discard(za);
      throw ryvale::Error(ryvale::errnum::kOverflow, "zip に追加できません: " + e.first);
    }
    zip_int64_t idx = zip_file_add(za, e.first.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      zip_source_free(src);
      zip_discard(za);
      throw ryvale::Error(ryvale::errnum::kOverflow, "zip に追加できません: " + e.first);
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, kLevel);
  }
}

zip_t* OpenNewZip(const fs::path& zipPath) {
  int err = 0;
  zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) {
    throw ryvale::Error(ryvale::errnum::kPathNotFound, "zip を作成できません: " + zipPath.string());
  }
  return za;
}

void CloseZip(zip_t* za, const fs::path& zipPath) {
  if (zip_close(za) != 0) {
    std::string why = zip_strerror(za);
    zip_discard(za);
    throw ryvale::Error(ryvale::errnum::kPathNotFound,
                        "zip を書き込めません: " + zipPath.string() + " (" + why + ")");
  }
}

}  // namespace

std::vector<ZipEntry> PackageEntries(std::string document, bool withFooter) {
  std::vector<ZipEntry> entries;
  entries.emplace_back("word/document.xml", std::move(document));
  entries.emplace_back("word/fontTable.xml", FontTableXml());
  entries.emplace_back("word/styles.xml", StylesXml());
  if (withFooter) entries.emplace_back("word/footer.xml", FooterXml());
  entries.emplace_back("word/_rels/document.xml.rels", DocumentRelsXml(withFooter));
  entries.emplace_back("_rels/.rels", RelsXml());
  entries.emplace_back("[Content_Types].xml", ContentTypesXml(withFooter));
  return entries;
}

void ZipEntries(const fs::path& zipPath, const std::vector<ZipEntry>& entries) {
  zip_t* za = OpenNewZip(zipPath);
  AddEntries(za, entries);
  CloseZip(za, zipPath);
}

void ZipEntries(const fs::path& zipPath, const DeflatedPart& first,
                const std::vector<ZipEntry>& entries) {
  zip_t* za = OpenNewZip(zipPath);
  auto* state = new RawSource{&first, std::time(nullptr), 0, {}};
  zip_error_init(&state->error);
  zip_source_t* src = zip_source_function(za, ServeRaw, state);
  if (!src) {
    zip_error_fini(&state->error);
    delete state;
    zip_discard(za);
    throw ryvale::Error(ryvale::errnum::kOverflow, "zip に追加できません: " + first.name);
  }
  zip_int64_t idx = zip_file_add(za, first.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (idx < 0) {
    zip_source_free(src);
    zip_discard(za);
    throw ryvale::Error(ryvale::errnum::kOverflow, "zip に追加できません: " + first.name);
  }
  zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, kLevel);
  AddEntries(za, entries);
  CloseZip(za, zipPath);
}

// ---- the part deflated while it is written ------------------------------------------------

PartDeflater::PartDeflater() = default;

void PartDeflater::Start() {
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

PartDeflater::~PartDeflater() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void PartDeflater::HandOn(const std::string& text) {
  Start();
  std::string chunk(text, handed_);
  handed_ = text.size();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chunks_.push_back(std::move(chunk));
  }
  wake_.notify_all();
}

void PartDeflater::Rewind(size_t size) {
  if (size >= handed_) return;
  handed_ = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chunks_.clear();
    last_ = {};
    restart_ = true;
  }
  wake_.notify_all();
}

const DeflatedPart& PartDeflater::Finish(std::string name, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_ && failure_.empty()) return part_;
  }
  if (text.size() < handed_) Rewind(0);
  Start();
  std::unique_lock<std::mutex> lock(mutex_);
  // The rest is deflated where it stands, without a copy: the text lives until the end.
  last_ = std::string_view(text).substr(handed_);
  handed_ = text.size();
  finish_ = true;
  wake_.notify_all();
  wake_.wait(lock, [&] { return done_; });
  if (!failure_.empty()) throw ryvale::Error(ryvale::errnum::kOverflow, failure_);
  part_.name = std::move(name);
  return part_;
}

void PartDeflater::Work() {
  z_stream z{};
  const bool ready =
      deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  std::string out(size_t{1} << 18, '\0');
  // Deflates `in` (or ends the stream) into the part.
  auto run = [&](const std::string_view* in, int flush) {
    if (in) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in->data()));
      z.avail_in = static_cast<uInt>(in->size());
      part_.crc = static_cast<uint32_t>(
          crc32_z(part_.crc, reinterpret_cast<const Bytef*>(in->data()), in->size()));
      part_.size += in->size();
    }
    int rc = Z_OK;
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      rc = deflate(&z, flush);
      part_.deflated.append(out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc == Z_OK));
    if (rc == Z_STREAM_ERROR) failure_ = "部品を圧縮できません";
  };
  std::unique_lock<std::mutex> lock(mutex_);
  if (!ready) failure_ = "部品を圧縮できません";
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || restart_ || !chunks_.empty() || (finish_ && !done_); });
    if (stop_) break;
    if (restart_) {
      restart_ = false;
      if (ready) deflateReset(&z);
      part_ = DeflatedPart();
      continue;
    }
    if (!chunks_.empty()) {
      std::string chunk = std::move(chunks_.front());
      chunks_.pop_front();
      lock.unlock();
      const std::string_view view(chunk);
      if (ready) run(&view, Z_NO_FLUSH);
      lock.lock();
      continue;
    }
    if (!last_.empty()) {
      const std::string_view view = last_;
      last_ = {};
      lock.unlock();
      if (ready) run(&view, Z_NO_FLUSH);
      lock.lock();
      continue;
    }
    // Finished and every chunk deflated.
    if (ready && failure_.empty()) run(nullptr, Z_FINISH);
    done_ = true;
    wake_.notify_all();
  }
  if (ready) deflateEnd(&z);
}

void PackFolder(const fs::path& zipPath, const fs::path& folder) {
  std::vector<ZipEntry> entries;
  // The folders word and _rels, then the content types, as the package was always laid out.
  for (const char* sub : {"word", "_rels"}) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder / sub)) {
      for (const auto& e : fs::recursive_directory_iterator(folder / sub)) {
        if (e.is_regular_file()) files.push_back(e.path());
      }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      entries.emplace_back(fs::relative(f, folder).generic_string(), ReadFileBytes(f));
    }
  }
  entries.emplace_back("[Content_Types].xml", ReadFileBytes(folder / "[Content_Types].xml"));
  ZipEntries(zipPath, entries);
}

}  // namespace Mod6001
