// The workbook's list of sheets: finding, naming, copying, renaming, deleting and moving them
// (formulas and names follow).

#include "office/xlsx/workbook_internal.h"

namespace ryvale::xlsx {

// ---- sheets ------------------------------------------------------------------------------------

Sheet& Workbook::sheet(int index) {
  if (index < 0 || index >= SheetCount()) throw XlsxError("シートの番号が範囲外です。");
  return *sheets_[static_cast<size_t>(index)];
}

const Sheet& Workbook::sheet(int index) const {
  if (index < 0 || index >= SheetCount()) throw XlsxError("シートの番号が範囲外です。");
  return *sheets_[static_cast<size_t>(index)];
}

int Workbook::SheetIndex(std::string_view name) const {
  for (int i = 0; i < SheetCount(); ++i) {
    if (SameSheetName(sheets_[static_cast<size_t>(i)]->name_, name)) return i;
  }
  return -1;
}

Sheet& Workbook::SheetNamed(std::string_view name) {
  const int i = SheetIndex(name);
  if (i < 0) throw XlsxError("シート「" + std::string(name) + "」がありません。");
  return sheet(i);
}

int Workbook::SheetIndexOfUid(uint32_t uid) const {
  for (int i = 0; i < SheetCount(); ++i) {
    if (sheets_[static_cast<size_t>(i)]->uid_ == uid) return i;
  }
  return -1;
}

void Workbook::SelectSheet(int index) {
  sheet(index);
  active_ = index;
}

std::string Workbook::ValidSheetName(std::string_view wanted) {
  std::string out;
  for (size_t i = 0; i < wanted.size();) {
    size_t len = Utf8Length(wanted, i);
    if (len == 0) {
      ++i;
      continue;
    }
    const char c = wanted[i];
    if (len == 1 && static_cast<unsigned char>(c) < 0x20) {
      out += '_';
    } else if (len == 1 && c == '[') {
      out += "［";
    } else if (len == 1 && c == ']') {
      out += "］";
    } else if (len == 1 && c == ':') {
      out += "：";
    } else if (len == 1 && c == '*') {
      out += "＊";
    } else if (len == 1 && c == '?') {
      out += "？";
    } else if (len == 1 && c == '/') {
      out += "／";
    } else if (len == 1 && c == '\\') {
      out += "＼";
    } else {
      out.append(wanted.substr(i, len));
    }
    i += len;
  }
  if (!out.empty() && out.front() == '\'') out.replace(0, 1, "’");
  // At most 31 characters (UTF-16 units), never half a character.
  std::string cut;
  size_t units = 0;
  for (size_t i = 0; i < out.size();) {
    size_t len = Utf8Length(out, i);
    if (len == 0) len = 1;
    const size_t u = len == 4 ? 2 : 1;
    if (units + u > 31) break;
    cut.append(out.substr(i, len));
    units += u;
    i += len;
  }
  if (!cut.empty() && cut.back() == '\'') cut.replace(cut.size() - 1, 1, "’");
  return cut.empty() ? "Sheet" : cut;
}

std::string Workbook::UniqueSheetName(std::string_view wanted) const {
  const std::string base = ValidSheetName(wanted);
  if (SheetIndex(base) < 0) return base;
  for (int n = 2;; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    std::string stem = base;
    // Cut the stem until stem + suffix fits in 31 characters.
    while (Utf16Length(stem) + suffix.size() > 31 && !stem.empty()) {
      size_t i = stem.size() - 1;
      while (i > 0 && (static_cast<unsigned char>(stem[i]) >> 6) == 2) --i;
      stem.erase(i);
    }
    const std::string candidate = ValidSheetName(stem + suffix);
    if (SheetIndex(candidate) < 0) return candidate;
  }
}

int Workbook::CopySheet(int source, int before) {
  Sheet& src = sheet(source);
  before = std::clamp(before, 0, SheetCount());
  auto copy = std::unique_ptr<Sheet>(new Sheet());
  copy->wb_ = this;
  copy->uid_ = next_uid_++;
  copy->name_ = UniqueSheetName(src.name_);
  copy->doc_ = std::make_shared<pugi::xml_document>();
  copy->doc_->reset(*src.doc_);
  copy->prefix_ = src.prefix_;
  copy->rows_ = src.rows_;
  copy->merges_ = src.merges_;
  copy->breaks_ = src.breaks_;
  copy->cols_ = src.cols_;
  copy->default_width_ = src.default_width_;
  copy->may_have_formulas_ = src.may_have_formulas_;
  copy->sheet_attrs_ = src.sheet_attrs_;
  RemoveAttr(copy->sheet_attrs_, "sheetId");
  // The copy gets no relationships of its own: what needs one (printer settings, drawings) stays
  // with the source.
  {
    pugi::xml_node root = Root(*copy->doc_);
    for (const char* local : {"drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture",
                              "oleObjects", "controls", "tableParts", "hyperlinks"}) {
      while (pugi::xml_node n = Child(root, local)) root.remove_child(n);
    }
    if (pugi::xml_node ps = Child(root, "pageSetup")) {
      if (pugi::xml_attribute id = Attr(ps, "id")) ps.remove_attribute(id);
    }
  }
  // A new part name and relationship.
  int n = 1;
  auto taken = [&](const std::string& part) {
    if (impl_->FindPart(part)) return true;
    for (const auto& s : sheets_) {
      if (s->part_ == part) return true;
    }
    return false;
  };
  std::string part;
  do {
    part = FolderOf(impl_->workbook_part) + "worksheets/sheet" + std::to_string(n++) + ".xml";
  } while (taken(part));
  copy->part_ = part;
  copy->rel_id_ = impl_->AddRelationship(kWorksheetType, part);
  impl_->AddOverride(part, kWorksheetContent);

  // Names: the source's own, and the workbook's that stand for a range of the source, become the
  // copy's own.
  const std::string src_name = src.name_;
  std::vector<DefinedName> added;
  for (const DefinedName& d : names_) {
    bool take = d.scope == src.uid_;
    if (d.scope == 0) {
      std::optional<FormulaRef> ref = SingleRef(d.formula);
      bool local_exists = false;
      for (const DefinedName& o : names_) {
        local_exists |= o.scope == src.uid_ && LowerEquals(o.name, d.name);
      }
      take = ref && ref->sheet && SameSheetName(*ref->sheet, src_name) && !local_exists;
    }
    if (!take) continue;
    DefinedName c = d;
    c.scope = copy->uid_;
    c.formula = RefsAfterSheetRename(d.formula, src_name, copy->name_);
    added.push_back(std::move(c));
  }
  names_.insert(names_.end(), added.begin(), added.end());
  // Formulas of the copy that name the source sheet itself now name the copy.
  for (auto& [r, row] : copy->rows_) {
    for (auto& [c, cell] : row.cells) {
      if (!cell.formula.empty())
        cell.formula = RefsAfterSheetRename(cell.formula, src_name, copy->name_);
    }
  }
  sheets_.insert(sheets_.begin() + before, std::move(copy));
  active_ = before;
  return before;
}

void Workbook::RenameSheet(int index, std::string_view name) {
  Sheet& s = sheet(index);
  if (ValidSheetName(name) != name) {
    throw XlsxError("シート名「" + std::string(name) + "」は使えません。");
  }
  const int other = SheetIndex(name);
  if (other >= 0 && other != index) {
    throw XlsxError("シート名「" + std::string(name) + "」は他のシートで使われています。");
  }
  const std::string old = s.name_;
  s.name_ = std::string(name);
  for (DefinedName& n : names_) n.formula = RefsAfterSheetRename(n.formula, old, s.name_);
  for (auto& sh : sheets_) {
    if (!sh->may_have_formulas_) continue;
    for (auto& [r, row] : sh->rows_) {
      for (auto& [c, cell] : row.cells) {
        if (!cell.formula.empty()) cell.formula = RefsAfterSheetRename(cell.formula, old, s.name_);
      }
    }
  }
}

void Workbook::DeleteSheet(int index) {
  Sheet& s = sheet(index);
  if (SheetCount() == 1) throw XlsxError("ブックの最後のシートは削除できません。");
  const uint32_t uid = s.uid_;
  const std::string name = s.name_;
  impl_->RemoveRelationship(s.rel_id_);
  impl_->RemoveOverride(s.part_);
  impl_->removed.insert(s.part_);
  impl_->removed.insert(RelsPartOf(s.part_));
  names_.erase(std::remove_if(names_.begin(), names_.end(),
                              [&](const DefinedName& d) { return d.scope == uid; }),
               names_.end());
  sheets_.erase(sheets_.begin() + index);
  for (DefinedName& n : names_) n.formula = RefsAfterSheetDelete(n.formula, name);
  for (auto& sh : sheets_) {
    if (!sh->may_have_formulas_) continue;
    for (auto& [r, row] : sh->rows_) {
      for (auto& [c, cell] : row.cells) {
        if (!cell.formula.empty()) cell.formula = RefsAfterSheetDelete(cell.formula, name);
      }
    }
  }
  if (active_ > index || active_ >= SheetCount()) active_ = std::max(0, active_ - 1);
}

void Workbook::MoveSheet(int from, int to) {
  sheet(from);
  to = std::clamp(to, 0, SheetCount() - 1);
  if (from == to) return;
  const uint32_t active_uid = sheets_[static_cast<size_t>(active_)]->uid_;
  auto moving = std::move(sheets_[static_cast<size_t>(from)]);
  sheets_.erase(sheets_.begin() + from);
  sheets_.insert(sheets_.begin() + to, std::move(moving));
  active_ = SheetIndexOfUid(active_uid);
}

}  // namespace ryvale::xlsx
