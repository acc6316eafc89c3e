#include "office/certificate_template.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <tuple>

namespace ryvale::office {

namespace fs = std::filesystem;

namespace {

constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kOpen = "\xC2\xAB";   // «
constexpr const char* kClose = "\xC2\xBB";  // »
constexpr size_t kMaxPartBytes = size_t{64} << 20;
constexpr size_t kMaxPackageBytes = size_t{256} << 20;
constexpr size_t kMaxDepth = 400;
constexpr size_t kMaxMarkerBytes = 60;

std::string Unreadable(const std::string& name) {
  return "記録証のひな形をWord文書（.docx）として読めません。\n" + name;
}

// The package's parts in order; false when the bytes are no zip archive this can read.
bool ReadParts(std::string_view bytes, std::vector<Mod6001::ZipEntry>* parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!src) {
    zip_error_fini(&error);
    return false;
  }
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!za) {
    zip_source_free(src);
    return false;
  }
  bool ok = true;
  size_t total = 0;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  std::set<std::string> seen;
  for (zip_int64_t i = 0; ok && i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) {
      ok = false;
      break;
    }
    std::string name = st.name;
    if (name.empty() || name.back() == '/') continue;
    if (st.size > kMaxPartBytes || (total += st.size) > kMaxPackageBytes) {
      ok = false;
      break;
    }
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    if (!f) {
      ok = false;
      break;
    }
    std::string data(static_cast<size_t>(st.size), '\0');
    zip_int64_t got = 0;
    while (got < static_cast<zip_int64_t>(data.size())) {
      const zip_int64_t r = zip_fread(f, data.data() + got, data.size() - got);
      if (r <= 0) break;
      got += r;
    }
    zip_fclose(f);
    if (got != static_cast<zip_int64_t>(data.size())) {
      ok = false;
      break;
    }
    if (seen.insert(name).second) parts->emplace_back(std::move(name), std::move(data));
  }
  zip_discard(za);
  return ok;
}

// The main document part named by the package relationships, else the usual name.
std::string DocumentPartName(const std::vector<Mod6001::ZipEntry>& parts) {
  for (const auto& [name, bytes] : parts) {
    if (name != "_rels/.rels") continue;
    pugi::xml_document rels;
    if (!rels.load_buffer(bytes.data(), bytes.size())) break;
    for (pugi::xml_node r : rels.document_element().children()) {
      const std::string type = r.attribute("Type").as_string();
      const std::string suffix = "/officeDocument";
      if (type.size() >= suffix.size() &&
          type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0) {
        std::string target = r.attribute("Target").as_string();
        while (!target.empty() && target.front() == '/') target.erase(0, 1);
        if (!target.empty()) return target;
      }
    }
  }
  return "word/document.xml";
}

// Depth of the deepest element, counted without recursion.
size_t Depth(pugi::xml_node root) {
  size_t deepest = 0;
  std::vector<std::pair<pugi::xml_node, size_t>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    if (deepest > kMaxDepth) return deepest;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
      stack.emplace_back(c, depth + 1);
    }
  }
  return deepest;
}

// Element names in the document's own prefix of the WordprocessingML namespace.
class Names {
 public:
  explicit Names(pugi::xml_node root) {
    for (pugi::xml_attribute a : root.attributes()) {
      const std::string n = a.name();
      if (std::string(a.value()) != kW) continue;
      if (n == "xmlns") {
        prefix_.clear();
        return;
      }
      if (n.rfind("xmlns:", 0) == 0) {
        prefix_ = n.substr(6) + ":";
        return;
      }
    }
  }
  std::string operator()(const char* local) const { return prefix_ + local; }
  bool Is(pugi::xml_node n, const char* local) const {
    const char* name = n.name();
    return n.type() == pugi::node_element &&
           std::string_view(name).size() == prefix_.size() + std::strlen(local) &&
           std::string_view(name).substr(0, prefix_.size()) == prefix_ &&
           std::string_view(name).substr(prefix_.size()) == local;
  }

 private:
  std::string prefix_ = "w:";
};

