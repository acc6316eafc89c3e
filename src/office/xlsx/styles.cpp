// Cell styles: the styles derived from a template's (a bottom border, a font, no bold) and what a
// style says about the cell's look.

#include "office/xlsx/workbook_internal.h"

namespace ryvale::xlsx {

// ---- styles ------------------------------------------------------------------------------------

int Workbook::StyleCount() const { return static_cast<int>(impl_->xfs.size()); }

namespace {

void SetCount(pugi::xml_node list, std::string_view child) {
  const size_t n = Children(list, child).size();
  if (pugi::xml_attribute a = Attr(list, "count")) {
    a.set_value(static_cast<unsigned>(n));
  } else {
    list.append_attribute("count") = static_cast<unsigned>(n);
  }
}

void SetAttribute(pugi::xml_node node, const char* name, const std::string& value) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) a = node.append_attribute(name);
  a.set_value(value.c_str());
}

}  // namespace

int Workbook::Impl::AddDerivedXf(pugi::xml_node xf, pugi::xml_node list, std::string_view child,
                                 const char* id_attr, const char* apply_attr,
                                 const std::string& key) {
  SetCount(list, child);
  pugi::xml_node cell_xfs = Child(Root(styles), "cellXfs");
  pugi::xml_node nx = cell_xfs.append_copy(xf);
  SetAttribute(nx, id_attr, std::to_string(Children(list, child).size() - 1));
  SetAttribute(nx, apply_attr, "1");
  SetCount(cell_xfs, "xf");
  IndexStyles();
  const int index = static_cast<int>(xfs.size()) - 1;
  derived[key] = index;
  return index;
}

int Workbook::StyleWithBottomBorder(int style, std::string_view border) {
  Impl& im = *impl_;
  const std::string key = "b" + std::to_string(style) + ":" + std::string(border);
  if (auto it = im.derived.find(key); it != im.derived.end()) return it->second;
  pugi::xml_node xf = im.Xf(style);
  pugi::xml_node root = Root(im.styles);
  pugi::xml_node borders = Child(root, "borders");
  if (!borders) throw XlsxError("ブックの書式に罫線の一覧がありません。");
  const int border_id = Attr(xf, "borderId").as_int(0);
  pugi::xml_node base = border_id >= 0 && border_id < static_cast<int>(im.borders.size())
                            ? im.borders[static_cast<size_t>(border_id)]
                            : pugi::xml_node();
  pugi::xml_node nb =
      base ? borders.append_copy(base) : borders.append_child((Prefix(borders) + "border").c_str());
  const std::string p = Prefix(nb);
  pugi::xml_node bottom = Child(nb, "bottom");
  if (!bottom) {
    pugi::xml_node after;
    for (const char* prev : {"top", "end", "right", "start", "left"}) {
      if ((after = Child(nb, prev))) break;
    }
    bottom = after ? nb.insert_child_after((p + "bottom").c_str(), after)
                   : nb.prepend_child((p + "bottom").c_str());
  }
  while (bottom.first_child()) bottom.remove_child(bottom.first_child());
  bottom.remove_attribute("style");
  if (!border.empty()) {
    bottom.append_attribute("style") = std::string(border).c_str();
    bottom.append_child((p + "color").c_str()).append_attribute("indexed") = 64;
  }
  return im.AddDerivedXf(xf, borders, "border", "borderId", "applyBorder", key);
}

