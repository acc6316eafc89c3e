#include "output/programme_docx_parts.h"

#include <cstdlib>

#include "core/cp932.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "office/docx_text.h"
#include "output/programme_docx.h"

namespace Frm9460::parts {

namespace {
bool BlankText(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
}  // namespace

std::string Para(std::string_view style, std::string_view text, double points, int width) {
  return Mod6001::MakeParagraph(style, Mod6001::MakeRun(text, points, width, 0), "");
}

std::string BibPara(const std::optional<int64_t>& bib, int width) {
  return Para("P04", bib ? std::to_string(std::llabs(*bib)) : std::string(), 10.5, width);
}

std::string RubyParas(int ruby, std::string_view text, std::string_view kana, int width,
                      std::string_view style, std::string_view rubyStyle) {
  if (ruby == 0) return Para(style, text, 11, width);
  return Para("P05R", Mod0000::KanaNameNormalize(kana), 5, width) +
         Para(rubyStyle, text, 10, width);
}

std::string RecordParas(std::string_view text, std::string_view remark, int width) {
  if (remark.empty()) return Para("P0A", text, 11, width);
  return Mod6001::MakeParagraph("P0A_09", Mod6001::MakeRun(text, 11, width, 9), "") +
         Para("P0A_07", remark, 7, width);
}

void RemarkForEmptyRecord(std::string& record, std::string& remark) {
  if (record.empty()) {
    record = remark;
    remark.clear();
  }
}

std::string BracketPara(bool none, std::string_view bracket, int width) {
  return none ? std::string("<w:p/>") : Para("", bracket, 10.5, width);
}

std::string KenTeamCells(bool kenFirst, const std::string& ken, const std::string& sep,
                         const std::string& team) {
  return kenFirst
             ? Mod6001::MakeCell(ken, 0) + Mod6001::MakeCell(sep, 0) + Mod6001::MakeCell(team, 0)
             : Mod6001::MakeCell(team, 0) + Mod6001::MakeCell(sep, 0) + Mod6001::MakeCell(ken, 0);
}

std::string JoinKenTeam(std::string team, const std::string& ken, bool kenFirst) {
  if (BlankText(ken)) return team;
  if (team.empty()) return ken;
  return kenFirst ? ken + "･" + team : team + "･" + ken;
}

std::string NarrowIfLong(std::string text, double points, int width) {
  if (Mod6001::IsAsciiText(text)) {
    std::string narrow = ryvale::widthkana::ToNarrow(text);
    if (chkLen(narrow, points, width) > 68) return narrow;
  }
  return text;
}

std::string Bracketed(const std::string& text) {
  const size_t chars = ryvale::cp932::ToU32(text).size();
  if (chars < 3) return "[" + std::string(2 - chars, ' ') + text + "]";
  return "[" + text + "]";
}

std::string CaptionPara(std::string_view text) {
  return "<w:p><w:pPr><w:pStyle w:val=\"P02\"/></w:pPr><w:r><w:t>" + Mod6001::XmlEscape(text) +
         "</w:t></w:r></w:p>";
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    items.push_back(text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return items;
}

bool OverallChosen(const std::string& heats) {
  if (heats.empty()) return false;
  for (const std::string& item : SplitList(heats)) {
    if (Mod0000::TrimSpaces(item) == "0") return true;
  }
  return false;
}

std::string HeatFilterSql(const std::vector<int64_t>& heats) {
  if (heats.empty()) return "";
  std::string f = " AND [組] IN (";
  for (size_t i = 0; i < heats.size(); ++i) f += i ? ",?" : "?";
  return f + ")";
}

void BindHeats(ryvale::Statement& st, const std::vector<int64_t>& heats, int first) {
  for (size_t i = 0; i < heats.size(); ++i) st.Bind(static_cast<int>(i) + first, heats[i]);
}

void StartColumns(int b[8], int rows, bool split) {
  for (int i = 3; i < 8; ++i) b[i] = rows;
  if (split) {
    b[0] = (rows + 1) / 2;
  } else {
    b[0] = b[1] = b[2] = rows;
  }
}

void SpreadColumns(int b[8], double capacity) {
  b[1] = 2 * b[0];
  b[2] = b[1] + (b[3] - b[1] + 1) / 2;
  if ((b[2] - b[1]) * 14 + 1 < capacity) return;
  b[2] = b[1] + 55;
  b[3] = b[2] + 55;
  b[4] = b[3] + (b[5] - b[3] + 1) / 2;
  if ((b[4] - b[3]) * 14 + 1 < capacity) return;
  b[4] = b[3] + 55;
  b[5] = b[4] + 55;
  b[6] = b[5] + (b[7] - b[5] + 1) / 2;
}

}  // namespace Frm9460::parts