// Every element below root (root itself not), in document order, without recursion; elements
// for which `stop` holds are listed but not entered.
template <typename Stop>
std::vector<pugi::xml_node> Descendants(pugi::xml_node root, Stop stop) {
  std::vector<pugi::xml_node> out;
  std::vector<pugi::xml_node> stack;
  for (pugi::xml_node c = root.last_child(); c; c = c.previous_sibling()) stack.push_back(c);
  while (!stack.empty()) {
    pugi::xml_node n = stack.back();
    stack.pop_back();
    if (n.type() != pugi::node_element) continue;
    out.push_back(n);
    if (stop(n)) continue;
    for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling()) stack.push_back(c);
  }
  return out;
}

std::string TextOf(pugi::xml_node t) {
  std::string s;
  for (pugi::xml_node c = t.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
  }
  return s;
}

void SetText(pugi::xml_node t, const std::string& text) {
  while (t.first_child()) t.remove_child(t.first_child());
  t.append_child(pugi::node_pcdata).set_value(text.c_str());
  if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
}

// Mail-merge fields of a template made for Word's own merge: the field code goes, the text it
// shows (the «column» marker) stays.
void UnwrapMergeFields(pugi::xml_node body, const Names& w) {
  const std::vector<pugi::xml_node> all = Descendants(body, [](pugi::xml_node) { return false; });
  for (pugi::xml_node n : all) {
    if (!w.Is(n, "fldSimple")) continue;
    const std::string instr = n.attribute(w("instr").c_str()).as_string();
    if (instr.find("MERGEFIELD") == std::string::npos) continue;
    pugi::xml_node parent = n.parent();
    while (n.first_child()) parent.insert_move_before(n.first_child(), n);
    parent.remove_child(n);
  }
  // Complex fields: the runs of begin, code and separator, and the end, within one paragraph.
  // Only runs that hold nothing but the field's own pieces go (so that nothing else is lost).
  auto pure = [&](pugi::xml_node r) {
    for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      if (!w.Is(c, "rPr") && !w.Is(c, "fldChar") && !w.Is(c, "instrText")) return false;
    }
    return true;
  };
  std::vector<pugi::xml_node> drop;
  for (pugi::xml_node p : Descendants(body, [](pugi::xml_node) { return false; })) {
    if (!w.Is(p, "p")) continue;
    std::vector<pugi::xml_node> field;  // runs of the field being read
    bool inCode = false, merge = false, inField = false, clean = true;
    for (pugi::xml_node r = p.first_child(); r; r = r.next_sibling()) {
      if (!w.Is(r, "r")) continue;
      pugi::xml_node fc = r.child(w("fldChar").c_str());
      const std::string type = fc ? fc.attribute(w("fldCharType").c_str()).as_string() : "";
      if (type == "begin" && !inField) {
        inField = inCode = true;
        merge = false;
        field = {r};
        clean = pure(r);
      } else if (inField && inCode && type == "separate") {
        field.push_back(r);
        clean = clean && pure(r);
        inCode = false;
      } else if (inField && type == "end") {
        field.push_back(r);
        clean = clean && pure(r);
        if (merge && clean) drop.insert(drop.end(), field.begin(), field.end());
        inField = inCode = false;
        field.clear();
      } else if (inField && inCode) {
        field.push_back(r);
        clean = clean && pure(r);
        pugi::xml_node it = r.child(w("instrText").c_str());
        if (it && TextOf(it).find("MERGEFIELD") != std::string::npos) merge = true;
      }
    }
  }
  for (pugi::xml_node r : drop) r.parent().remove_child(r);
}

