// A worksheet part read into a Sheet's rows and cells, and written back with the parts of it the
// layer does not model kept as they were.

#include "office/xlsx/workbook_internal.h"

namespace ryvale::xlsx {

void Workbook::ParseSheet(Sheet& s, std::string_view xml) {
  // Counted on the text, before the tree of a sheet too big to hold is built.
  const SheetSize size = CountRowsAndCells(xml);
  if (size.rows > static_cast<size_t>(kMaxSheetRows)) {
    throw XlsxError("シート「" + s.name_ + "」の行が多すぎます。(" + std::to_string(kMaxSheetRows) +
                    "行まで)");
  }
  if (size.cells > static_cast<size_t>(kMaxSheetCells)) {
    throw XlsxError("シート「" + s.name_ + "」のセルが多すぎます。(" +
                    std::to_string(kMaxSheetCells) + "個まで)");
  }
  s.doc_ = std::make_shared<pugi::xml_document>();
  Load(*s.doc_, xml, s.part_);
  pugi::xml_node root = Root(*s.doc_);
  if (LocalName(root.name()) != "worksheet")
    throw XlsxError("シート「" + s.name_ + "」が壊れています。");
  s.prefix_ = Prefix(root);
  if (pugi::xml_node fmt = Child(root, "sheetFormatPr")) {
    if (pugi::xml_attribute w = Attr(fmt, "defaultColWidth")) s.default_width_ = w.as_double(9);
  }
  if (pugi::xml_node dim = Child(root, "dimension")) root.remove_child(dim);
  if (pugi::xml_node cols = Child(root, "cols")) {
    for (pugi::xml_node c : Children(cols, "col")) {
      const int lo = std::clamp(Attr(c, "min").as_int(0), 0, kMaxCol);
      const int hi = std::clamp(Attr(c, "max").as_int(0), 0, kMaxCol);
      if (lo < 1 || hi < lo) continue;
      s.cols_.push_back({lo, hi, AttributesOf(c, {"min", "max"})});
    }
    root.remove_child(cols);
  }
  if (pugi::xml_node merges = Child(root, "mergeCells")) {
    for (pugi::xml_node m : Children(merges, "mergeCell")) {
      if (std::optional<Range> r = ParseRange(Attr(m, "ref").value())) s.merges_.push_back(*r);
    }
    root.remove_child(merges);
  }
  if (pugi::xml_node breaks = Child(root, "rowBreaks")) {
    for (pugi::xml_node b : Children(breaks, "brk")) {
      const int id = Attr(b, "id").as_int(-1);
      if (id >= 1 && id < kMaxRow) s.breaks_.insert(id + 1);
    }
    root.remove_child(breaks);
  }
  pugi::xml_node data = Child(root, "sheetData");
  if (!data) data = InsertOrdered(root, kWorksheetOrder, s.prefix_, "sheetData");

  struct Master {
    std::string formula;
    int row, col;
  };
  std::map<std::string, Master> shared;
  int last_row = 0;
  for (pugi::xml_node rn = data.first_child(); rn; rn = rn.next_sibling()) {
    if (rn.type() != pugi::node_element || LocalName(rn.name()) != "row") continue;
    int r = Attr(rn, "r").as_int(last_row + 1);
    if (r < 1 || r > kMaxRow) continue;
    last_row = r;
    Row& row = s.rows_[r];
    Attributes attrs = AttributesOf(rn, {"r", "spans"});
    if (!attrs.empty()) row.attrs = std::move(attrs);
    int last_col = 0;
    for (pugi::xml_node cn = rn.first_child(); cn; cn = cn.next_sibling()) {
      if (cn.type() != pugi::node_element || LocalName(cn.name()) != "c") continue;
      int col = last_col + 1;
      if (pugi::xml_attribute ra = Attr(cn, "r")) {
        std::optional<CellRef> ref = ParseCell(ra.value());
        if (!ref) continue;
        col = ref->col;
      }
      if (col < 1 || col > kMaxCol) continue;
      last_col = col;
      Cell cell;
      cell.style = std::max(0, Attr(cn, "s").as_int(0));
      cell.phonetic_shown = Attr(cn, "ph").as_bool(false);
      const std::string_view type = Attr(cn, "t").value();
      pugi::xml_node v = Child(cn, "v");
      const std::string vtext = v ? v.text().get() : "";
      if (pugi::xml_node f = Child(cn, "f")) {
        const std::string_view ft = Attr(f, "t").value();
        cell.formula = f.text().get();
        s.may_have_formulas_ = true;
        if (ft == "shared") {
          const std::string si = Attr(f, "si").value();
          if (!cell.formula.empty()) {
            shared[si] = {cell.formula, r, col};
          } else if (auto m = shared.find(si); m != shared.end()) {
            cell.formula =
                MoveRelativeRefs(m->second.formula, r - m->second.row, col - m->second.col);
          }
        } else if (!ft.empty() && ft != "normal") {
          std::ostringstream os;
          for (pugi::xml_attribute a = f.first_attribute(); a; a = a.next_attribute()) {
            os << ' ' << a.name() << "=\"" << XmlAttr(a.value()) << '"';
          }
          cell.formula_attrs = os.str();
        }
      }
      if (type == "s") {
        const int idx = ParseInt(vtext, -1);
        if (v && idx >= 0 && idx < static_cast<int>(impl_->strings.size())) {
          cell.kind = CellKind::kText;
          cell.string_index = idx;
        } else if (v) {
          cell.kind = CellKind::kText;
          cell.string_index = AddString("", "", 0);
        }
      } else if (type == "inlineStr") {
        if (pugi::xml_node is = Child(cn, "is")) {
          SharedString ss = ReadRichText(is);
          cell.kind = CellKind::kText;
          cell.string_index = static_cast<int>(impl_->strings.size());
          impl_->strings.push_back(std::move(ss));
        }
      } else if (type == "str" || type == "d") {
        if (v) {
          cell.kind = CellKind::kText;
          if (cell.formula.empty()) {
            cell.string_index = AddString(DecodeEscapes(vtext), "", 0);
          } else {
            cell.text = DecodeEscapes(vtext);
          }
        }
      } else if (type == "b") {
        if (v) {
          cell.kind = CellKind::kBool;
          cell.number = ParseInt(vtext, 0) != 0 ? 1 : 0;
        }
      } else if (type == "e") {
        if (v) {
          cell.kind = CellKind::kError;
          cell.text = vtext;
        }
      } else if (v) {
        if (std::optional<double> num = ParseNumber(vtext)) {
          cell.kind = CellKind::kNumber;
          cell.number = *num;
        }
      }
      row.cells[col] = std::move(cell);
    }
  }
  while (data.first_child()) data.remove_child(data.first_child());
}

// ---- saving ------------------------------------------------------------------------------------

std::string Workbook::SheetXml(const Sheet& s, const std::vector<int32_t>& string_map) const {
  pugi::xml_document doc;
  doc.reset(*s.doc_);
  pugi::xml_node root = Root(doc);
  const std::string& p = s.prefix_;
  const int index = s.Index();

  // The used range.
  int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
  for (const auto& [r, row] : s.rows_) {
    for (const auto& [c, cell] : row.cells) {
      if (!r1) r1 = r;
      r2 = r;
      c1 = c1 ? std::min(c1, c) : c;
      c2 = std::max(c2, c);
    }
  }
  pugi::xml_node dim = InsertOrdered(root, kWorksheetOrder, p, "dimension");
  dim.append_attribute("ref") = r1 ? RangeName({r1, c1, r2, c2}).c_str() : "A1";

  if (pugi::xml_node views = Child(root, "sheetViews")) {
    for (pugi::xml_node v : Children(views, "sheetView")) {
      v.remove_attribute("tabSelected");
      if (index == active_) v.append_attribute("tabSelected") = "1";
    }
  }
  if (!s.cols_.empty()) {
    std::vector<Sheet::ColSpan> spans = s.cols_;
    std::sort(spans.begin(), spans.end(),
              [](const auto& a, const auto& b) { return a.min < b.min; });
    pugi::xml_node cols = InsertOrdered(root, kWorksheetOrder, p, "cols");
    for (size_t i = 0; i < spans.size(); ++i) {
      // Neighbours alike are written as one.
      int hi = spans[i].max;
      while (i + 1 < spans.size() && spans[i + 1].min == hi + 1 &&
             spans[i + 1].attrs == spans[i].attrs) {
        hi = spans[++i].max;
      }
      pugi::xml_node col = cols.append_child((p + "col").c_str());
      col.append_attribute("min") = 0;  // set below, so min and max come first
      col.append_attribute("max") = hi;
      int lo = spans[i].min;
      for (size_t k = i;
           k > 0 && spans[k - 1].max + 1 == lo && spans[k - 1].attrs == spans[i].attrs; --k) {
        lo = spans[k - 1].min;
      }
      col.attribute("min").set_value(lo);
      for (const auto& [k, v] : spans[i].attrs) col.append_attribute(k.c_str()) = v.c_str();
    }
  }
  if (!s.merges_.empty()) {
    pugi::xml_node m = InsertOrdered(root, kWorksheetOrder, p, "mergeCells");
    m.append_attribute("count") = static_cast<unsigned>(s.merges_.size());
    for (const Range& r : s.merges_) {
      m.append_child((p + "mergeCell").c_str()).append_attribute("ref") = RangeName(r).c_str();
    }
  }
  if (!s.breaks_.empty()) {
    pugi::xml_node b = InsertOrdered(root, kWorksheetOrder, p, "rowBreaks");
    b.append_attribute("count") = static_cast<unsigned>(s.breaks_.size());
    b.append_attribute("manualBreakCount") = static_cast<unsigned>(s.breaks_.size());
    for (int row : s.breaks_) {
      pugi::xml_node brk = b.append_child((p + "brk").c_str());
      brk.append_attribute("id") = row - 1;
      brk.append_attribute("max") = kMaxCol - 1;
      brk.append_attribute("man") = 1;
    }
  }
  pugi::xml_node data = Child(root, "sheetData");
  data.text().set(kSheetDataMark);
  const std::string xml = Serialize(doc);
  const size_t at = xml.find(kSheetDataMark);

  // The rows go straight in where the mark stood.
  std::string rows;
  size_t cells = 0;
  for (const auto& [r, row] : s.rows_) cells += row.cells.size();
  rows.reserve(xml.size() + s.rows_.size() * 32 + cells * 40);
  rows.append(xml, 0, at);
  // Column names and numbers written without a string of their own each time.
  static const std::vector<std::string> column_names = [] {
    std::vector<std::string> names(kMaxCol + 1);
    for (int c = 1; c <= kMaxCol; ++c) names[static_cast<size_t>(c)] = ColumnName(c);
    return names;
  }();
  auto append_int = [&rows](long long v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    rows.append(buf, res.ptr);
  };
  for (const auto& [r, row] : s.rows_) {
    if (row.cells.empty() && row.attrs.empty()) continue;
    char row_number[16];
    const size_t row_len = static_cast<size_t>(
        std::to_chars(row_number, row_number + sizeof row_number, r).ptr - row_number);
    rows += '<';
    rows += p;
    rows += "row r=\"";
    rows.append(row_number, row_len);
    rows += '"';
    for (const auto& [k, v] : row.attrs) {
      rows += ' ';
      rows += k;
      rows += "=\"";
      AppendXml(rows, v, true);
      rows += '"';
    }
    if (row.cells.empty()) {
      rows += "/>";
      continue;
    }
    rows += '>';
    for (const auto& [c, cell] : row.cells) {
      rows += '<';
      rows += p;
      rows += "c r=\"";
      rows += column_names[static_cast<size_t>(c)];
      rows.append(row_number, row_len);
      rows += '"';
      if (cell.style > 0) {
        rows += " s=\"";
        append_int(cell.style);
        rows += '"';
      }
      const bool shared =
          cell.kind == CellKind::kText && cell.string_index >= 0 && cell.formula.empty();
      const char* type = nullptr;
      switch (cell.kind) {
        case CellKind::kText:
          type = shared ? "s" : "str";
          break;
        case CellKind::kBool:
          type = "b";
          break;
        case CellKind::kError:
          type = "e";
          break;
        case CellKind::kNumber:
        case CellKind::kBlank:
          break;
      }
      if (type) {
        rows += " t=\"";
        rows += type;
        rows += '"';
      }
      if (cell.phonetic_shown) rows += " ph=\"1\"";
      if (cell.formula.empty() && cell.kind == CellKind::kBlank) {
        rows += "/>";
        continue;
      }
      rows += '>';
      if (!cell.formula.empty()) {
        rows += '<';
        rows += p;
        rows += 'f';
        rows += cell.formula_attrs;
        rows += '>';
        AppendXml(rows, cell.formula, false);
        rows += "</";
        rows += p;
        rows += "f>";
      }
      if (cell.kind != CellKind::kBlank) {
        rows += '<';
        rows += p;
        rows += "v>";
        switch (cell.kind) {
          case CellKind::kNumber: {
            char buf[40];
            const auto res = std::to_chars(buf, buf + sizeof buf, cell.number);
            rows.append(buf, res.ptr);
            break;
          }
          case CellKind::kText:
            if (shared) {
              const int32_t mapped = cell.string_index < static_cast<int32_t>(string_map.size())
                                         ? string_map[static_cast<size_t>(cell.string_index)]
                                         : -1;
              append_int(std::max(mapped, 0));
            } else {
              AppendEncodedXml(
                  rows, cell.string_index >= 0 ? SharedText(cell.string_index) : cell.text, false);
            }
            break;
          case CellKind::kBool:
            rows += cell.number != 0 ? '1' : '0';
            break;
          case CellKind::kError:
            AppendXml(rows, cell.text, false);
            break;
          case CellKind::kBlank:
            break;
        }
        rows += "</";
        rows += p;
        rows += "v>";
      }
      rows += "</";
      rows += p;
      rows += "c>";
    }
    rows += "</";
    rows += p;
    rows += "row>";
  }
  rows.append(xml, at + std::strlen(kSheetDataMark), std::string::npos);
  return rows;
}

}  // namespace ryvale::xlsx
