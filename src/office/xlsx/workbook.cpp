#include "office/xlsx/workbook.h"

// The workbook as a whole: made, moved, opened from a file or bytes and saved; its other jobs stand
// in the files beside it (workbook_internal.h lists them).

#include "core/error_handling.h"
#include "office/xlsx/workbook_internal.h"

namespace ryvale::xlsx {

Workbook::Workbook() : impl_(std::make_unique<Impl>()) {}
// The sheets answer through their workbook: a move points them at the new one.
Workbook::Workbook(Workbook&& o) noexcept
    : impl_(std::move(o.impl_)),
      sheets_(std::move(o.sheets_)),
      names_(std::move(o.names_)),
      active_(o.active_),
      next_uid_(o.next_uid_) {
  for (auto& s : sheets_) s->wb_ = this;
}

Workbook& Workbook::operator=(Workbook&& o) noexcept {
  if (this == &o) return *this;
  impl_ = std::move(o.impl_);
  sheets_ = std::move(o.sheets_);
  names_ = std::move(o.names_);
  active_ = o.active_;
  next_uid_ = o.next_uid_;
  for (auto& s : sheets_) s->wb_ = this;
  return *this;
}
Workbook::~Workbook() = default;

Workbook Workbook::Open(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) throw XlsxError("ファイルを開けません: " + file.string());
  if (size > kMaxPackageBytes) throw XlsxError("ファイルが大きすぎます: " + file.string());
  std::ifstream in(file, std::ios::binary);
  if (!in) throw XlsxError("ファイルを開けません: " + file.string());
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) {
    throw XlsxError("ファイルを読めません: " + file.string());
  }
  return FromBytes(bytes);
}