// A private-use pair that the document does not hold, for the places values go.
bool FreeSentinel(const std::string& serialized, std::string* open, std::string* close) {
  for (char32_t c = 0xE000; c + 1 <= 0xF8FF; c += 2) {
    auto utf8 = [](char32_t cp) {
      std::string s;
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
      return s;
    };
    *open = utf8(c);
    *close = utf8(c + 1);
    if (serialized.find(*open) == std::string::npos &&
        serialized.find(*close) == std::string::npos) {
      return true;
    }
  }
  return false;
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

std::string Serialize(pugi::xml_node n) {
  StringWriter sw;
  n.print(sw, "", pugi::format_raw, pugi::encoding_utf8);
  return sw.out;
}

// Splits text at the sentinels open + number + close into literal text and marker numbers.
template <typename Chunk>
std::vector<Chunk> Tokenize(const std::string& text, const std::string& open,
                            const std::string& close) {
  std::vector<Chunk> chunks;
  size_t pos = 0;
  for (;;) {
    const size_t a = text.find(open, pos);
    if (a == std::string::npos) break;
    const size_t b = text.find(close, a + open.size());
    if (b == std::string::npos) break;
    Chunk c;
    c.text = text.substr(pos, a - pos);
    c.marker = std::stoi(text.substr(a + open.size(), b - a - open.size()));
    chunks.push_back(std::move(c));
    pos = b + close.size();
  }
  Chunk last;
  last.text = text.substr(pos);
  chunks.push_back(std::move(last));
  return chunks;
}

size_t Utf8Length(std::string_view s, size_t i, char32_t* cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  char32_t v = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < len; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d >> 6) != 2) return 0;
    v = (v << 6) | (d & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

// Text XML 1.0 can carry as it is: well-formed UTF-8 without the characters XML forbids (the
// parser writes those back as character references, which no reader takes).
bool XmlAllowed(char32_t cp) {
  return (cp >= 0x20 || cp == '\t' || cp == '\n' || cp == '\r') && cp != 0xFFFE && cp != 0xFFFF;
}

bool XmlSafe(std::string_view s) {
  for (size_t at = s.find("&#"); at != std::string_view::npos; at = s.find("&#", at + 2)) {
    const bool hex = at + 2 < s.size() && s[at + 2] == 'x';
    const size_t digits = at + (hex ? 3 : 2);
    char32_t cp = 0;
    size_t i = digits;
    for (; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])) && i - digits < 8; ++i) {
      if (!hex && !std::isdigit(static_cast<unsigned char>(s[i]))) break;
      cp = cp * (hex ? 16 : 10) +
           static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(s[i]))
                                     ? s[i] - '0'
                                     : std::tolower(static_cast<unsigned char>(s[i])) - 'a' + 10);
    }
    if (i == digits || i >= s.size() || s[i] != ';' || !XmlAllowed(cp)) return false;
  }
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const size_t len = Utf8Length(s, i, &cp);
    if (len == 0) return false;
    if (!XmlAllowed(cp)) return false;
    i += len;
  }
  return true;
}

}  // namespace

const std::vector<std::string>& CertificateColumns() {
  static const std::vector<std::string> columns{
      "競技会名", "期日",       "競技場名", "部門名",   "種目名", "ラウンド呼称", "組",
      "レーン",   "着順",       "総合順位", "記録",     "風",     "競技者名",     "競技者名カナ",
      "学年",     "所属",       "都道府県", "チーム名", "走者1",  "走者2",        "走者3",
      "走者4",    "記録証枚数", "順位名",   "順位"};
  return columns;
}

std::string CertificateText(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    char32_t cp = 0;
    const size_t len = Utf8Length(value, i, &cp);
    if (len == 0) {
      out += '?';
      ++i;
      continue;
    }
    if (cp == '&') {
      out += "&amp;";
    } else if (cp == '<') {
      out += "&lt;";
    } else if (cp == '>') {
      out += "&gt;";
    } else if (cp < 0x20 && cp != '\t') {
      out += ' ';
    } else if (cp == 0x7F || cp == 0xFFFE || cp == 0xFFFF) {
      out += '?';
    } else {
      out.append(value.substr(i, len));
    }
    i += len;
  }
  return out;
}

std::optional<CertificateTemplate> CertificateTemplate::Load(const fs::path& path,
                                                             std::string* why) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    *why = "次のファイルが存在しないため処理できません。\n" + path.string();
    return std::nullopt;
  }
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".mdb" || ext == ".accdb") {
    *why = "Accessのデータベースは記録証のひな形に使えません。\n" + path.string() +
           "\n基本設定の「記録証・賞状ファイル」にWord文書（.docx）のひな形を指定してください。";
    return std::nullopt;
  }
  if (fs::file_size(path, ec) > kMaxPackageBytes) {
    *why = Unreadable(path.string());
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    *why = Unreadable(path.string());
    return std::nullopt;
  }
  return FromBytes(bytes, path.string(), why);
}

