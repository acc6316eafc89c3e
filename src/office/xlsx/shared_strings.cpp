// The workbook's shared strings: the text and reading of a rich string as read, and the table a
// cell's text is added to.

#include "office/xlsx/workbook_internal.h"

namespace ryvale::xlsx {

namespace internal {

// The text and reading of an <si> or <is>.
SharedString ReadRichText(pugi::xml_node node) {
  SharedString s;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const std::string_view local = LocalName(c.name());
    if (local == "t") {
      s.text += DecodeEscapes(c.text().get());
    } else if (local == "r") {
      for (pugi::xml_node t : Children(c, "t")) s.text += DecodeEscapes(t.text().get());
    } else if (local == "rPh") {
      for (pugi::xml_node t : Children(c, "t")) s.reading += DecodeEscapes(t.text().get());
    }
  }
  std::ostringstream os;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    c.print(os, "", pugi::format_raw);
  }
  s.xml = os.str();
  return s;
}

}  // namespace internal

namespace {

const std::string kEmpty;

}  // namespace

int Workbook::AddString(std::string_view text, std::string_view reading, int font) {
  Impl& im = *impl_;
  if (reading.empty()) {
    auto it = im.plain.find(text);
    if (it != im.plain.end()) return it->second;
  }
  SharedString s;
  s.text = std::string(text);
  s.reading = std::string(reading);
  s.plain_new = reading.empty();
  if (!reading.empty()) {
    s.xml = TElement(text);
    s.xml += "<rPh sb=\"0\" eb=\"" + std::to_string(Utf16Length(text)) + "\">" + TElement(reading) +
             "</rPh><phoneticPr fontId=\"" + std::to_string(std::max(font, 0)) + "\"/>";
  }
  const int idx = static_cast<int>(im.strings.size());
  if (reading.empty()) im.plain.emplace(s.text, idx);
  im.strings.push_back(std::move(s));
  return idx;
}

const std::string& Workbook::SharedText(int index) const {
  if (index < 0 || index >= static_cast<int>(impl_->strings.size())) return kEmpty;
  return impl_->strings[static_cast<size_t>(index)].text;
}

}  // namespace ryvale::xlsx
