// Defined names: finding and setting a workbook's names, and a sheet's named ranges and texts.

#include "office/xlsx/workbook_internal.h"

namespace ryvale::xlsx {

// ---- names -------------------------------------------------------------------------------------

std::optional<Workbook::NameTarget> Workbook::FindName(int sheet_index,
                                                       std::string_view name) const {
  const uint32_t scope = sheet_index >= 0 && sheet_index < SheetCount()
                             ? sheets_[static_cast<size_t>(sheet_index)]->uid_
                             : 0;
  auto resolve = [&](const DefinedName& d) -> std::optional<NameTarget> {
    std::optional<FormulaRef> ref = SingleRef(d.formula);
    if (!ref) return std::nullopt;
    int target = -1;
    if (ref->sheet) {
      target = SheetIndex(*ref->sheet);
    } else {
      target = d.scope ? SheetIndexOfUid(d.scope) : sheet_index;
    }
    if (target < 0) return std::nullopt;
    return NameTarget{target, ref->range};
  };
  if (scope) {
    for (const DefinedName& d : names_) {
      if (d.scope == scope && LowerEquals(d.name, name)) return resolve(d);
    }
  }
  for (const DefinedName& d : names_) {
    if (d.scope == 0 && LowerEquals(d.name, name)) return resolve(d);
  }
  return std::nullopt;
}

void Workbook::SetName(std::string_view name, int scope_sheet, int target_sheet,
                       const Range& range) {
  const uint32_t scope = scope_sheet >= 0 ? sheet(scope_sheet).uid_ : 0;
  const std::string formula =
      QuotedSheetName(sheet(target_sheet).name_) + "!" + RangeName(range, true);
  for (DefinedName& d : names_) {
    if (d.scope == scope && LowerEquals(d.name, name)) {
      d.formula = formula;
      return;
    }
  }
  names_.push_back({std::string(name), scope, formula, {}});
}

int Workbook::ScopeIndex(const DefinedName& name) const {
  return name.scope ? SheetIndexOfUid(name.scope) : -1;
}

std::optional<Range> Sheet::FindNamedRange(std::string_view name) const {
  std::optional<Workbook::NameTarget> t = wb_->FindName(Index(), name);
  if (!t || t->sheet != Index()) return std::nullopt;
  return t->range;
}

Range Sheet::NamedRange(std::string_view name) const {
  std::optional<Range> r = FindNamedRange(name);
  if (!r)
    throw XlsxError("シート「" + name_ + "」に名前「" + std::string(name) + "」がありません。");
  return *r;
}

void Sheet::SetNamedText(std::string_view name, std::string_view text) {
  const Range r = NamedRange(name);
  SetText(r.row1, r.col1, text);
}

}  // namespace ryvale::xlsx