std::optional<CertificateTemplate> CertificateTemplate::FromBytes(std::string_view bytes,
                                                                  const std::string& name,
                                                                  std::string* why) {
  CertificateTemplate t;
  if (!ReadParts(bytes, &t.parts_)) {
    *why = Unreadable(name);
    return std::nullopt;
  }
  const std::string docName = DocumentPartName(t.parts_);
  auto doc = std::find_if(t.parts_.begin(), t.parts_.end(),
                          [&](const Mod6001::ZipEntry& e) { return e.first == docName; });
  if (doc == t.parts_.end()) {
    *why = Unreadable(name);
    return std::nullopt;
  }
  t.document_index_ = static_cast<size_t>(doc - t.parts_.begin());

  pugi::xml_document xml;
  const std::string& raw = doc->second;
  if (!xml.load_buffer(raw.data(), raw.size(),
                       pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration) ||
      Depth(xml) > kMaxDepth) {
    *why = "記録証のひな形の本文（" + docName + "）が読めません。\n" + name;
    return std::nullopt;
  }
  pugi::xml_node root = xml.document_element();
  const Names w(root);
  pugi::xml_node body = root.child(w("body").c_str());
  if (!w.Is(root, "document") || !body) {
    *why = "記録証のひな形の本文（" + docName + "）が読めません。\n" + name;
    return std::nullopt;
  }
  UnwrapMergeFields(body, w);

  std::string open, close;
  const std::string serialized = Serialize(xml);
  if (!XmlSafe(serialized) || !FreeSentinel(serialized, &open, &close)) {
    *why = "記録証のひな形の本文（" + docName + "）が読めません。\n" + name;
    return std::nullopt;
  }

  // Markers, paragraph by paragraph (a text box's paragraphs on their own).
  const std::vector<std::string>& columns = CertificateColumns();
  auto isP = [&](pugi::xml_node n) { return w.Is(n, "p"); };
  for (pugi::xml_node p : Descendants(body, [](pugi::xml_node) { return false; })) {
    if (!isP(p)) continue;
    std::vector<pugi::xml_node> texts;
    for (pugi::xml_node n : Descendants(p, isP)) {
      // A text element is text only; one holding elements is not Word's and is left alone.
      if (w.Is(n, "t") &&
          !n.find_child([](pugi::xml_node c) { return c.type() == pugi::node_element; })) {
        texts.push_back(n);
      }
    }
    if (texts.empty()) continue;
    std::string joined;
    std::vector<size_t> starts;
    std::vector<std::string> pieces;
    for (pugi::xml_node n : texts) {
      starts.push_back(joined.size());
      pieces.push_back(TextOf(n));
      joined += pieces.back();
    }
    // [start, end) of each marker and its index.
    std::vector<std::tuple<size_t, size_t, int>> found;
    for (size_t pos = joined.find(kOpen); pos != std::string::npos;) {
      const size_t nameStart = pos + std::strlen(kOpen);
      const size_t end = joined.find(kClose, nameStart);
      if (end == std::string::npos) break;
      const size_t inner = joined.find(kOpen, nameStart);
      if (inner != std::string::npos && inner < end) {
        pos = inner;
        continue;
      }
      const std::string column = joined.substr(nameStart, end - nameStart);
      const size_t after = end + std::strlen(kClose);
      if (!column.empty() && column.size() <= kMaxMarkerBytes) {
        if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
          std::string known;
          for (const std::string& c : columns) known += (known.empty() ? "" : "、") + c;
          *why = "記録証のひな形に使えない差し込み項目があります: " + std::string(kOpen) +
                 CertificateText(column) + kClose + "\n" + name + "\n使える項目: " + known;
          return std::nullopt;
        }
        auto at = std::find(t.markers_.begin(), t.markers_.end(), column);
        if (at == t.markers_.end()) at = t.markers_.insert(t.markers_.end(), column);
        found.emplace_back(pos, after, static_cast<int>(at - t.markers_.begin()));
      }
      pos = joined.find(kOpen, after);
    }
    if (found.empty()) continue;
    for (size_t k = 0; k < texts.size(); ++k) {
      const size_t ks = starts[k], ke = ks + pieces[k].size();
      std::string text;
      size_t pos = ks;
      for (const auto& [ms, me, index] : found) {
        if (me <= ks || ms >= ke) {
          continue;
        }
        if (ms > pos) text += joined.substr(pos, ms - pos);
        if (ms >= ks) text += open + std::to_string(index) + close;
        pos = std::min(me, ke);
      }
      if (pos < ke) text += joined.substr(pos, ke - pos);
      if (text != pieces[k]) SetText(texts[k], text);
    }
  }
  if (t.markers_.empty()) {
    *why = "記録証のひな形に差し込み項目（«競技者名» など）がありません。\n" + name;
    return std::nullopt;
  }

  // The body's own section properties; every certificate starts a new page.
  pugi::xml_node sect;
  for (pugi::xml_node c = body.last_child(); c; c = c.previous_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (w.Is(c, "sectPr")) sect = c;
    break;
  }
  if (!sect) sect = body.append_child(w("sectPr").c_str());
  while (pugi::xml_node type = sect.child(w("type").c_str())) sect.remove_child(type);

  std::vector<pugi::xml_node> content;
  for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling()) {
    if (c != sect) content.push_back(c);
  }
  auto serializeContent = [&] {
    std::string s;
    for (pugi::xml_node c : content) s += Serialize(c);
    return s;
  };
  t.last_ = Tokenize<Chunk>(serializeContent(), open, close);

  // A copy that ends its page carries the section properties in its last paragraph.
  pugi::xml_node lastBlock;
  for (auto it = content.rbegin(); it != content.rend(); ++it) {
    if (w.Is(*it, "p") || w.Is(*it, "tbl") || w.Is(*it, "sdt")) {
      lastBlock = *it;
      break;
    }
  }
  pugi::xml_node ppr =
      lastBlock && w.Is(lastBlock, "p") ? lastBlock.child(w("pPr").c_str()) : pugi::xml_node();
  std::string middle;
  if (lastBlock && w.Is(lastBlock, "p") && !(ppr && ppr.child(w("sectPr").c_str()))) {
    const bool made = !ppr;
    if (made) ppr = lastBlock.prepend_child(w("pPr").c_str());
    pugi::xml_node copy = ppr.append_copy(sect);
    middle = serializeContent();
    ppr.remove_child(copy);
    if (made) lastBlock.remove_child(ppr);
  } else {
    middle = serializeContent() + "<" + w("p") + "><" + w("pPr") + ">" + Serialize(sect) + "</" +
             w("pPr") + "></" + w("p") + ">";
  }
  t.middle_ = Tokenize<Chunk>(middle, open, close);

  // The document around the body's content.
  for (pugi::xml_node c : content) body.remove_child(c);
  body.insert_child_before(pugi::node_pcdata, sect).set_value((open + "B" + close).c_str());
  pugi::xml_node decl = xml.first_child();
  if (decl.type() != pugi::node_declaration) {
    decl = xml.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
  }
  decl.remove_attribute("encoding");
  decl.remove_attribute("standalone");
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  StringWriter whole;
  xml.save(whole, "", pugi::format_raw, pugi::encoding_utf8);
  const size_t at = whole.out.find(open + "B" + close);
  t.head_ = whole.out.substr(0, at);
  t.tail_ = whole.out.substr(at + open.size() + 1 + close.size());
  return t;
}