Workbook Workbook::FromBytes(std::string_view bytes) {
  Workbook wb;
  Impl& im = *wb.impl_;
  im.parts = ReadZip(bytes);
  // The trees of the parts take far more memory than their text: counted before any is built.
  size_t elements = 0;
  for (const Part& p : im.parts) {
    if (!EndsWith(p.name, ".xml") && !EndsWith(p.name, ".rels")) continue;
    elements += CountElements(p.bytes);
    if (elements > kMaxElements) {
      throw XlsxError("ブックの中身が多すぎます。(XMLの要素は全体で" +
                      std::to_string(kMaxElements) + "個まで)");
    }
  }

  Part* types = im.FindPart("[Content_Types].xml");
  if (!types)
    throw XlsxError("Excelファイル(.xlsx)ではありません。([Content_Types].xml がありません)");
  Load(im.types, types->bytes, types->name);

  // The workbook part, from the package's relationships.
  Part* root_rels = im.FindPart("_rels/.rels");
  if (!root_rels) throw XlsxError("Excelファイル(.xlsx)ではありません。(_rels/.rels がありません)");
  {
    pugi::xml_document doc;
    Load(doc, root_rels->bytes, root_rels->name);
    for (pugi::xml_node r : Children(Root(doc), "Relationship")) {
      std::string_view type = Attr(r, "Type").value();
      if (type.size() >= 15 && type.substr(type.size() - 15) == "/officeDocument") {
        im.workbook_part = ResolveTarget("", Attr(r, "Target").value());
        break;
      }
    }
  }
  Part* wbpart = im.workbook_part.empty() ? nullptr : im.FindPart(im.workbook_part);
  if (!wbpart) throw XlsxError("Excelファイル(.xlsx)ではありません。(ブックの本体がありません)");
  Load(im.workbook, wbpart->bytes, wbpart->name);
  if (LocalName(Root(im.workbook).name()) != "workbook") {
    throw XlsxError("Excelファイル(.xlsx)ではありません。(ワークブックではありません)");
  }
  im.wb_prefix = Prefix(Root(im.workbook));
  im.workbook_rels_part = RelsPartOf(im.workbook_part);
  Part* relpart = im.FindPart(im.workbook_rels_part);
  if (!relpart) throw XlsxError("ブックの関連付け(" + im.workbook_rels_part + ")がありません。");
  Load(im.rels, relpart->bytes, relpart->name);

  std::map<std::string, std::pair<std::string, std::string>> rel_of;  // id -> type, part
  for (pugi::xml_node r : Children(Root(im.rels), "Relationship")) {
    if (std::string_view(Attr(r, "TargetMode").value()) == "External") continue;
    const std::string part = ResolveTarget(im.workbook_part, Attr(r, "Target").value());
    const std::string type = Attr(r, "Type").value();
    rel_of[Attr(r, "Id").value()] = {type, part};
    if (type == kSharedStringsType) im.sst_part = part;
    if (type == kStylesType) im.styles_part = part;
  }

  // Styles first: the cells' display needs them.
  if (Part* p = im.styles_part.empty() ? nullptr : im.FindPart(im.styles_part)) {
    Load(im.styles, p->bytes, p->name);
  } else {
    im.MakeMinimalStyles();
  }
  im.IndexStyles();
  if (im.xfs.empty()) throw XlsxError("ブックの書式(styles)が壊れています。");

  if (Part* p = im.sst_part.empty() ? nullptr : im.FindPart(im.sst_part)) {
    pugi::xml_document doc;
    Load(doc, p->bytes, p->name);
    for (pugi::xml_node si : Children(Root(doc), "si")) {
      SharedString s = ReadRichText(si);
      const bool plain = s.reading.empty() && Children(si, "r").empty();
      if (plain) im.plain.emplace(s.text, static_cast<int>(im.strings.size()));
      im.strings.push_back(std::move(s));
    }
  }

  // Sheets in the order of the workbook.
  pugi::xml_node sheets = Child(Root(im.workbook), "sheets");
  for (pugi::xml_node s : Children(sheets, "sheet")) {
    const std::string id = Attr(s, "id").value();
    auto it = rel_of.find(id);
    if (it == rel_of.end())
      throw XlsxError("シート「" + std::string(Attr(s, "name").value()) + "」の本体がありません。");
    if (it->second.first != kWorksheetType) {
      throw XlsxError("グラフシートなど、表ではないシートを含むブックは扱えません。");
    }
    Part* part = im.FindPart(it->second.second);
    if (!part)
      throw XlsxError("シート「" + std::string(Attr(s, "name").value()) + "」の本体がありません。");
    Sheet& sheet = wb.AddSheetObject();
    sheet.name_ = Attr(s, "name").value();
    sheet.part_ = part->name;
    sheet.rel_id_ = id;
    sheet.sheet_attrs_ = AttributesOf(s, {"name", "id"});
    wb.ParseSheet(sheet, part->bytes);
  }
  if (wb.sheets_.empty()) throw XlsxError("ブックにシートがありません。");

  if (pugi::xml_node view = Child(Child(Root(im.workbook), "bookViews"), "workbookView")) {
    wb.active_ = std::clamp(Attr(view, "activeTab").as_int(0), 0, wb.SheetCount() - 1);
  }

  // Names: each with its scope.
  for (pugi::xml_node n : Children(Child(Root(im.workbook), "definedNames"), "definedName")) {
    DefinedName d;
    d.name = Attr(n, "name").value();
    d.formula = n.text().get();
    if (pugi::xml_attribute local = Attr(n, "localSheetId")) {
      const int i = local.as_int(-1);
      if (i < 0 || i >= wb.SheetCount()) continue;  // a name of no sheet
      d.scope = wb.sheets_[static_cast<size_t>(i)]->uid_;
    }
    d.other = AttributesOf(n, {"name", "localSheetId"});
    if (!d.name.empty()) wb.names_.push_back(std::move(d));
  }

  // The calculation chain goes stale with any change: the program rebuilds it.
  for (auto& [id, rel] : rel_of) {
    if (rel.first.size() >= 11 && rel.first.substr(rel.first.size() - 11) == "/calcChain") {
      im.removed.insert(rel.second);
      im.RemoveOverride(rel.second);
      im.RemoveRelationship(id);
    }
  }
  return wb;
}