int Workbook::StyleWithFont(int style, std::optional<std::string> name, std::optional<double> size,
                            std::optional<int> color_index) {
  Impl& im = *impl_;
  const std::string key = "f" + std::to_string(style) + ":" + (name ? *name : "-") + ":" +
                          (size ? NumberText(*size) : "-") + ":" +
                          (color_index ? std::to_string(*color_index) : "-");
  if (auto it = im.derived.find(key); it != im.derived.end()) return it->second;
  pugi::xml_node xf = im.Xf(style);
  pugi::xml_node root = Root(im.styles);
  pugi::xml_node fonts = Child(root, "fonts");
  if (!fonts) throw XlsxError("ブックの書式にフォントの一覧がありません。");
  const int font_id = Attr(xf, "fontId").as_int(0);
  pugi::xml_node base = font_id >= 0 && font_id < static_cast<int>(im.fonts.size())
                            ? im.fonts[static_cast<size_t>(font_id)]
                            : pugi::xml_node();
  pugi::xml_node nf =
      base ? fonts.append_copy(base) : fonts.append_child((Prefix(fonts) + "font").c_str());
  const std::string p = Prefix(nf);
  auto set_val = [&](const char* local, const std::string& value) {
    pugi::xml_node n = Child(nf, local);
    if (!n) n = nf.append_child((p + local).c_str());
    while (n.first_attribute()) n.remove_attribute(n.first_attribute());
    n.append_attribute("val") = value.c_str();
  };
  if (size) set_val("sz", NumberText(*size));
  if (name) {
    set_val("name", *name);
    // A theme font scheme would override the name.
    if (pugi::xml_node scheme = Child(nf, "scheme")) nf.remove_child(scheme);
    if (!name->empty() && static_cast<unsigned char>((*name)[0]) >= 0x80) set_val("charset", "128");
  }
  if (color_index) {
    pugi::xml_node c = Child(nf, "color");
    if (!c) c = nf.append_child((p + "color").c_str());
    while (c.first_attribute()) c.remove_attribute(c.first_attribute());
    c.append_attribute("indexed") = *color_index;
  }
  return im.AddDerivedXf(xf, fonts, "font", "fontId", "applyFont", key);
}

bool Workbook::Bold(int style) const {
  const int font_id = Attr(impl_->Xf(style), "fontId").as_int(0);
  if (font_id < 0 || font_id >= static_cast<int>(impl_->fonts.size())) return false;
  pugi::xml_node b = Child(impl_->fonts[static_cast<size_t>(font_id)], "b");
  return b && std::string_view(Attr(b, "val").as_string("1")) != "0" &&
         std::string_view(Attr(b, "val").as_string("1")) != "false";
}

int Workbook::StyleWithoutBold(int style) {
  if (!Bold(style)) return style;
  Impl& im = *impl_;
  const std::string key = "nb" + std::to_string(style);
  if (auto it = im.derived.find(key); it != im.derived.end()) return it->second;
  pugi::xml_node xf = im.Xf(style);
  pugi::xml_node root = Root(im.styles);
  pugi::xml_node fonts = Child(root, "fonts");
  const int font_id = Attr(xf, "fontId").as_int(0);
  pugi::xml_node nf = fonts.append_copy(im.fonts[static_cast<size_t>(font_id)]);
  while (pugi::xml_node b = Child(nf, "b")) nf.remove_child(b);
  return im.AddDerivedXf(xf, fonts, "font", "fontId", "applyFont", key);
}

std::string Workbook::NumberFormat(int style) const {
  pugi::xml_node xf = impl_->Xf(style);
  const int id = Attr(xf, "numFmtId").as_int(0);
  auto it = impl_->numfmts.find(id);
  return it != impl_->numfmts.end() ? it->second : BuiltinNumberFormat(id);
}

std::string Workbook::EdgeStyle(int style, std::string_view edge) const {
  pugi::xml_node xf = impl_->Xf(style);
  const int id = Attr(xf, "borderId").as_int(0);
  if (id < 0 || id >= static_cast<int>(impl_->borders.size())) return {};
  pugi::xml_node b = impl_->borders[static_cast<size_t>(id)];
  pugi::xml_node e = Child(b, edge);
  if (!e && edge == "left") e = Child(b, "start");
  std::string s = e ? Attr(e, "style").value() : "";
  return s == "none" ? std::string() : s;
}

std::string Workbook::LeftBorder(int style) const { return EdgeStyle(style, "left"); }
std::string Workbook::BottomBorder(int style) const { return EdgeStyle(style, "bottom"); }

Workbook::FontInfo Workbook::Font(int style) const {
  FontInfo info;
  pugi::xml_node xf = impl_->Xf(style);
  const int id = Attr(xf, "fontId").as_int(0);
  if (id < 0 || id >= static_cast<int>(impl_->fonts.size())) return info;
  pugi::xml_node f = impl_->fonts[static_cast<size_t>(id)];
  info.name = Attr(Child(f, "name"), "val").value();
  info.size = Attr(Child(f, "sz"), "val").as_double(0);
  if (pugi::xml_node c = Child(f, "color")) {
    if (pugi::xml_attribute a = Attr(c, "indexed")) info.color_index = a.as_int();
  }
  return info;
}

}  // namespace ryvale::xlsx