void CertificateTemplate::AppendCopy(std::string& out, const std::vector<Chunk>& copy,
                                     const CertificateRow& row) const {
  for (const Chunk& c : copy) {
    out += c.text;
    if (c.marker < 0) continue;
    auto v = row.values.find(markers_[static_cast<size_t>(c.marker)]);
    if (v != row.values.end()) out += CertificateText(v->second);
  }
}

std::string CertificateTemplate::MergeDocument(const std::vector<CertificateRow>& rows) const {
  size_t pages = 0;
  for (const CertificateRow& r : rows) pages += static_cast<size_t>(std::max(r.copies, 0));
  size_t per = 0;
  for (const Chunk& c : middle_) per += c.text.size() + 32;
  std::string out;
  out.reserve(head_.size() + tail_.size() + pages * per);
  out += head_;
  size_t page = 0;
  for (const CertificateRow& r : rows) {
    for (int n = 0; n < r.copies; ++n) {
      ++page;
      AppendCopy(out, page == pages ? last_ : middle_, r);
    }
  }
  out += tail_;
  return out;
}

std::vector<Mod6001::ZipEntry> CertificateTemplate::MergePackage(
    const std::vector<CertificateRow>& rows) const {
  std::vector<Mod6001::ZipEntry> parts = parts_;
  parts[document_index_].second = MergeDocument(rows);
  return parts;
}

}  // namespace ryvale::office