Sheet& Workbook::AddSheetObject() {
  auto s = std::unique_ptr<Sheet>(new Sheet());
  s->wb_ = this;
  s->uid_ = next_uid_++;
  sheets_.push_back(std::move(s));
  return *sheets_.back();
}

std::string Workbook::ToBytes() const {
  Impl& im = *impl_;
  // Shared strings that are still used, renumbered.
  std::vector<int32_t> string_map(im.strings.size(), -1);
  std::vector<int32_t> used;
  size_t references = 0;
  for (const auto& s : sheets_) {
    for (const auto& [r, row] : s->rows_) {
      for (const auto& [c, cell] : row.cells) {
        if (cell.kind != CellKind::kText || cell.string_index < 0 || !cell.formula.empty())
          continue;
        if (cell.string_index >= static_cast<int32_t>(string_map.size())) continue;
        ++references;
        int32_t& m = string_map[static_cast<size_t>(cell.string_index)];
        if (m < 0) {
          m = static_cast<int32_t>(used.size());
          used.push_back(cell.string_index);
        }
      }
    }
  }
  // Sorted by first use keeps the part stable; the map assigned them in that order already.

  pugi::xml_document wbdoc;
  wbdoc.reset(im.workbook);
  pugi::xml_node wroot = Root(wbdoc);
  const std::string& wp = im.wb_prefix;
  // The relationship namespace's prefix for r:id.
  std::string rprefix;
  for (pugi::xml_attribute a = wroot.first_attribute(); a; a = a.next_attribute()) {
    std::string_view n = a.name();
    if (n.rfind("xmlns:", 0) == 0 && std::string_view(a.value()) == kRelNs)
      rprefix = std::string(n.substr(6));
  }
  if (rprefix.empty()) {
    rprefix = "r";
    while (wroot.attribute(("xmlns:" + rprefix).c_str())) rprefix += "r";
    wroot.append_attribute(("xmlns:" + rprefix).c_str()) = kRelNs;
  }
  {
    pugi::xml_node sheets = EnsureChild(wroot, kWorkbookOrder, wp, "sheets");
    std::map<std::string, std::string> old_ids;  // rel id -> sheetId
    int max_id = 0;
    for (pugi::xml_node s : Children(sheets, "sheet")) {
      old_ids[Attr(s, "id").value()] = Attr(s, "sheetId").value();
      max_id = std::max(max_id, Attr(s, "sheetId").as_int(0));
    }
    while (sheets.first_child()) sheets.remove_child(sheets.first_child());
    for (const auto& s : sheets_) {
      pugi::xml_node n = sheets.append_child((wp + "sheet").c_str());
      n.append_attribute("name") = s->name_.c_str();
      std::string id;
      if (auto it = old_ids.find(s->rel_id_); it != old_ids.end() && !it->second.empty()) {
        id = it->second;
      } else {
        id = std::to_string(++max_id);
      }
      n.append_attribute("sheetId") = id.c_str();
      for (const auto& [k, v] : s->sheet_attrs_) {
        if (LocalName(k.c_str()) == "sheetId") continue;
        n.append_attribute(k.c_str()) = v.c_str();
      }
      n.append_attribute((rprefix + ":id").c_str()) = s->rel_id_.c_str();
    }
  }
  if (pugi::xml_node old = Child(wroot, "definedNames")) wroot.remove_child(old);
  if (!names_.empty()) {
    pugi::xml_node dn = InsertOrdered(wroot, kWorkbookOrder, wp, "definedNames");
    for (const DefinedName& d : names_) {
      pugi::xml_node n = dn.append_child((wp + "definedName").c_str());
      n.append_attribute("name") = d.name.c_str();
      if (d.scope) n.append_attribute("localSheetId") = SheetIndexOfUid(d.scope);
      for (const auto& [k, v] : d.other) n.append_attribute(k.c_str()) = v.c_str();
      n.text().set(d.formula.c_str());
    }
  }
  {
    pugi::xml_node views = EnsureChild(wroot, kWorkbookOrder, wp, "bookViews");
    pugi::xml_node view = Child(views, "workbookView");
    if (!view) view = views.append_child((wp + "workbookView").c_str());
    view.remove_attribute("activeTab");
    view.remove_attribute("firstSheet");
    view.append_attribute("activeTab") = active_;
    pugi::xml_node calc = EnsureChild(wroot, kWorkbookOrder, wp, "calcPr");
    calc.remove_attribute("fullCalcOnLoad");
    calc.append_attribute("fullCalcOnLoad") = "1";
  }

  // Shared strings part, added when the workbook had none.
  std::string sst_part = im.sst_part;
  pugi::xml_document types;
  types.reset(im.types);
  pugi::xml_document rels;
  rels.reset(im.rels);
  if (sst_part.empty() && !used.empty()) {
    sst_part = FolderOf(im.workbook_part) + "sharedStrings.xml";
    pugi::xml_node troot = Root(types);
    pugi::xml_node o = troot.append_child((Prefix(troot) + "Override").c_str());
    o.append_attribute("PartName") = ("/" + sst_part).c_str();
    o.append_attribute("ContentType") = kSharedStringsContent;
    pugi::xml_node rroot = Root(rels);
    std::set<std::string> ids;
    for (pugi::xml_node r : Children(rroot, "Relationship")) ids.insert(Attr(r, "Id").value());
    int n = 1;
    while (ids.count("rId" + std::to_string(n))) ++n;
    pugi::xml_node r = rroot.append_child((Prefix(rroot) + "Relationship").c_str());
    r.append_attribute("Id") = ("rId" + std::to_string(n)).c_str();
    r.append_attribute("Type") = kSharedStringsType;
    r.append_attribute("Target") = RelativeTarget(im.workbook_part, sst_part).c_str();
  }
  std::string sst;
  if (!sst_part.empty()) {
    sst =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
        std::to_string(references) + "\" uniqueCount=\"" + std::to_string(used.size()) + "\">";
    size_t size = sst.size() + 6;
    for (int32_t i : used) size += im.strings[static_cast<size_t>(i)].text.size() + 20;
    sst.reserve(size + size / 8);
    for (int32_t i : used) {
      const SharedString& str = im.strings[static_cast<size_t>(i)];
      sst += "<si>";
      if (str.plain_new) {
        AppendTElement(sst, str.text);
      } else {
        sst += str.xml;
      }
      sst += "</si>";
    }
    sst += "</sst>";
  }

  std::vector<Part> generated;
  generated.reserve(sheets_.size() + 6);
  generated.push_back({"[Content_Types].xml", Serialize(types)});
  generated.push_back({im.workbook_part, Serialize(wbdoc)});
  generated.push_back({im.workbook_rels_part, Serialize(rels)});
  generated.push_back({im.styles_part, Serialize(im.styles)});
  if (!sst_part.empty()) generated.push_back({sst_part, sst});
  for (const auto& s : sheets_) generated.push_back({s->part_, SheetXml(*s, string_map)});

  std::vector<const Part*> order;
  std::set<std::string> placed;
  auto place = [&](const std::string& name) {
    for (const Part& g : generated) {
      if (g.name == name && placed.insert(name).second) order.push_back(&g);
    }
  };
  place("[Content_Types].xml");
  for (const Part& p : im.parts) {
    if (im.removed.count(p.name) || placed.count(p.name)) continue;
    bool is_generated = false;
    for (const Part& g : generated) is_generated |= g.name == p.name;
    if (is_generated) {
      place(p.name);
    } else {
      // Rels of a sheet no longer there, or of a copied sheet (none), stay only with their part.
      order.push_back(&p);
      placed.insert(p.name);
    }
  }
  for (const Part& g : generated) place(g.name);
  return WriteZip(order);
}

void Workbook::Save(const fs::path& file) const {
  const std::string bytes = ToBytes();
  const int err = ReplaceFileWhole(file, bytes);
  if (err != 0) {
    throw XlsxError(Mod0070::TargetFailureText(file, err));
  }
}

}  // namespace ryvale::xlsx
