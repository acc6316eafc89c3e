#include "output/programme_docx.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "office/docx_package.h"
#include "office/docx_text.h"
#include "office/office_service.h"
#include "output/programme_docx_parts.h"
#include "core/named_queries.h"
#include "ranking/field_ranking.h"
#include "ranking/overall_ranking.h"

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::Statement;

namespace Frm9460 {

namespace {

constexpr double kPageCapacity = 775;
constexpr int kBodyWidth = 10093;
constexpr const char* kCrLf = "\r\n";
constexpr const char* kPageBreakRun = "<w:r><w:br w:type=\"page\"/></w:r>";
constexpr const char* kPageBreakPara =
    "<w:p><w:pPr><w:spacing w:line=\"20\" w:lineRule=\"exact\"/></w:pPr>"
    "<w:r><w:br w:type=\"page\"/></w:r></w:p>";
constexpr const char* kOuterWidths = "5020,53,5020";
constexpr const char* kSpacerRow =
    "<w:tr><w:trPr><w:trHeight w:hRule=\"exact\" w:val=\"60\"/></w:trPr><w:tc><w:tcPr>"
    "<w:gridSpan w:val=\"3\"/></w:tcPr><w:p/></w:tc></w:tr>";
// The spacer row of a one-column outer table.
constexpr const char* kSpacerRow1 =
    "<w:tr><w:trPr><w:trHeight w:hRule=\"exact\" w:val=\"60\"/></w:trPr><w:tc><w:tcPr>"
    "<w:noWrap/></w:tcPr><w:p/></w:tc></w:tr>";
constexpr const char* kSingleWidth = "10093";
constexpr const char* kCellOpen = "<w:tc><w:tcPr><w:noWrap/></w:tcPr>";
constexpr const char* kWindWriteIn = "(＋・－　　　　ｍ)";

// VB's Trim: half-width spaces only.
std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The last n characters of text.
std::string RightChars(std::string_view text, size_t n) {
  std::u32string u = ryvale::cp932::ToU32(text);
  if (u.size() > n) u = u.substr(u.size() - n);
  return ryvale::cp932::ToUtf8(u);
}

// Ends a statement's read at the end of a scope, so that a cached statement never keeps the
// database's shared lock between uses.
struct EndRead {
  ryvale::Statement& st;
  ~EndRead() { sqlite3_reset(st.handle()); }
};

// The columns of a competitor in a row of entries or results.
struct PersonColumns {
  explicit PersonColumns(const Statement& rows)
      : bib(rows.ColumnIndex("ナンバー")),
        name(rows.ColumnIndex("競技者名")),
        kana(rows.ColumnIndex("競技者名カナ")),
        grade(rows.ColumnIndex("学年")),
        team(rows.ColumnIndex("所属")),
        teamKana(rows.ColumnIndex("所属カナ")),
        ken(rows.ColumnIndex("都道府県")) {}
  int bib, name, kana, grade, team, teamKana, ken;
};

// The columns of the eight runners of a relay team (-1 where the row has none).
struct RunnerColumns {
  explicit RunnerColumns(const Statement& rows) {
    for (int m = 0; m < 8; ++m) {
      const std::string d = std::to_string(m + 1);
      order[m] = rows.ColumnIndex("走順" + d);
      bib[m] = rows.ColumnIndex("ナンバー" + d);
      name[m] = rows.ColumnIndex("競技者名" + d);
      kana[m] = rows.ColumnIndex("競技者名カナ" + d);
      grade[m] = rows.ColumnIndex("学年" + d);
    }
  }
  int order[8], bib[8], name[8], kana[8], grade[8];
};

// The rows of every heat (heats 0 to 99) from a "COUNT(*), [組] ... GROUP BY [組]" read; the
// total of all heats.
int64_t ReadHeatCounts(Statement& c, std::array<int64_t, 101>& heatRows) {
  EndRead end{c};
  int64_t total = 0;
  while (c.Step()) {
    const int64_t h = c.Int64(1);
    if (h >= 0 && h <= 99) heatRows[h] = c.Int64(0);
    total += c.Int64(0);
  }
  return total;
}

int ToInt(const std::optional<int64_t>& v) { return v ? static_cast<int>(*v) : 0; }

// Integer division of VB's "\" for the non-negative page figures used here.
int IDiv(double a, int b) {
  long ia = std::lround(a);
  return static_cast<int>(ia / b);
}

// A wind in tenths of m/s as " +1.2", " -0.3" or "  0.0".
std::string FieldWind(const std::optional<int64_t>& v) {
  if (!v) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld.%lld", *v > 0 ? " +" : *v < 0 ? " -" : "  ",
                static_cast<long long>(std::llabs(*v) / 10), static_cast<long long>(std::llabs(*v) % 10));
  return buf;
}

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

std::string DocumentProlog() {
  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  s += "<w:document xmlns:ve=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"\r\n";
  const char* pad = "            ";
  s += std::string(pad) + "xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n";
  s += std::string(pad) +
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"\r\n";
  s += std::string(pad) + "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"\r\n";
  s += std::string(pad) + "xmlns:v=\"urn:schemas-microsoft-com:vml\"\r\n";
  s += std::string(pad) +
       "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"\r\n";
  s += std::string(pad) + "xmlns:w10=\"urn:schemas-microsoft-com:office:word\"\r\n";
  s += std::string(pad) +
       "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"\r\n";
  s += std::string(pad) + "xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\">\r\n";
  s += "<w:body>\r\n";
  return s;
}

std::string DocumentEpilog(bool withPageNumbers, int pageStart) {
  std::string s;
  s += "<w:p><w:pPr><w:spacing w:line=\"60\" w:lineRule=\"exact\"/></w:pPr></w:p>\r\n";
  // The children in the order the standard gives them: references, type, size, margins, page
  // numbers, columns.
  s += "<w:sectPr>\r\n";
  if (withPageNumbers) s += "<w:footerReference w:type=\"default\" r:id=\"rId9\"/>\r\n";
  s += "<w:type w:val=\"continuous\"/>\r\n";
  s += "<w:pgSz w:w=\"11907\" w:h=\"16840\" w:code=\"9\"/>\r\n";
  s += "<w:pgMar w:top=\"617\" w:right=\"907\" w:bottom=\"660\" w:left=\"907\" w:header=\"284\" "
       "w:footer=\"380\" w:gutter=\"0\"/>\r\n";
  if (withPageNumbers) s += "<w:pgNumType w:start=\"" + std::to_string(pageStart) + "\"/>\r\n";
  s += "<w:cols w:space=\"720\"/>\r\n";
  s += "</w:sectPr>\r\n";
  s += "</w:body>\r\n";
  s += "</w:document>\r\n";
  return s;
}

int32_t chkLen(std::string_view astrString, double asngPoint, double asngWidth) {
  const int len = Mod0000::LenAnsi(Mod6000::EntitiesToDots(astrString));
  const float v = static_cast<float>(asngPoint) * len * 20.0f / 2.0f * 100.0f /
                  (static_cast<float>(asngWidth) - 20.0f);
  return static_cast<int32_t>(v);
}

std::string MakeNameCell(int abytRuby, std::string_view astrName, std::string_view astrKana,
                         int aintWidth) {
  return parts::RubyParas(abytRuby, Mod6001::NormalizeWidth(astrName, 1), astrKana, aintWidth);
}

std::string MakeTeamCell(bool ablnKenDisp, int abytKenMae, int abytRuby, std::string_view astrTeam,
                         std::string_view astrTeamKana, std::string_view astrKen,
                         int aintTeamWidth, int aintKenWidth) {
  std::string team = Mod6001::NormalizeWidth(astrTeam, 0);
  const std::string ken = Mod6001::NormalizeWidth(astrKen, 0);
  std::string ken_para, sep_para;
  if (ablnKenDisp) {
    ken_para = parts::Para("P05", ken, 11, aintKenWidth);
    sep_para = astrTeam.empty() && astrKen.empty() ? "<w:p/>" : parts::Para("P05_09", "･", 9, 125);
  } else {
    team = parts::JoinKenTeam(team, ken, abytKenMae == 1);
  }
  team = parts::NarrowIfLong(team, abytRuby != 0 ? 10 : 11, aintTeamWidth);
  const std::string team_paras = parts::RubyParas(abytRuby, team, astrTeamKana, aintTeamWidth);
  if (!ablnKenDisp) return Mod6001::MakeCell(team_paras, 0);
  return parts::KenTeamCells(abytKenMae == 1, ken_para, sep_para, team_paras);
}

int64_t SameTeamCount(Database& db, int32_t eventId, int32_t round, int32_t heat,
                      std::string_view team) {
  return db
      .QueryInt(
          "SELECT COUNT(*) FROM [マスタ_エントリー]"
          " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [所属] = ?",
          eventId, round, heat, std::string(team))
      .value_or(0);
}

std::string TeamNameChk(Database& db, int32_t alngEventID, int32_t alngRound, int32_t alngKumi,
                        std::string_view astrTeam) {
  return ryvale::Traced("Frm9460.TeamNameChk", std::string(), [&] {
    const int64_t n = SameTeamCount(db, alngEventID, alngRound, alngKumi, astrTeam);
    return n < 2 ? std::string() : std::string("所属重複");
  });
}

Writer::Writer(Database& db, Params params) : db_(db), p_(std::move(params)) {}

ryvale::Statement& Writer::Sql(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    it = statements_.emplace(sql, db_.Prepare(sql)).first;
  } else {
    it->second.Reset();
  }
  return it->second;
}

namespace {
// The reads of one table under one shared lock: a consistent picture of the table's rows, and
// one lock taken instead of one per statement. Nothing is written inside; within a caller's
// transaction it does nothing.
class ReadScope {
 public:
  explicit ReadScope(Database& db) : db_(db) {
    if (!db_.InTransaction()) {
      db_.ExecScript("BEGIN");
      open_ = true;
    }
  }
  ~ReadScope() {
    if (open_ && db_.InTransaction()) {
      try {
        db_.ExecScript("COMMIT");
      } catch (...) {
      }
    }
  }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  Database& db_;
  bool open_ = false;
};
}  // namespace

void Writer::Line(std::string_view text) {
  out_->append(text);
  out_->append(kCrLf);
}

void Writer::SyncProgress() { ryvale::SyncOwnerProgress(own_progress_, p_.pmOwnerProgress); }

std::string Writer::Run18(std::string_view text) const {
  return Mod6001::MakeRun(text, 18, kBodyWidth, 0);
}

std::vector<int64_t> Writer::FilterHeats(bool* none) const {
  std::vector<int64_t> heats;
  *none = false;
  if (p_.pmstrFilter.empty()) return heats;
  size_t pos = 0;
  const std::string& f = p_.pmstrFilter;
  while (pos <= f.size()) {
    size_t comma = f.find(',', pos);
    std::string item = Trim(f.substr(pos, comma == std::string::npos ? std::string::npos
                                                                     : comma - pos));
    char* end = nullptr;
    long v = std::strtol(item.c_str(), &end, 10);
    if (!item.empty() && end && *end == '\0') heats.push_back(v);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  *none = heats.empty();
  return heats;
}

bool Writer::StartForTesting(std::string& out, int32_t eventId, int round, double pageFill) {
  out_ = &out;
  if (!LoadEvent(eventId)) return false;
  mintRound = round;
  mintUnit = unit_[round];
  msngPageFill = pageFill;
  const std::string caption = Caption(round);
  mstrEventTitle = event_text_;
  mstrRoundTitle = Mod6001::MakeRun(caption, 14, kBodyWidth, 0);
  mstrHeading = Run18(Trim(event_text_ + " " + caption + " " + p_.pmstrTitle));
  return true;
}

int Writer::HeadHeight() {
  int h = 0;
  if (p_.pmblnDspTime) h += 11;
  if (p_.pmblnPrtGR) h += Get_GR_COUNT();
  return h;
}

void Writer::OutRoundHead(const std::string& pb, bool eventHead) {
  if (eventHead || !p_.pmblnSepRound) {
    Line(Mod6001::MakeParagraph(
        "P01", pb + (p_.pmblnSepRound ? Run18(mstrEventTitle) : mstrHeading), ""));
  }
  if (eventHead) {
    if (p_.pmblnDspTime) OutHeadTime();
    if (p_.pmblnPrtGR) OutGR();
  }
  if (p_.pmblnSepRound) {
    Line(Mod6001::MakeParagraph("P0E", (eventHead ? "" : pb) + mstrRoundTitle, ""));
  }
}

void Writer::CloseCell() {
  Line("</w:tbl>");
  Line("<w:p/>");
  Line("</w:tc>");
}

void Writer::BreakPage(std::string_view widths) {
  Line("</w:tbl>");
  Line(kPageBreakPara);
  Line(Mod6001::MakeTableStart("T01", widths));
}

void Writer::OpenHeatCell(int heatsWritten, bool rightCell, double height, bool pageBreakAsked,
                          bool eventHead, const std::string& caption, std::string_view layout) {
  if (heatsWritten > 0) {
    CloseCell();
    if (!rightCell) {
      Line("</w:tr>");
      Line(kSpacerRow);
    }
  }
  if (rightCell) {
    Line(Mod6001::MakeCell("<w:p/>", 0));
  } else {
    msngPageFill += height;
    std::string pb;
    if (msngPageFill > kPageCapacity || pageBreakAsked) {
      pb = kPageBreakRun;
      msngPageFill = height;
    }
    OpenRow(heatsWritten == 0, pb, eventHead, kOuterWidths);
  }
  OpenInnerTable(caption, layout);
}

void Writer::OpenRow(bool first, const std::string& pb, bool eventHead, std::string_view widths) {
  if (first) {
    OutRoundHead(pb, eventHead);
    Line(Mod6001::MakeTableStart("T01", widths));
  } else if (!pb.empty()) {
    BreakPage(widths);
  }
  Line("<w:tr>");
}

void Writer::OpenInnerTable(const std::string& caption, std::string_view layout) {
  Line(kCellOpen);
  if (!caption.empty()) Line(parts::CaptionPara(caption));
  Line(Mod6001::MakeTableStart("T03", layout));
}

void Writer::SwitchColumn(int seg, const int bounds[8], bool captioned, std::string_view layout) {
  CloseCell();
  if (seg % 2 == 1) {
    Line("</w:tr>");
    BreakPage(kOuterWidths);
    Line("<w:tr>");
    msngPageFill = (bounds[seg + 1] - bounds[seg]) * 14 + 1;
  } else {
    Line(Mod6001::MakeCell("<w:p/>", 0));
  }
  Line(kCellOpen);
  if (seg == 0 && captioned) Line(Mod6001::MakeParagraph("P02", "", ""));
  Line(Mod6001::MakeTableStart("T03", layout));
}

void Writer::CloseOuterTable(std::string_view spacer, bool spacerWanted) {
  Line("</w:tr>");
  if (spacerWanted && msngPageFill + 3 <= kPageCapacity) {
    Line(spacer);
    msngPageFill += 3;
  }
  Line("</w:tbl>");
}

void Writer::OutSpacerTable() {
  if (msngPageFill + 3 <= kPageCapacity) {
    Line(Mod6001::MakeTableStart("T01", kSingleWidth));
    Line(kSpacerRow1);
    Line("</w:tbl>");
    msngPageFill += 3;
  }
}

void Writer::BindRoundHeats(Statement& st, const std::vector<int64_t>& heats) {
  st.BindAll(mlngEventID, mintRound);
  parts::BindHeats(st, heats, 3);
}

void Writer::RowProgress(int64_t done, int64_t total) {
  if (total > 0 && mlngProgressMax > 0) {
    own_progress_.SetProgressValue(static_cast<int>(
        (static_cast<double>(done) / total + mlngProgress) / mlngProgressMax * 100));
  }
  SyncProgress();
}

std::map<int64_t, std::optional<int64_t>> Writer::HeatWinds() {
  std::map<int64_t, std::optional<int64_t>> wind;
  Statement& wr = Sql("SELECT [組], [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
                      " ORDER BY [組]");
  EndRead end{wr};
  wr.BindAll(mlngEventID, mintRound);
  while (wr.Step()) wind.emplace(wr.Int64(0), wr.OptInt64(1));
  return wind;
}

std::string Writer::PlaceText(Statement& rows, int cPlace, int cHeatPlace, bool hasRecord) const {
  if (rows.IsNull(cPlace) || !hasRecord) return "";
  if (p_.pmbytDistOpen != 1) return rows.Text(cPlace);
  std::string place = rows.Text(cHeatPlace);
  return place.empty() ? "OP" : place;
}

bool Writer::MakeXML_document(std::string& out) {
  out_ = &out;
  return ryvale::Traced("Frm9460.MakeXML_document", false, [&] {
    mstrExcludedDiv = Mod0140::Get_Property(db_, "集計除外部門");
    mlngPrizePlaces = std::atoi(Mod0140::Get_Property(db_, "入賞順位").c_str());
    if (mlngPrizePlaces == 0) mlngPrizePlaces = 8;
    {
      std::string all = Mod0140::Get_Property(db_, "総合順位全出力");
      all_rounds_ = !(all.empty() || all == "0" || all == "False" || all == "false");
    }
    mstrPrefLabel = Mod0140::Get_Property(db_, "県大会出場表記変更");
    if (mstrPrefLabel.empty()) mstrPrefLabel = "県大会出場";

    auto& selected = ryvale::SelectedEvents;
    if (p_.pmlngEventID != 0) {
      selected = {p_.pmlngEventID, 0};
      mlngProgressMax = 3;
    } else {
      if (selected.empty() || selected[0] == 0) Mod3030::SelectAllEvents(db_);
      mlngProgressMax = 3 * static_cast<int64_t>(selected.empty() ? 0 : selected.size() - 1);
    }
    msngPageFill = 0;
    mlngProgress = 0;

    out.append(DocumentProlog());
    const std::vector<int32_t> events = selected;
    for (size_t i = 0; i < events.size() && events[i] != 0; ++i) {
      mlngEventIdx = static_cast<int32_t>(i);
      WriteEvent(events[i]);
    }
    out.append(DocumentEpilog(p_.pmblnPage, p_.pmintPageStart));
    return true;
  });
}

bool Writer::LoadEvent(int32_t eventId) {
  Statement& ev = Sql(
      "SELECT [部門名], [種目名], [種目種類], [風計測], [タイム表示], [県出場人数], [使用マスタID],"
      " [規格], [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2],"
      " [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [日付0], [日付1], [日付2],"
      " [開始時刻0], [開始時刻1], [開始時刻2], [計測単位0], [計測単位1], [計測単位2],"
      " [通過着0], [通過着1], [通過プラス0], [通過プラス1]"
      " FROM [マスタ_実施競技] WHERE [ID] = ?");
  EndRead end{ev};
  ev.BindAll(eventId);
  if (!ev.Step()) return false;
  mlngEventID = eventId;
  mstrDivision = ev.Text(0);
  mstrEvent = ev.Text(1);
  mintEventKind = ToInt(ev.OptInt64(2));
  mblnWind = ToInt(ev.OptInt64(3)) != 0;
  mintTimeDisp = ToInt(ev.OptInt64(4));
  mintListPlaces = ToInt(ev.OptInt64(5));
  if (mintListPlaces == 0) mintListPlaces = mlngPrizePlaces;
  master_id_ = ToInt(ev.OptInt64(6));
  const std::string kikaku = ev.Text(7);
  for (int r = 0; r < 3; ++r) {
    mintKumi[r] = ToInt(ev.OptInt64(8 + r));
    mintLane[r] = ToInt(ev.OptInt64(11 + r));
    mstrRoundName[r] = ev.Text(14 + r);
    mstrRoundTime[r] = Trim(ev.Text(17 + r) + " " + ev.Text(20 + r));
    unit_[r] = ToInt(ev.OptInt64(23 + r));
    by_place_[r] = by_time_[r] = 0;
    if (r < 2) {
      by_place_[r] = ToInt(ev.OptInt64(26 + r));
      by_time_[r] = ToInt(ev.OptInt64(28 + r));
    }
  }
  event_text_ = Mod6001::NormalizeWidthBrackets(mstrDivision) + " " +
                Mod6001::NormalizeWidthBrackets(mstrEvent);
  if (!kikaku.empty()) event_text_ += "[" + kikaku + "]";
  mblnBFinal = Mod0000::IsBFinal(mstrRoundName[1]);
  return true;
}

std::string Writer::Caption(int round) const {
  if (round == 0 || (round == 1 && !mblnBFinal)) {
    return Mod0000::RoundCaption(mstrRoundName[round], mintKumi[round], by_place_[round],
                                 by_time_[round]);
  }
  return Mod0000::RoundCaption(mstrRoundName[round], mintKumi[round], 0, 0);
}

std::string Writer::OutEntry1ForTesting(int32_t eventId, int round, bool head, double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, round, pageFill)) return out;
  OutEntry1(head);
  return out;
}

void Writer::WriteEvent(int32_t eventId) {
  std::optional<ReadScope> eventRead;
  eventRead.emplace(db_);
  if (!LoadEvent(eventId)) return;
  const int32_t masterId = master_id_;
  const std::string& eventText = event_text_;
  bool firstWritten = false;

  int lastRound = 2;
  bool anyRound = false;
  for (int r = 2; r >= 0; --r) {
    if (mintKumi[r] * mintLane[r] > 0) {
      lastRound = r;
      anyRound = true;
      break;
    }
  }
  int nextRound = 2;
  if (p_.pmlngRound == 0) nextRound = mintKumi[1] * mintLane[1] > 0 ? 1 : 2;

  std::string aggWord = "総合";
  {
    Statement& agg = Sql(
        std::string("SELECT [集計部門] FROM ") +
        (mintEventKind == 0 ? "[マスタ_エントリー]" : "[マスタ_Rエントリー]") +
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [集計部門] <> ? GROUP BY [集計部門]");
    agg.BindAll(eventId, anyRound ? lastRound : -1, mstrExcludedDiv);
    int n = 0;
    while (agg.Step()) ++n;
    if (n >= 2) aggWord = "部門別";
  }

  mlngRoundsDone = 0;
  eventRead.reset();

  // The write-in block of the best eight of an individual event.
  auto best8Block = [&] {
    if (mblnWind) {
      OutEntry3("", 1, mintListPlaces, false, "順位,ナンバー,氏　　名,所　　属,記　　録,風　速",
                "700,1000,2850,2850,1693,1000");
    } else {
      OutEntry3("", 1, mintListPlaces, false, "順位,ナンバー,氏　　名,所　　属,記　　録",
                "700,1100,3200,3200,1893");
    }
  };

  for (int s = 0; s < 3; ++s) {
    int round = s;
    if (mblnBFinal && s == 1) round = 2;
    if (mblnBFinal && s == 2) round = 1;
    mintRound = round;
    mintUnit = unit_[round];
    mblnListDone = false;
    const bool exists = mintKumi[round] * mintLane[round] > 0 || (round == 2 && mintEventKind == 2);
    const bool asked = round == p_.pmlngRound || p_.pmlngRound == -1 ||
                       (p_.pmblnNextDisp && round == nextRound);
    if (exists && asked) {
      Mod0190::EntryCmptUpdate(db_, eventId, static_cast<int16_t>(round), masterId,
                               static_cast<int16_t>(mintEventKind));
      mstrRoundTitle = Caption(round);
      bool head = !firstWritten;
      const std::string heading = head ? eventText + " " + mstrRoundTitle : mstrRoundTitle;

      const int kbn = p_.pmintKbn;
      const bool isLast = round == lastRound;
      // The overall ranking (or the per-division ranking) follows the last round, or every round.
      const bool withOverall =
          (mintKumi[round] >= 2 || aggWord == "部門別") && (isLast || all_rounds_);
      if (kbn == kProgram || kbn == kStartList) {
        mstrEventTitle = eventText;
        mstrRoundTitle = Mod6001::MakeRun(mstrRoundTitle, 14, kBodyWidth, 0);
        if (!firstWritten) {
          mstrHeading = Run18(Trim(heading + " " + p_.pmstrTitle));
          if (mintEventKind == 0) {
            OutEntry1(head);
            if (p_.pmblnBest8 && mintKumi[round] >= 2 && isLast) best8Block();
          } else if (mintEventKind == 1) {
            OutEntry2(head, p_.pmintRetsu);
            if (p_.pmblnBest8 && mintKumi[round] >= 2 && isLast) {
              OutEntry3("", 1, mintListPlaces, false, "順位,チーム名,オ ー ダ ー,記　　録",
                        "700,2500,5200,1693");
            }
          } else if (p_.pmblnField) {
            OutEntry4(head);
          } else {
            OutEntry1(head);
            if (p_.pmblnBest8) best8Block();
          }
        } else {
          mstrHeading = heading;
          if (mintEventKind == 0) {
            OutEntry3(mstrRoundTitle, mintKumi[round], mintLane[round], mblnWind,
                      "レーン,ナンバー,氏　　名,所　　属,順位,記　　録",
                      "700,1000,3000,3000,700,1693");
          } else if (mintEventKind == 1) {
            OutEntry3(mstrRoundTitle, mintKumi[round], mintLane[round], mblnWind,
                      "レーン,チーム名,オ ー ダ ー,順位,記　　録", "700,2500,4500,700,1693");
          }
        }
      } else if (kbn == kDaily) {
        mstrEventTitle = eventText;
        const std::string caption = mstrRoundTitle;
        mstrRoundTitle = Mod6001::MakeRun(caption, 14, kBodyWidth, 0);
        mstrHeading = Run18(Trim(heading + " " + p_.pmstrTitle));
        if (mintEventKind == 0) OutResult1(head, withOverall, isLast);
        if (mintEventKind == 2) OutResult4(head, false);
        if (mintEventKind == 1) OutResult2(head, false);
      } else if (kbn == kShiryo) {
        mstrHeading = Run18(OutShiryo_Head());
        OutShiryo();
      } else if (kbn == kOrder) {
        // The split heading's texts as runs, as in every other document.
        mstrEventTitle = eventText;
        mstrRoundTitle = Mod6001::MakeRun(mstrRoundTitle, 14, kBodyWidth, 0);
        mstrHeading = Run18(Trim(heading + " " + p_.pmstrTitle));
        OutResult2(p_.pmblnPrtGR, true);
      } else if (kbn == kResult) {
        mstrEventTitle = eventText;
        mstrRoundTitle = Mod6001::MakeRun(mstrRoundTitle, 14, kBodyWidth, 0);
        const bool requested = round == p_.pmlngRound || p_.pmlngRound == -1;
        if (requested) {
          mstrHeading = Run18(Trim(heading + " " + p_.pmstrTitle));
          if (mintEventKind == 0) OutResult1(head, withOverall && p_.pmblnSogo, isLast);
          if (mintEventKind == 2) OutResult4(head, p_.pmintShigijun);
          if (mintEventKind == 1) OutResult2(head, false);
        } else {
          mstrHeading = Run18(eventText + " " + heading + " スタートリスト");
          if (mintEventKind != 1) {
            OutEntry1(false);
          } else {
            OutEntry2(false, 4);
          }
        }
      }
      firstWritten = true;
      if (p_.pmblnSogo && mintEventKind != 2) {
        bool scratch = false;
        if ((kbn == kDaily || kbn == kResult) && withOverall && !mblnListDone) {
          mstrHeading = p_.pmstrFilter == "0"
                            ? Run18(eventText + " " + Caption(round) + " " + aggWord)
                            : Run18(Trim(aggWord));
          OutResult3(false, false, 0, scratch);
        }
        if ((kbn == kDaily || kbn == kResult || kbn == kStartList) && s == lastRound &&
            !mblnListDone) {
          Mod0190::EntryCmptUpdate(db_, eventId, 9, masterId, static_cast<int16_t>(mintEventKind));
          mstrHeading.clear();
          OutResult3(true, false, 0, scratch);
        }
      }
      ++mlngRoundsDone;
    }
    ++mlngProgress;
    if (mlngProgressMax > 0) {
      own_progress_.SetProgressValue(
          static_cast<int>(static_cast<double>(mlngProgress) / mlngProgressMax * 100));
    }
    SyncProgress();
  }
  if (p_.pmblnKaiPage) msngPageFill = 0;
}

void Writer::OutHeadTime() {
  ryvale::TracedVoid("Frm9460.OutHeadTime", [&] {
    const std::string sep = Mod6001::MakeRun("  ", 11, 1450, 0);
    std::array<std::string, 3> names, times;
    int slot = 2;
    for (int r = 2; r >= 0; --r) {
      if (mintKumi[r] * mintLane[r] != 0 || (mintEventKind == 2 && r == 2)) {
        std::string n = mstrRoundName[r].empty()
                            ? std::string()
                            : ryvale::widthkana::ToWide(mstrRoundName[r]) + ":";
        names[slot] = Mod6001::MakeRun(n, 11, 1450, 0);
        times[slot] = Mod6001::MakeRun(mstrRoundTime[r], 11, 1230, 0);
        --slot;
      }
    }
    std::string line;
    for (int k = 0; k < 3; ++k) line += sep + names[k] + times[k];
    Line(Mod6001::MakeParagraph("P05_TM", line, ""));
  });
}

void Writer::OutEntry1(bool ablnEventHead) {
  ryvale::TracedVoid("Frm9460.OutEntry1", [&] {
    const char* widthList = !p_.pmblnKenDisp      ? "240,495,55,1230,255,105,1340,105,1175"
                            : p_.pmbytKenMae != 1 ? "240,465,20,1120,240,105,1120,60,350,105,1175"
                                                  : "240,465,20,1120,240,105,350,60,1120,105,1175";
    const std::vector<int> w = Mod6001::SplitWidths(widthList);
    const int teamWidth = p_.pmblnKenDisp ? 1120 : 1340;
    const int kenWidth = 350;
    const int closeIdx = p_.pmblnKenDisp ? 9 : 7;
    const int lastIdx = p_.pmblnKenDisp ? 10 : 8;
    const bool field = mintEventKind != 0;
    const int round = mintRound;

    bool none = false;
    std::vector<int64_t> heats = FilterHeats(&none);
    if (none) return;
    ReadScope read(db_);
    const std::string f = parts::HeatFilterSql(heats);
    int64_t count = 0;
    Statement* rowsp = nullptr;
    if (!field) {
      Statement& c = Sql("SELECT COUNT(*) FROM [マスタ_エントリー]"
                         " WHERE [種目ID] = ? AND [ラウンド] = ?" + f);
      EndRead end{c};
      BindRoundHeats(c, heats);
      if (c.Step()) count = c.Int64(0);
      rowsp = &Sql("SELECT * FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ?" + f +
                   " ORDER BY [組], [レーン]");
      BindRoundHeats(*rowsp, heats);
    } else {
      count = db_.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ?",
                           mlngEventID)
                  .value_or(0);
      mintLane[round] = static_cast<int>(count);
      rowsp = &Sql("SELECT * FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [試技順]");
      rowsp->BindAll(mlngEventID);
    }
    Statement& rows = *rowsp;
    EndRead endRows{rows};
    const int N = mintLane[round];
    const bool split = N >= 10 || field;
    int heatsWritten = 0;
    int64_t prevHeat = 0;
    int64_t rowsWritten = 0;
    int b[8] = {0};
    int k = 0;
    std::string caption;
    const std::string writeIn = field ? "(  )   m   "
                                : mintTimeDisp == 0 ? "(  )   ″  "
                                                    : "(  ) ′ ″ ";
    const int colNo = rows.ColumnIndex(field ? "試技順" : "レーン");
    const int colHeat = field ? -1 : rows.ColumnIndex("組");
    const PersonColumns person(rows);
    const int colAbsent = rows.ColumnIndex(field ? "失格棄権" : "参考記録");
    std::string row;
    while (rows.Step()) {
      const int no = ToInt(rows.OptInt64(colNo));
      const int64_t heat = field ? 1 : rows.OptInt64(colHeat).value_or(0);
      if (heat != prevHeat) {
        // Heat block.
        caption.clear();
        if (!field) {
          if (mintKumi[round] >= 2) caption = "【" + std::to_string(heat) + "組】";
          if (mblnWind) caption += kWindWriteIn;
        }
        int H;
        if (heatsWritten == 0) {
          if (ablnEventHead) {
            H = (caption.empty() ? 20 : 34) + HeadHeight();
          } else {
            H = caption.empty() ? 0 : 14;
          }
          if (p_.pmblnSepRound) H += 14;
        } else {
          H = caption.empty() ? 3 : 17;
        }
        k = 0;
        parts::StartColumns(b, N, split);
        if (split) {
          if (msngPageFill + b[0] * 14 + H < kPageCapacity || N <= 50) {
            b[1] = b[2] = N;
          } else {
            int R = IDiv(kPageCapacity - (msngPageFill + H), 14);
            if (R >= 1) {
              b[0] = R;
            } else if (b[0] * 14 + H >= kPageCapacity) {
              b[0] = IDiv(kPageCapacity - H, 14);
            }
            parts::SpreadColumns(b, kPageCapacity);
          }
        }
        OpenHeatCell(heatsWritten, heatsWritten % 2 == 1 && !split, b[0] * 14 + H,
                     p_.pmblnKaiPage && heatsWritten == 0 && mlngEventIdx > 0, ablnEventHead,
                     caption, widthList);
        prevHeat = heat;
        ++heatsWritten;
      }
      // Column switch.
      if (k < 7 && no > b[k]) {
        SwitchColumn(k, b, !caption.empty(), widthList);
        ++k;
      }
      // The row.
      const std::string team = rows.Text(person.team);
      const std::string ken = rows.Text(person.ken);
      const bool noTeam = team.empty() && ken.empty();
      const std::optional<int64_t> bib = rows.OptInt64(person.bib);
      std::string last = writeIn;
      switch (p_.pmbytTeamChk) {
        case 1:
          if (mintKumi[round] >= 2) {
            last = TeamNameChk(db_, mlngEventID, round, static_cast<int32_t>(heat), team);
          }
          break;
        case 2:
          last = "(" + RightChars("         " + rows.Text(colAbsent), 9) + ")";
          break;
        case 3:
          if (rows.Text(colAbsent) == "欠場") last = "欠場";
          break;
        default:
          break;
      }
      row.clear();
      row += "<w:tr>";
      Mod6001::AppendCells(
          row, {parts::Para("P03", std::to_string(no), 11, w[0]), parts::BibPara(bib, w[1]), "<w:p/>",
                MakeNameCell(p_.pmbytRubyName, rows.Text(person.name), rows.Text(person.kana), w[3]),
                parts::Para("P06", rows.Text(person.grade), 11, w[4]),
                parts::BracketPara(noTeam, "(", w[5] + 20)});
      row += MakeTeamCell(p_.pmblnKenDisp, p_.pmbytKenMae, p_.pmbytRubyTeam, team,
                          rows.Text(person.teamKana), ken, teamWidth, kenWidth);
      Mod6001::AppendCells(
          row, {parts::BracketPara(noTeam, ")", w[closeIdx] + 20),
                last == "欠場" ? parts::Para("P0A", last, 11, w[lastIdx])
                               : Mod6001::MakeParagraph(
                                     "P09", Mod6001::MakeRun(last, 10.5, w[lastIdx], 0),
                                     "<w:wordWrap w:val=\"0\"/>")});
      row += "</w:tr>";
      Line(row);
      ++rowsWritten;
      RowProgress(rowsWritten, count);
    }
    if (heatsWritten > 0) {
      CloseCell();
      if ((heatsWritten % 2 == 1 && !split) || k == 2) {
        Line(Mod6001::MakeCell("<w:p/>", 0));
        Line(Mod6001::MakeCell("<w:p/>", 0));
      }
      // This list's spacer row spans its three columns with the cell's no-wrap mark.
      CloseOuterTable("<w:tr><w:trPr><w:trHeight w:hRule=\"exact\" w:val=\"60\"/></w:trPr>" +
                          Mod6001::MakeCell("<w:p/>", 3) + "</w:tr>",
                      !(field && p_.pmblnBest8));
    }
  });
}

void Writer::OutEntry3(const std::string& caption, int heats, int rows, bool wind,
                       const std::string& captions, const std::string& widths) {
  ryvale::TracedVoid("Frm9460.OutEntry3", [&] {
    const std::vector<std::string> caps = parts::SplitList(captions);
    const int total = rows * heats;
    for (int h = 1; h <= heats; ++h) {
      std::string heatText = heats > 1 ? "【" + std::to_string(h) + "組】" : std::string();
      if (wind) heatText += kWindWriteIn;
      std::string captionLine;
      int D;
      if (h == 1 && !caption.empty()) {
        if (heats == 1) {
          captionLine = caption + "<w:r><w:rPr><w:rStyle w:val=\"C1\"/></w:rPr><w:t>" +
                        Mod6001::XmlEscape(heatText) + "</w:t></w:r>";
          heatText.clear();
        } else {
          captionLine = caption;
        }
        D = heatText.empty() ? 34 : 48;
      } else if (h == 1) {
        D = 14;
      } else {
        D = heatText.empty() ? 14 : 28;
      }
      msngPageFill += rows * 15 + D + 3;
      std::string pb;
      if (msngPageFill > kPageCapacity) {
        pb = kPageBreakRun;
        msngPageFill = rows * 15 + D + 3;
      }
      if (h == 1 && !caption.empty()) {
        Line(Mod6001::MakeParagraph("P0E", pb + captionLine, ""));
        pb.clear();
      }
      if (!heatText.empty()) {
        Line(Mod6001::MakeParagraph(
            "P02", pb + "<w:r><w:t>" + Mod6001::XmlEscape(heatText) + "</w:t></w:r>", ""));
        pb.clear();
      }
      if (!pb.empty()) Line(kPageBreakPara);
      Line(Mod6001::MakeTableStart("T02", widths));
      std::string line = "<w:tr>";
      for (const std::string& c : caps) {
        line += Mod6001::MakeCell("<w:p><w:r><w:t>" + Mod6001::XmlEscape(c) + "</w:t></w:r></w:p>", 0);
      }
      line += "</w:tr>";
      Line(line);
      for (int r = 1; r <= rows; ++r) {
        line = "<w:tr>";
        line += Mod6001::MakeCell("<w:p><w:r><w:t>" + std::to_string(r) + "</w:t></w:r></w:p>", 0);
        for (size_t c = 1; c < caps.size(); ++c) line += Mod6001::MakeCell("<w:p/>", 0);
        line += "</w:tr>";
        Line(line);
      }
      Line("</w:tbl>");
      RowProgress(h, total);
    }
    if (heats > 0) OutSpacerTable();
  });
}

std::string Writer::OutResult3ForTesting(int32_t eventId, int round, bool prefList, bool inCell,
                                         double usedHeight, double pageFill,
                                         const std::string& heading, bool* done) {
  std::string out;
  out_ = &out;
  mstrExcludedDiv = Mod0140::Get_Property(db_, "集計除外部門");
  mstrPrefLabel = Mod0140::Get_Property(db_, "県大会出場表記変更");
  if (mstrPrefLabel.empty()) mstrPrefLabel = "県大会出場";
  if (!LoadEvent(eventId)) return out;
  mintRound = round;
  mintUnit = unit_[round];
  msngPageFill = pageFill;
  mstrHeading = heading.empty() ? std::string() : Run18(heading);
  bool d = false;
  OutResult3(prefList, inCell, usedHeight, d);
  *done = d;
  return out;
}

void Writer::OutResult3(bool ablnPrefList, bool ablnInCell, double asngUsedHeight, bool& ablnDone) {
  ryvale::TracedVoid("Frm9460.OutResult3", [&] {
    const bool relay = mintEventKind == 1;
    const bool kenCol = p_.pmblnKenDisp;
    const bool kenFirst = p_.pmbytKenMae == 1;
    const char* layout = relay ? (kenFirst ? "230,105,680,130,1560,105,1230"
                                           : "230,105,1560,130,680,105,1230")
                         : !kenCol ? "230,495,25,1230,240,105,1340,105,1230"
                         : kenFirst ? "230,485,10,1120,185,105,350,60,1120,105,1230"
                                    : "230,485,10,1120,185,105,1120,60,350,105,1230";
    const int bibW = kenCol ? 485 : 495;
    const int nameW = kenCol ? 1120 : 1230;
    const int gradeW = kenCol ? 185 : 240;
    const int teamW = kenCol ? 1120 : 1340;
    const int recordW = 1230;
    ablnDone = false;
    Mod0110::RankAll(db_, mlngEventID, mintRound);
    ReadScope read(db_);
    const std::string query =
        Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人");
    std::string filter = " WHERE [種目ID] = ? AND [ラウンド] = ? AND [総合順位] <= ?";
    if (!mstrExcludedDiv.empty()) filter += " AND ([集計部門] <> ? OR [集計部門] IS NULL)";
    auto bindFilter = [&](Statement& st) {
      st.BindAll(mlngEventID, mintRound, mintListPlaces);
      if (!mstrExcludedDiv.empty()) st.Bind(4, mstrExcludedDiv);
    };
    const char* slots = relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
    const char* named = relay ? "[チーム名]" : "[競技者名]";
    std::vector<int64_t> lines(1, 0);
    {
      Statement& c = ablnPrefList
                         ? Sql(std::string("SELECT COUNT(*) FROM ") + slots + " WHERE " + named +
                               " IS NOT NULL AND [種目ID] = ? AND [ラウンド] = 9")
                         : Sql("SELECT COUNT(*), [集計部門] FROM (" + query + ")" + filter +
                               " GROUP BY [集計部門] ORDER BY [集計部門]");
      EndRead end{c};
      if (ablnPrefList) {
        c.BindAll(mlngEventID);
      } else {
        bindFilter(c);
      }
      while (c.Step()) {
        lines.push_back(ablnPrefList ? c.Int64(0) + 1 : c.Int64(0) + (c.Text(1).empty() ? 0 : 1));
      }
    }
    const int divisions = static_cast<int>(lines.size()) - 1;
    if (ablnInCell && divisions != 1) return;
    lines.push_back(0);
    for (int k = 1; k <= divisions; k += 2) {
      const int64_t m = std::max(lines[k], lines[k + 1]);
      lines[k] = lines[k + 1] = m;
    }
    Statement& rows =
        ablnPrefList
            ? Sql(std::string("SELECT *, ? AS [集計部門0] FROM ") + slots + " WHERE " + named +
                  " IS NOT NULL AND [種目ID] = ? AND [ラウンド] = 9"
                  " ORDER BY ([順位] IS NULL), [順位], [レーン]")
            : Sql("SELECT *, IFNULL([集計部門], '') AS [集計部門0] FROM (" + query + ")" + filter +
                  " ORDER BY [集計部門], [総合順位]");
    EndRead endRows{rows};
    if (ablnPrefList) {
      rows.BindAll(mstrPrefLabel, mlngEventID);
    } else {
      bindFilter(rows);
    }
    int64_t total = 0;
    for (int k = 1; k <= divisions; ++k) total += lines[k];
    std::map<int64_t, std::optional<int64_t>> wind;
    if (!relay && mblnWind && !ablnPrefList) wind = HeatWinds();
    const int cDiv = rows.ColumnIndex("集計部門0");
    const int cRank = rows.ColumnIndex(ablnPrefList ? "順位" : "総合順位");
    const int cHeat = rows.ColumnIndex("組");
    const int cRecord = ablnPrefList ? -1 : rows.ColumnIndex("記録");
    const int cStatus = ablnPrefList ? -1 : rows.ColumnIndex("失格棄権");
    const int cRemark = ablnPrefList ? -1 : rows.ColumnIndex("備考");
    const int cBib = relay ? -1 : rows.ColumnIndex("ナンバー");
    const int cName = relay ? -1 : rows.ColumnIndex("競技者名");
    const int cKana = relay ? -1 : rows.ColumnIndex("競技者名カナ");
    const int cGrade = relay ? -1 : rows.ColumnIndex("学年");
    const int cTeam = rows.ColumnIndex(relay ? "チーム名" : "所属");
    const int cTeamKana = rows.ColumnIndex(relay ? "チーム名カナ" : "所属カナ");
    const int cKen = rows.ColumnIndex("都道府県");
    int k = 0;
    int64_t done = 0;
    std::string prev(21, 'x');
    std::string row;
    while (rows.Step()) {
      const std::string div = rows.Text(cDiv);
      if (div != prev) {
        ++k;
        double block = 0;
        if (k == 1) {
          block = mstrHeading.empty() ? 0 : 20;
        } else {
          CloseCell();
          if (k % 2 == 1) {
            Line("</w:tr>");
            Line(kSpacerRow);
          }
        }
        if (k % 2 == 1) {
          block += std::max(lines[k], lines[std::min<size_t>(k + 1, lines.size() - 1)]) * 14.0;
          if (ablnInCell) {
            if (msngPageFill - asngUsedHeight + block > kPageCapacity) return;
            if (asngUsedHeight < block) msngPageFill = msngPageFill - asngUsedHeight + block;
          } else {
            msngPageFill += block;
          }
          std::string pb;
          if (msngPageFill > kPageCapacity) {
            pb = kPageBreakRun;
            msngPageFill = block;
          }
          if (k == 1) {
            if (!mstrHeading.empty()) {
              Line("<w:p><w:pPr><w:pStyle w:val=\"P01\"/></w:pPr>" + pb + mstrHeading + "</w:p>");
            } else if (!pb.empty()) {
              Line(kPageBreakPara);
            }
            if (!ablnInCell) Line(Mod6001::MakeTableStart("T01", kOuterWidths));
          } else if (!pb.empty()) {
            BreakPage(kOuterWidths);
          }
          if (!ablnInCell) Line("<w:tr>");
        } else {
          Line(Mod6001::MakeCell("<w:p/>", 0));
        }
        if (!ablnInCell) Line(kCellOpen);
        if (!div.empty()) Line(parts::CaptionPara("【" + div + "】"));
        Line(Mod6001::MakeTableStart("T03", layout));
        prev = div;
      }
      // Cells.
      const std::string rank = parts::Para("P04", rows.Text(cRank), 10.5, 230);
      std::string record = "<w:p/>";
      if (!ablnPrefList) {
        std::string text = Mod0000::FormatTime(rows.OptInt64(cRecord), mintTimeDisp, mintUnit);
        if (!relay && mblnWind) {
          auto it = wind.find(rows.OptInt64(cHeat).value_or(0));
          if (it != wind.end()) text += FieldWind(it->second);
        }
        text += Mod0000::StatusDisplayText(rows.Text(cStatus));
        std::string remark = Mod0000::TrimSpaces(rows.Text(cRemark));
        parts::RemarkForEmptyRecord(text, remark);
        record = parts::RecordParas(text, remark, recordW);
      }
      row = "<w:tr>";
      if (relay) {
        const std::string team = Mod6001::NormalizeWidth(rows.Text(cTeam), 0);
        const std::string teamPara =
            parts::RubyParas(p_.pmbytRubyTeam, team, rows.Text(cTeamKana), 1560);
        const std::string kenPara = parts::Para("P05", Trim(rows.Text(cKen)), 11, 680);
        const std::string sep = parts::Para("P05R", "･", 9, 125);
        row += Mod6001::MakeCell(rank, 0) + Mod6001::MakeCell("<w:p/>", 0);
        if (kenCol) {
          row += parts::KenTeamCells(kenFirst, kenPara, sep, teamPara);
        } else {
          row += Mod6001::MakeCell(teamPara, 0) + Mod6001::MakeCell("<w:p/>", 0) +
                 Mod6001::MakeCell("<w:p/>", 0);
        }
        row += Mod6001::MakeCell("<w:p/>", 0) + Mod6001::MakeCell(record, 0);
      } else {
        const std::optional<int64_t> bib = rows.OptInt64(cBib);
        const std::string name = Mod6001::NormalizeWidth(rows.Text(cName), 0);
        const std::string namePara = parts::RubyParas(p_.pmbytRubyName, name, rows.Text(cKana), nameW);
        const std::string rawTeam = rows.Text(cTeam);
        std::string team = Mod6001::NormalizeWidth(rawTeam, 0);
        const std::string ken = rows.Text(cKen);
        if (!kenCol) team = parts::JoinKenTeam(team, ken, false);
        const std::string teamPara =
            parts::RubyParas(p_.pmbytRubyTeam, team, rows.Text(cTeamKana), teamW);
        const bool noTeam = rawTeam.empty();
        Mod6001::AppendCells(row, {rank, parts::BibPara(bib, bibW), "<w:p/>", namePara,
                                   parts::Para("P06", rows.Text(cGrade), 11, gradeW),
                                   parts::BracketPara(noTeam, "(", 125)});
        if (kenCol) {
          row += parts::KenTeamCells(kenFirst, parts::Para("P05", ken, 11, 350),
                                     parts::Para("P05R", "･", 9, kenFirst ? 1120 : 350), teamPara);
        } else {
          row += Mod6001::MakeCell(teamPara, 0);
        }
        Mod6001::AppendCells(row, {parts::BracketPara(noTeam, ")", 125), record});
      }
      row += "</w:tr>";
      Line(row);
      ++done;
      RowProgress(done, total);
    }
    if (k > 0) {
      if (ablnInCell) {
        Line("</w:tbl>");
      } else {
        CloseCell();
        if (k % 2 == 1) {
          Line(Mod6001::MakeCell("<w:p/>", 0));
          Line(Mod6001::MakeCell("<w:p/>", 0));
        }
        CloseOuterTable(kSpacerRow, true);
      }
    }
    ablnDone = true;
  });
}

std::string Writer::OutResult2ForTesting(int32_t eventId, int round, bool order, double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, round, pageFill)) return out;
  OutResult2(true, order);
  return out;
}

void Writer::OutResult2(bool ablnEventHead, bool ablnOrder) {
  ryvale::TracedVoid("Frm9460.OutResult2", [&] {
    const bool kenCol = p_.pmblnKenDisp;
    const bool kenFirst = p_.pmbytKenMae == 1;
    const char* layout =
        !kenCol ? "125,350,1230,105,440,1140,167,60,440,1140,167,60,440,1140,167,60,440,1140,167,105,1010"
        : kenFirst
            ? "125,350,350,60,1120,105,410,1130,132,60,410,1130,132,60,410,1130,132,60,410,1130,132,105,1010"
            : "125,350,1120,60,350,105,410,1130,132,60,410,1130,132,60,410,1130,132,60,410,1130,132,105,1010";
    const std::vector<int> w = Mod6001::SplitWidths(layout);
    const size_t n = w.size();
    const int round = mintRound;
    Mod0110::RankAll(db_, mlngEventID, round);
    bool none = false;
    std::vector<int64_t> heats = FilterHeats(&none);
    if (none) return;
    ReadScope read(db_);
    const std::string where = " WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS NOT NULL" +
                              parts::HeatFilterSql(heats);
    std::array<int64_t, 101> heatRows{};
    Statement& c = Sql(std::string("SELECT COUNT(*), [組] FROM ") +
                       (ablnOrder ? "[マスタ_Rエントリー]" : "[マスタ_トラック記録]") + where +
                       " GROUP BY [組]");
    BindRoundHeats(c, heats);
    const int64_t total = ReadHeatCounts(c, heatRows);
    const bool withReadings = ryvale::SchemaVersion > "2007/01/02";
    std::string sql;
    if (ablnOrder) {
      sql = "SELECT * FROM [マスタ_Rエントリー]" + where + " ORDER BY [組], [レーン]";
    } else {
      sql = "SELECT * FROM (" +
            Mod0200::QuerySql(withReadings ? "トラック記録抽出リレー走者カナ付" : "トラック記録抽出リレー") +
            ")" + where +
            (p_.pmbytDistOpen != 0 ? " ORDER BY [組], [総合順補正], [画面表示順]"
                                   : " ORDER BY [組], [着順補正], [総合順補正], [画面表示順]");
    }
    Statement& rows = Sql(sql);
    EndRead endRows{rows};
    BindRoundHeats(rows, heats);
    const int cHeat = rows.ColumnIndex("組");
    const int cLane = rows.ColumnIndex("レーン");
    const int cPlace = rows.ColumnIndex("着順");
    const int cRecord = rows.ColumnIndex("記録");
    const int cStatus = rows.ColumnIndex("失格棄権");
    const int cRemark = rows.ColumnIndex("備考");
    const int cNext = rows.ColumnIndex("次ラウンド進出");
    const int cHeatPlace = rows.ColumnIndex("番組編成着順");
    const int cRef = rows.ColumnIndex("参考記録");
    const int cTeam = rows.ColumnIndex("チーム名");
    const int cTeamKana = rows.ColumnIndex("チーム名カナ");
    const int cKen = rows.ColumnIndex("都道府県");
    const RunnerColumns runner(rows);
    int64_t current = 0;
    int64_t written = 0;
    bool first = true;
    std::string row;
    while (rows.Step()) {
      const std::string laneCell = parts::Para("P03", "[" + rows.Text(cLane) + "]", 11, w[1]);
      const int64_t heat = rows.OptInt64(cHeat).value_or(0);
      if (heat != current) {
        const std::string headText =
            mintKumi[round] >= 2 ? "【" + std::to_string(heat) + "組】" : std::string();
        int h;
        if (first) {
          h = (ablnEventHead || !p_.pmblnSepRound) ? 34 : 14;
          if (headText.empty()) h -= 14;
          if (ablnEventHead) h += HeadHeight();
          if (p_.pmblnSepRound) h += 14;
        } else {
          h = headText.empty() ? 3 : 17;
          CloseCell();
          Line("</w:tr>");
          Line(kSpacerRow1);
        }
        const int64_t rowsOfHeat = heat >= 0 && heat <= 99 ? heatRows[heat] : 0;
        msngPageFill += rowsOfHeat * 14.0 + h;
        std::string pb;
        if (msngPageFill > kPageCapacity ||
            (first && p_.pmblnKaiPage && mlngEventIdx > 0 && mlngRoundsDone == 0)) {
          pb = kPageBreakRun;
          msngPageFill = rowsOfHeat * 14.0 + h;
        }
        OpenRow(first, pb, ablnEventHead, kSingleWidth);
        OpenInnerTable(headText, layout);
        current = heat;
        first = false;
      }
      // Record and place.
      std::string place, recordCell;
      if (!ablnOrder) {
        const std::optional<int64_t> record = rows.OptInt64(cRecord);
        std::string text = Mod0000::FormatTime(record, mintTimeDisp, mintUnit) +
                           Mod0000::StatusDisplayText(rows.Text(cStatus));
        std::string remark = Mod0000::TrimSpaces(rows.Text(cRemark));
        parts::RemarkForEmptyRecord(text, remark);
        if (p_.pmblnPassDisp) {
          if (const auto code = rows.OptInt64(cNext)) {
            if (*code == 0) {
              text += " Q";
            } else if (*code < 999) {
              text += " q";
            } else if (*code == 999) {
              text += " 抽選";
            }
          }
        }
        recordCell = parts::RecordParas(text, remark, w[n - 1]);
        // A row with a status has no place, whatever its place column holds.
        place = PlaceText(rows, cPlace, cHeatPlace,
                          record.has_value() && Trim(rows.Text(cStatus)).empty());
      } else {
        recordCell = parts::Para("P0A", rows.Text(cRef), 11, w[n - 1]);
      }
      // Team.
      std::string team = Mod6001::NormalizeWidth(rows.Text(cTeam), 0);
      const std::string ken = Trim(rows.Text(cKen));
      const bool noTeam = rows.Text(cTeam).empty();
      if (!kenCol && !ken.empty()) team += "･" + ken;
      const int teamW = !kenCol ? w[2] : kenFirst ? w[4] : w[2];
      const std::string teamPara =
          parts::RubyParas(p_.pmbytRubyTeam, team, rows.Text(cTeamKana), teamW);
      row = "<w:tr>";
      Mod6001::AppendCells(row, {parts::Para("P04", place, 10.5, w[0]), laneCell});
      const int parenIdx = kenCol ? 5 : 3;
      if (kenCol) {
        row += parts::KenTeamCells(kenFirst, parts::Para("P05", ken, 11, kenFirst ? w[2] : w[4]),
                                   parts::Para("P05R", "･", 9, w[3]), teamPara);
      } else {
        row += Mod6001::MakeCell(teamPara, 0);
      }
      row += Mod6001::MakeCell(parts::BracketPara(noTeam, "(", w[parenIdx]), 0);
      // Runners 1 to 4 in running order.
      for (int i = 1; i <= 4; ++i) {
        const size_t base = kenCol ? 4 * i + 2 : 4 * i;
        int member = -1;
        for (int m = 0; m < 8; ++m) {
          if (runner.order[m] >= 0 && rows.OptInt64(runner.order[m]).value_or(0) == i) {
            member = m;
            break;
          }
        }
        if (member < 0) {
          row += Mod6001::MakeCell("<w:p/>", 0) + Mod6001::MakeCell("<w:p/>", 0) + Mod6001::MakeCell("<w:p/>", 0);
          if (i < 4) row += Mod6001::MakeCell("<w:p/>", 0);
          continue;
        }
        const std::optional<int64_t> bib = rows.OptInt64(runner.bib[member]);
        const std::string name = Mod6001::NormalizeWidth(rows.Text(runner.name[member]), 0);
        // A runner without a reading column is shown without ruby.
        const std::string namePara =
            parts::RubyParas(runner.kana[member] < 0 ? 0 : p_.pmbytRubyName, name,
                             rows.Text(runner.kana[member]), w[base + 1]);
        Mod6001::AppendCells(row, {parts::BibPara(bib, w[base]), namePara,
                                   parts::Para("P06", rows.Text(runner.grade[member]), 11, w[base + 2])});
        if (i < 4) row += Mod6001::MakeCell(parts::Para("P05R", "･", 9, w[base + 3]), 0);
      }
      Mod6001::AppendCells(row, {parts::BracketPara(noTeam, ")", w[n - 2]), recordCell});
      row += "</w:tr>";
      Line(row);
      ++written;
      RowProgress(written, total);
    }
    if (!first) {
      CloseCell();
      CloseOuterTable(kSpacerRow1, true);
    }
  });
}

std::string Writer::OutShiryoHeadForTesting(int32_t eventId, int round) {
  std::string out;
  out_ = &out;
  if (!LoadEvent(eventId)) return out;
  mintRound = round;
  return OutShiryo_Head();
}

std::string Writer::OutShiryoForTesting(int32_t eventId, int round) {
  std::string out;
  out_ = &out;
  if (!LoadEvent(eventId)) return out;
  mintRound = round;
  mintUnit = unit_[round];
  mstrHeading = Run18(OutShiryo_Head());
  OutShiryo();
  return out;
}

std::string Writer::OutShiryo_Head() {
  return ryvale::Traced("Frm9460.OutShiryo_Head", std::string(), [&] {
    const int r = mintRound;
    Statement& ev = Sql(
        "SELECT [部門名], [種目名], [規格], [組数0], [組数1], [組数2], [レーン数0], [レーン数1],"
        " [レーン数2], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [通過着0], [通過着1],"
        " [通過プラス0], [通過プラス1] FROM [マスタ_実施競技] WHERE [ID] = ?");
    EndRead end{ev};
    ev.BindAll(mlngEventID);
    if (!ev.Step()) throw ryvale::Error(ryvale::errnum::kInvalidArgument, "no event row");
    auto text = [&](int col) { return ev.IsNull(col) ? std::string() : ev.Text(col); };
    auto number = [&](int col) { return ev.OptInt64(col).value_or(0); };
    auto roundName = [&](int i) {
      std::string name = Mod0000::TrimSpaces(text(9 + i));
      if (name.empty()) name = "ラウンド" + ryvale::cp932::ToUtf8(std::u32string(1, U'\u2460' + i));
      return name;
    };
    std::string eventPart = Trim(text(0) + " " + text(1));
    const std::string kikaku = Trim(text(2));
    if (!kikaku.empty()) eventPart += "[" + kikaku + "]";
    std::string chain = roundName(r);
    // The qualification columns exist for rounds 0 and 1; round 2 has none to show.
    std::string plan = text(3 + r) + "組 " + (r < 2 ? text(12 + r) : std::string()) + "着+" +
                       (r < 2 ? text(14 + r) : std::string());
    if (number(4) * number(7) * number(5) * number(8) > 0 && Mod0000::IsBFinal(text(10))) {
      chain += "→" + Mod0000::TrimSpaces(text(11)) + "+" + Mod0000::TrimSpaces(text(10));
      if (number(13) > 0) plan += "+" + text(13) + "着";
      plan += "+" + text(15);
    } else {
      for (int i = r + 1; i <= 2; ++i) {
        if (number(3 + i) * number(6 + i) > 0) {
          chain += "→" + roundName(i);
          plan += " → " + text(3 + i) + "組";
          break;
        }
      }
    }
    return eventPart + " " + chain + "(" + plan + ")番組編成資料";
  });
}

void Writer::OutShiryo() {
  ryvale::TracedVoid("Frm9460.OutShiryo", [&] {
    const bool relay = mintEventKind == 1;
    const char* layout = relay ? "230,220,1560,60,460,105,1230,570,570,570,110,1230"
                               : "230,660,220,1230,240,105,1340,60,350,105,1230,570,570,570,110,1230";
    const std::vector<int> w = Mod6001::SplitWidths(layout);
    Mod0110::RankAll(db_, mlngEventID, mintRound);
    ReadScope read(db_);
    const std::string query =
        Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人");
    const std::string where = ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [総合順位] <= 999";
    int64_t total = 0;
    {
      Statement& c = Sql("SELECT COUNT(*) FROM (" + query + where);
      EndRead end{c};
      c.BindAll(mlngEventID, mintRound);
      if (c.Step()) total = c.Int64(0);
    }
    if (total == 0) return;
    Statement& rows = Sql("SELECT * FROM (" + query + where +
                          " ORDER BY [次ラウンド進出], IIF([次ラウンド進出] = 0, [番組編成着順], 1),"
                          " [総合順位], [組]");
    EndRead endRows{rows};
    rows.BindAll(mlngEventID, mintRound);
    const int cRecord = rows.ColumnIndex("記録");
    const int cFiner = rows.ColumnIndex("記録詳細");
    const int cNext = rows.ColumnIndex("次ラウンド進出");
    const int cRank = rows.ColumnIndex("総合順位");
    const int cHeat = rows.ColumnIndex("組");
    const int cPlace = rows.ColumnIndex("番組編成着順");
    const int cBib = relay ? -1 : rows.ColumnIndex("ナンバー");
    const int cName = rows.ColumnIndex(relay ? "チーム名" : "競技者名");
    const int cGrade = relay ? -1 : rows.ColumnIndex("学年");
    const int cTeam = relay ? -1 : rows.ColumnIndex("所属");
    const int cKen = rows.ColumnIndex("都道府県");
    const std::string filler = parts::Para("P04", "", 11, 105);
    Line("<w:p><w:pPr><w:pStyle w:val=\"P01\"/></w:pPr>" + mstrHeading + "</w:p>");
    Line(Mod6001::MakeTableStart("T01", layout));
    int64_t done = 0;
    std::string row;
    while (rows.Step()) {
      const size_t n = w.size();
      const std::string time = parts::Para("P0A", Mod0000::FormatTime(rows.OptInt64(cRecord), mintTimeDisp, mintUnit),
                                    11, w[n - 6]);
      std::string mark;
      if (const auto code = rows.OptInt64(cNext)) {
        if (*code == 0) mark = "Q";
        else if (*code == 999) mark = "抽選";
        else if (*code < 999) mark = "q";
        else if (*code == 1000) mark = "Q B";
        else if (*code == 1999) mark = "抽選B";
        else if (*code >= 1001 && *code <= 1998) mark = "q B";
      }
      const std::string markCell = parts::Para("P0A", mark, 11, w[n - 5]);
      const std::string finer =
          parts::Para("P0A", Mod0000::FormatTime(rows.OptInt64(cFiner), mintTimeDisp, mintUnit - 1), 11, w[n - 1]);
      const std::string rank = parts::Para("P04", rows.Text(cRank), 10.5, w[0]);
      const std::string heat = parts::Para("P03", rows.Text(cHeat) + "組", 11, w[n - 4]);
      const std::string place = parts::Para("P03", rows.Text(cPlace) + "着", 11, w[n - 3]);
      const std::string dot = parts::Para("P05", "･", 9, 80);
      row = "<w:tr>" + Mod6001::MakeCell(rank, 0);
      if (relay) {
        Mod6001::AppendCells(row, {filler, parts::Para("P05", Mod6001::NormalizeWidth(rows.Text(cName), 0), 11, w[2]),
                                   dot, parts::Para("P05", rows.Text(cKen), 11, w[4]), filler});
      } else {
        Mod6001::AppendCells(
            row, {parts::BibPara(rows.OptInt64(cBib), w[1]), filler,
                  parts::Para("P05", Mod6001::NormalizeWidth(rows.Text(cName), 0), 11, w[3]),
                  parts::Para("P06", rows.Text(cGrade), 11, w[4]), parts::Para("", "(", 10.5, 125),
                  parts::Para("P05", Mod6001::NormalizeWidth(rows.Text(cTeam), 0), 11, w[6]), dot,
                  parts::Para("P05", rows.Text(cKen), 11, w[8]), parts::Para("", ")", 10.5, 125)});
      }
      Mod6001::AppendCells(row, {time, markCell, heat, place, filler, finer});
      row += "</w:tr>";
      Line(row);
      ++done;
      RowProgress(done, total);
      if (p_.pmbln1Page && done >= 53) break;
    }
    Line("</w:tbl>");
  });
}

std::string Writer::OutEntry4ForTesting(int32_t eventId, double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, 2, pageFill)) return out;
  OutEntry4(true);
  return out;
}

void Writer::OutEntry4(bool ablnEventHead) {
  (void)ablnEventHead;
  ryvale::TracedVoid("Frm9460.OutEntry4", [&] {
    struct Sheet {
      const char* kind;
      const char* widths;
      const char* captions;
    };
    static const Sheet kSheets[] = {
        {"2A", "240,495,1230,255,1340,2205,2205,900,240,983",
         ",ナンバー,競技者名,,所属,80mH(風)[得点],走高跳[得点],合計得点,順位,備考"},
        {"2B", "240,495,1230,255,1340,2205,2205,900,240,983",
         ",ナンバー,競技者名,,所属,走幅跳(風)[得点],ジャベリックボール投[得点],合計得点,順位,備考"},
        {"4M", "240,495,1230,255,1340,1102,1102,1102,1102,900,240,985",
         ",ナンバー,競技者名,,所属,110mH,砲丸投,走高跳,400m,合計得点,順位,備考"},
        {"4W", "240,495,1230,255,1340,1102,1102,1102,1102,900,240,985",
         ",ナンバー,競技者名,,所属,100mH,走高跳,砲丸投,200m,合計得点,順位,備考"},
        {"7", "240,495,1230,255,1340,770,770,770,770,770,770,770,770,373",
         ",ナンバー,競技者名,,所属,100mH,走高跳,砲丸投,200m,走幅跳,やり投,800m,合計得点,順位"},
        {"8", "240,495,1230,255,1340,674,674,674,674,674,674,674,674,770,370",
         ",ナンバー,競技者名,,所属,100m,走幅跳,砲丸投,400m,110mH,やり投,走高跳,1500m,合計得点,順位"},
        {"10M", "240,495,1230,255,1340,539,539,539,539,539,539,539,539,539,539,770,373",
         ",ナンバー,競技者名,,所属,100m,走幅跳,砲丸投,走高跳,400m,110mH,円盤投,棒高跳,やり投,1500m,"
         "合計得点,順位"},
        {"10W", "240,495,1230,255,1340,539,539,539,539,539,539,539,539,539,539,770,373",
         ",ナンバー,競技者名,,所属,100m,円盤投,棒高跳,やり投,400m,110mH,走幅跳,砲丸投,走高跳,1500m,"
         "合計得点,順位"},
        {"H", "240,495,1230,255,1340,612,612,612,612,612,612,612,612,900,240,497",
         "試順,ナンバー,競技者名,,所属,1,2,3,3回ベスト,トップ8試順,4,5,6,最高記録,順位,備考"},
        {"V", "240,495,1230,255,1340,500,500,500,500,500,500,500,500,500,700,340,993",
         "試順,ナンバー,競技者名,,所属,m,m,m,m,m,m,m,m,m,最高記録,順位,備考"},
        // A points event that names none of the known combinations: one write-in column.
        {"P", "240,495,1230,255,1340,5293,900,340", ",ナンバー,競技者名,,所属,記録,合計得点,順位"},
    };
    std::string kind;
    if (mintTimeDisp == 2) {
      const std::string narrow = ryvale::widthkana::ToNarrow(mstrEvent);
      auto has = [](const std::string& s, const char* piece) { return s.find(piece) != std::string::npos; };
      const bool men = has(mstrDivision, "男");
      if (has(narrow, "A")) kind = "2A";
      else if (has(narrow, "B")) kind = "2B";
      else if (has(narrow, "4") || has(mstrEvent, "四")) kind = men ? "4M" : "4W";
      else if (has(narrow, "7") || has(mstrEvent, "七")) kind = "7";
      else if (has(narrow, "8") || has(mstrEvent, "八")) kind = "8";
      else if (has(narrow, "10") || has(mstrEvent, "十")) kind = men ? "10M" : "10W";
      else kind = "P";
    } else {
      kind = mstrEvent.find("高") != std::string::npos ? "V" : "H";
    }
    const Sheet* sheet = &kSheets[0];
    for (const Sheet& sh : kSheets) {
      if (kind == sh.kind) sheet = &sh;
    }
    const std::vector<int> w = Mod6001::SplitWidths(sheet->widths);
    const std::vector<std::string> caps = parts::SplitList(sheet->captions);
    ReadScope read(db_);
    const int64_t N = db_.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ?", mlngEventID)
                          .value_or(0);
    mintLane[mintRound] = static_cast<int>(N);
    Statement& rows = Sql("SELECT * FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [試技順]");
    EndRead endRows{rows};
    rows.BindAll(mlngEventID);
    int H = 37 + HeadHeight();
    if (p_.pmblnSepRound) H += 14;
    msngPageFill += H;
    std::string pb;
    if (msngPageFill + 120 > kPageCapacity || (p_.pmblnKaiPage && mlngEventIdx >= 1)) {
      pb = kPageBreakRun;
      msngPageFill = H;
    }
    // A field sheet always carries its event's heading.
    OutRoundHead(pb, true);
    std::string captionRow = "<w:tr>";
    for (size_t i = 0; i < caps.size(); ++i) {
      captionRow += Mod6001::MakeCell(parts::Para("P06", caps[i], 11, i < w.size() ? w[i] : 500), 0);
    }
    captionRow += "</w:tr>";
    Line(Mod6001::MakeTableStart("T04", sheet->widths));
    Line(captionRow);
    const int cOrder = rows.ColumnIndex("試技順");
    const PersonColumns person(rows);
    const std::string blank = Mod6001::MakeCell("<w:p/>", 0);
    auto mCell = [&](int col) {
      std::string content = parts::Para("P05_09", "m", 9, w[col]);
      if (kind == "H" && mblnWind) {
        content += Mod6001::MakeParagraph("P05R", Mod6001::MakeRun("＋・－        ｍ", 5, w[col], 0),
                                          "<w:wordWrap w:val=\"0\"/>");
      }
      return Mod6001::MakeCell(content, 0);
    };
    int64_t done = 0;
    std::string row;
    while (rows.Step()) {
      if (msngPageFill > 790) {
        Line("</w:tbl>");
        Line(kPageBreakPara);
        Line(Mod6001::MakeTableStart("T04", sheet->widths));
        Line(captionRow);
        msngPageFill = 31;
      } else {
        msngPageFill += 15;
      }
      row = "<w:tr>";
      Mod6001::AppendCells(
          row, {parts::Para("P03", rows.Text(cOrder), 11, w[0]), parts::BibPara(rows.OptInt64(person.bib), w[1]),
                MakeNameCell(p_.pmbytRubyName, rows.Text(person.name), rows.Text(person.kana), w[2]),
                parts::Para("P06", rows.Text(person.grade), 11, w[3])});
      row += MakeTeamCell(false, p_.pmbytKenMae, p_.pmbytRubyTeam, rows.Text(person.team), rows.Text(person.teamKana),
                          rows.Text(person.ken), w[4], w[4]);
      const int cols = static_cast<int>(caps.size());
      for (int col = 5; col < cols; ++col) {
        if (kind == "2A" && col == 5) {
          row += Mod6001::MakeCell(parts::Para("P05", "   .  (    m)[    ]", 11, w[col]), 0);
        } else if ((kind == "2A" || kind == "2B") && col == 6) {
          row += Mod6001::MakeCell(parts::Para("P05", "      m      [    ]", 11, w[col]), 0);
        } else if (kind == "2B" && col == 5) {
          row += Mod6001::MakeCell(parts::Para("P05", "   m  (    m)[    ]", 11, w[col]), 0);
        } else if (kind == "V" && col == 14) {
          row += mCell(col);
        } else if (kind == "H" && col >= 5 && col <= 13 && col != 9) {
          row += mCell(col);
        } else {
          row += blank;
        }
      }
      row += "</w:tr>";
      Line(row);
      ++done;
      RowProgress(done, N);
    }
    Line("</w:tbl>");
    OutSpacerTable();
  });
}

std::string Writer::OutResult4ForTesting(int32_t eventId, bool trialOrder, double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, 2, pageFill)) return out;
  OutResult4(true, trialOrder);
  return out;
}


void Writer::OutResult4(bool ablnEventHead, bool trialOrder) {
  (void)ablnEventHead;
  ryvale::TracedVoid("Frm9460.OutResult4", [&] {
    Mod0110::RankField(db_, mlngEventID);
    ReadScope read(db_);
    const std::string query = Mod0200::QuerySql("フィールド記録");
    int64_t count = 0;
    {
      Statement& c = Sql("SELECT COUNT(*) FROM (" + query + ") WHERE [種目ID] = ?");
      EndRead end{c};
      c.BindAll(mlngEventID);
      if (c.Step()) count = c.Int64(0);
    }
    std::string sql;
    if (trialOrder) {
      sql = "SELECT *, '' AS [集計部門0] FROM (" + query + ") WHERE [種目ID] = ? ORDER BY [試技順]";
    } else if (ryvale::SchemaVersion >= "2007/01/02") {
      sql = "SELECT *, IFNULL([集計部門], '') AS [集計部門0] FROM (" + query +
            ") WHERE [種目ID] = ? ORDER BY [集計部門], [順位補正], [記録] DESC, [試技順]";
    } else {
      sql = "SELECT *, '' AS [集計部門0] FROM (" + query +
            ") WHERE [種目ID] = ? ORDER BY [順位補正], [記録] DESC, [試技順]";
    }
    Statement& rows = Sql(sql);
    EndRead endRows{rows};
    rows.BindAll(mlngEventID);
    const bool kenCol = p_.pmblnKenDisp;
    const bool kenFirst = kenCol && p_.pmbytKenMae == 1;
    const char* layout = !kenCol ? "230,460,440,10,1230,240,105,1120,105,1120,5033"
                         : kenFirst ? "230,460,440,10,1120,130,105,350,60,1010,105,1120,4953"
                                    : "230,460,440,10,1120,130,105,1010,60,350,105,1120,4953";
    const int nameW = kenCol ? 1120 : 1230;
    const int gradeW = kenCol ? 130 : 240;
    const int teamW = kenCol ? 1010 : 1120;
    const int kenW = 350;
    const int markW = 1120;
    const int officialW = kenCol ? 4953 : 5033;
    const int bracketW = kenCol ? 105 : 125;
    const int cOrder = rows.ColumnIndex("試技順");
    const int cGroup = rows.ColumnIndex("集計部門0");
    const int cRank = rows.ColumnIndex("順位");
    const int cMark = rows.ColumnIndex("記録");
    const int cWind = rows.ColumnIndex("風");
    const int cOfficial = rows.ColumnIndex("公認記録");
    const int cOfficialWind = rows.ColumnIndex("公認風");
    const int cStatus = rows.ColumnIndex("失格棄権");
    const int cRemark = rows.ColumnIndex("備考");
    const PersonColumns person(rows);
    std::string group(21, 'x');
    bool firstGroup = true;
    int64_t rowsDone = 0;
    std::string row;
    while (rows.Step()) {
      const std::string g = rows.Text(cGroup);
      if (g != group) {
        int height;
        if (firstGroup) {
          height = 20 + (g.empty() ? 0 : 14) + HeadHeight();
          if (p_.pmblnSepRound) height += 14;
        } else {
          height = g.empty() ? 0 : 14;
          CloseCell();
          Line("</w:tr>");
        }
        msngPageFill += height;
        std::string pb;
        if (msngPageFill + 14 > kPageCapacity || (p_.pmblnKaiPage && firstGroup && mlngEventIdx >= 1)) {
          pb = kPageBreakRun;
          msngPageFill = height;
        }
        // Field results always carry their event's heading.
        OpenRow(firstGroup, pb, true, kSingleWidth);
        OpenInnerTable(g.empty() ? std::string() : "【" + g + "】", layout);
        group = g;
        firstGroup = false;
      }
      msngPageFill += 14;
      if (msngPageFill > kPageCapacity) {
        CloseCell();
        Line("</w:tr>");
        BreakPage(kSingleWidth);
        Line("<w:tr>");
        Line(kCellOpen);
        msngPageFill = 15;
        Line(Mod6001::MakeTableStart("T03", layout));
      }
      // Cells.
      const std::optional<int64_t> mark = rows.OptInt64(cMark);
      std::string markText, officialText;
      if (mblnWind) {
        markText = RTrim((mark ? Mod0000::FormatFieldMark(mark, mintTimeDisp) : std::string()) +
                         FieldWind(rows.OptInt64(cWind)));
        if (const auto official = rows.OptInt64(cOfficial)) {
          officialText = "公認" + Mod0000::FormatFieldMark(official, mintTimeDisp) +
                         FieldWind(rows.OptInt64(cOfficialWind));
        }
      } else {
        markText = RTrim(mark ? Mod0000::FormatFieldMark(mark, mintTimeDisp) : std::string());
      }
      markText += Mod0000::StatusDisplayText(rows.Text(cStatus));
      const std::string remark = Mod0000::TrimSpaces(rows.Text(cRemark));
      if (!markText.empty()) {
        officialText += remark;
      } else {
        markText = remark;
      }
      const std::string place =
          rows.IsNull(cRank) || !mark
              ? std::string("<w:p><w:pPr><w:pStyle w:val=\"P04\"/></w:pPr></w:p>")
              : parts::Para("P04", rows.Text(cRank), 10.5, 230);
      const std::string name = Mod6001::NormalizeWidth(rows.Text(person.name), 0);
      const std::string namePara = parts::RubyParas(p_.pmbytRubyName, name, rows.Text(person.kana), nameW);
      std::string team = Mod6001::NormalizeWidth(rows.Text(person.team), 0);
      const std::string ken = rows.Text(person.ken);
      if (!kenCol) team = parts::JoinKenTeam(team, ken, false);
      const std::string teamPara =
          parts::RubyParas(p_.pmbytRubyTeam, team, rows.Text(person.teamKana), teamW);
      const bool noTeam = team.empty();
      row.clear();
      row += "<w:tr>";
      Mod6001::AppendCells(
          row, {place, parts::Para("P03", parts::Bracketed(rows.Text(cOrder)), 11, 460),
                parts::BibPara(rows.OptInt64(person.bib), 440),
                "<w:p><w:pPr><w:pStyle w:val=\"P04\"/></w:pPr></w:p>", namePara,
                parts::Para("P06", rows.Text(person.grade), 11, gradeW),
                parts::BracketPara(noTeam, "(", bracketW)});
      if (kenCol) {
        row += parts::KenTeamCells(kenFirst, parts::Para("P05", ken, 11, kenW),
                                   parts::Para("P05R", "･", 9, 80), teamPara);
      } else {
        row += Mod6001::MakeCell(teamPara, 0);
      }
      Mod6001::AppendCells(row, {parts::BracketPara(noTeam, ")", bracketW),
                                 parts::Para("P0A", markText, 11, markW),
                                 parts::Para("P0A", officialText, 11, officialW)});
      row += "</w:tr>";
      Line(row);
      ++rowsDone;
      RowProgress(rowsDone, count);
    }
    if (rowsDone > 0) {
      CloseCell();
      CloseOuterTable(kSpacerRow1, !p_.pmblnBest8);
    }
  });
}

std::string Writer::OutGRForTesting(int32_t eventId, int32_t* height) {
  std::string out;
  out_ = &out;
  if (!LoadEvent(eventId)) return out;
  *height = Get_GR_COUNT();
  OutGR();
  return out;
}

int32_t Writer::Get_GR_COUNT() {
  return ryvale::Traced("Frm9460.Get_GR_COUNT", 0, [&] {
    Statement& c = Sql("SELECT COUNT(*) FROM [マスタ_大会記録本体] WHERE [種目名] = ? AND [適用部門] = ?");
    EndRead end{c};
    c.BindAll(mstrEvent, mstrDivision);
    return c.Step() ? static_cast<int32_t>(c.Int64(0)) * 11 : 0;
  });
}

std::string Writer::MakeGRTeamCell(std::string_view team, std::string_view ken, int width) const {
  const std::string text = parts::JoinKenTeam(Mod6001::NormalizeWidth(team, 0),
                                               Mod6001::NormalizeWidth(ken, 0), p_.pmbytKenMae == 1);
  return Mod6001::MakeCell(parts::Para("P05_GR", parts::NarrowIfLong(text, 11, width), 11, width), 0);
}

void Writer::OutGR() {
  ryvale::TracedVoid("Frm9460.OutGR", [&] {
    const std::string spacer =
        parts::Para("P05_GR", "", 11, 105);
    const bool relay = mintEventKind == 1;
    const char* layout = relay ? "1340,105,920,105,1340,105,1120,105,1120,105,1120,105,1120,105,105,1140"
                               : "1340,105,920,105,1230,105,1340,105,105,1140";
    const std::vector<int> w = Mod6001::SplitWidths(layout);
    const std::string sep =
        relay ? parts::Para("P05_GR", "･", 10.5, w[7]) : "";
    Statement& q = Sql(
        "SELECT H.[マスタ名称], H.[計測単位], B.[記録], B.[樹立日], B.[競技者名], B.[所属], B.[都道府県],"
        " B.[リレーオーダー1], B.[リレーオーダー2], B.[リレーオーダー3], B.[リレーオーダー4]"
        "  FROM [マスタ_大会記録ヘッダ] H INNER JOIN [マスタ_大会記録本体] B ON H.[ID] = B.[マスタID]"
        " WHERE B.[種目名] = ? AND B.[適用部門] = ? ORDER BY H.[表示順], B.[樹立日]");
    EndRead end{q};
    q.BindAll(mstrEvent, mstrDivision);
    std::string line;
    bool tableOpen = false;
    while (q.Step()) {
      // The table opens with its first line: an event without records gets none.
      if (!tableOpen) Line(Mod6001::MakeTableStart("T03", layout));
      tableOpen = true;
      const std::string master =
          parts::Para("P05_GR", q.Text(0), 11, w[0]);
      std::string record = mintEventKind == 2
                               ? Mod0000::FormatFieldMark(q.OptInt64(2), mintTimeDisp)
                               : Mod0000::FormatTime(q.OptInt64(2), mintTimeDisp, q.Int(1));
      while (!record.empty() && record.back() == ' ') record.pop_back();
      const std::string recordPara =
          parts::Para("P0A_C", record, 11, w[2]);
      const bool noTeam = q.Text(5).empty() && q.Text(6).empty();
      const std::string open = parts::Para("P05_GR", noTeam ? "" : "(", 10.5, w[5]);
      const std::string date =
          parts::Para("P05_GR2", q.Text(3), 11, w[relay ? 15 : 9]);
      line = "<w:tr>";
      if (relay) {
        const std::string close = parts::Para("P05_GR", noTeam ? "" : ")", 10.5, w[13]);
        auto runner = [&](int i) {
          return parts::Para("P05_GR", Mod6001::NormalizeWidth(q.Text(7 + i), 0), 11, w[6 + 2 * i]);
        };
        Mod6001::AppendCells(line, {master, spacer, recordPara, spacer});
        line += MakeGRTeamCell(q.Text(5), q.Text(6), w[4]);
        Mod6001::AppendCells(line, {open, runner(0), sep, runner(1), sep, runner(2), sep, runner(3),
                                    close, spacer, date});
      } else {
        const std::string close = parts::Para("P05_GR", noTeam ? "" : ")", 10.5, w[7]);
        const std::string holder = parts::Para("P05_GR", Mod6001::NormalizeWidth(q.Text(4), 0), 11, w[4]);
        Mod6001::AppendCells(line, {master, spacer, recordPara, spacer, holder, open});
        line += MakeGRTeamCell(q.Text(5), q.Text(6), w[6]);
        Mod6001::AppendCells(line, {close, spacer, date});
      }
      line += "</w:tr>";
      Line(line);
    }
    if (tableOpen) Line("</w:tbl>");
  });
}

std::string Writer::OutEntry2ForTesting(int32_t eventId, int round, bool head, int columns,
                                        double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, round, pageFill)) return out;
  OutEntry2(head, columns);
  return out;
}

void Writer::OutEntry2(bool ablnEventHead, int avarRetsu) {
  ryvale::TracedVoid("Frm9460.OutEntry2", [&] {
    const int C = avarRetsu == 0 ? 4 : avarRetsu;
    const bool four = C == 4;
    const int teamW = four ? 1928 : 1675;
    const int bibW = four ? 440 : 335;
    const int nameW = four ? 1230 : 1120;
    const int gradeW = four ? 240 : 220;
    const char* gridWidths = four ? "2368,207,2368,207,2368,207,2368"
                                  : "1981,47,1981,47,1981,47,1981,47,1981";
    const char* teamWidths = four ? "420,440,18,1230,240" : "286,335,1120,220";
    const int span = 2 * C - 1;
    const int round = mintRound;
    const int N = mintLane[round];
    const std::string writeIn = mintTimeDisp == 0 ? (four ? "(    )      ″      " : "(   )      ″     ")
                                                  : (four ? "(    )   ′   ″    " : "(   )   ′   ″   ");
    const std::string spacerRow =
        "<w:tr><w:trPr><w:trHeight w:hRule=\"exact\" w:val=\"60\"/></w:trPr><w:tc><w:tcPr>"
        "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/></w:tcPr><w:p/></w:tc></w:tr>";
    const std::string gapCell = "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>";

    bool none = false;
    std::vector<int64_t> heats = FilterHeats(&none);
    if (none) return;
    ReadScope read(db_);
    const std::string f = parts::HeatFilterSql(heats);
    std::map<int64_t, int64_t> maxLane;
    {
      Statement& m = Sql("SELECT [組], MAX([レーン]) FROM [マスタ_Rエントリー]"
                         " WHERE [種目ID] = ? AND [ラウンド] = ? AND [チーム名] IS NOT NULL" + f +
                         " GROUP BY [組]");
      EndRead end{m};
      BindRoundHeats(m, heats);
      while (m.Step()) maxLane[m.Int64(0)] = m.OptInt64(1).value_or(0);
    }
    int64_t count = 0;
    {
      Statement& c = Sql("SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?" + f);
      EndRead end{c};
      BindRoundHeats(c, heats);
      if (c.Step()) count = c.Int64(0);
    }
    Statement& rows = Sql("SELECT * FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?" + f +
                          " ORDER BY [組], [レーン]");
    EndRead endRows{rows};
    BindRoundHeats(rows, heats);
    const int cHeat = rows.ColumnIndex("組");
    const int cLane = rows.ColumnIndex("レーン");
    const int cTeam = rows.ColumnIndex("チーム名");
    const int cTeamKana = rows.ColumnIndex("チーム名カナ");
    const int cKen = rows.ColumnIndex("都道府県");
    const int cRef = rows.ColumnIndex("参考記録");
    const RunnerColumns runner(rows);
    int64_t prevHeat = 0;
    int64_t rowsDone = 0;
    int U = 0;
    std::array<int, 25> tierRows{};
    auto tierHeight = [&](int t) { return (tierRows[t] + 2) * 14 + 3; };
    std::string line;
    while (rows.Step()) {
      const int64_t heat = rows.OptInt64(cHeat).value_or(0);
      const int L = ToInt(rows.OptInt64(cLane));
      if (heat != prevHeat) {
        if (N <= 8) {
          U = N;
        } else {
          auto it = maxLane.find(heat);
          U = it != maxLane.end() && it->second > 8 ? N : 8;
        }
        tierRows.fill(6);
        {
          Statement& t = Sql("SELECT ([レーン] - 1) / ?, MAX([競技者名7]), MAX([競技者名8])"
                             " FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
                             " GROUP BY ([レーン] - 1) / ?");
          EndRead end{t};
          t.BindAll(C, mlngEventID, round, heat, C);
          while (t.Step()) {
            const int64_t tier = t.OptInt64(0).value_or(-1);
            if (tier < 0 || tier > 24) continue;
            if (!t.Text(2).empty()) {
              tierRows[tier] = 8;
            } else if (!t.Text(1).empty()) {
              tierRows[tier] = 7;
            }
          }
        }
        int H = mintKumi[round] > 1 ? 14 : 3;
        int T = 0;
        for (int t = 0; t <= (U > 0 ? (U - 1) / C : -1) && t < 25; ++t) T += tierHeight(t);
        auto overflow = [&] {
          return N < 10 ? msngPageFill + H + T > kPageCapacity
                        : msngPageFill + (tierRows[0] + 2) * 14 + 3 > kPageCapacity;
        };
        if (prevHeat == 0) {
          if (ablnEventHead) H += HeadHeight();
          if (p_.pmblnSepRound) H += 14;
          msngPageFill += H + 20;
          std::string pb;
          if (overflow() || (p_.pmblnKaiPage && mlngEventIdx > 0)) {
            pb = kPageBreakRun;
            msngPageFill = H + 20;
          }
          OutRoundHead(pb, ablnEventHead);
          Line(Mod6001::MakeTableStart("T01", gridWidths));
        } else {
          msngPageFill += H;
          if (overflow()) {
            BreakPage(gridWidths);
            msngPageFill = H;
          }
        }
        prevHeat = heat;
      }
      if (L >= 1 && L <= U) {
        const int tier = std::min((L - 1) / C, 24);
        if (L % C == 1 % C) {
          msngPageFill += tierHeight(tier);
          if (msngPageFill > kPageCapacity) {
            BreakPage(gridWidths);
            msngPageFill = tierHeight(tier);
          }
          if (L == 1) {
            if (mintKumi[round] > 1) {
              Line("<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"" + std::to_string(span) +
                   "\"/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P02\"/></w:pPr><w:r><w:t>【" +
                   std::to_string(heat) + "組】</w:t></w:r></w:p></w:tc></w:tr>");
            }
          } else {
            Line(spacerRow);
          }
          Line("<w:tr>");
        } else {
          Line(gapCell);
        }
        // The team block.
        std::string team = Mod6001::NormalizeWidth(rows.Text(cTeam), 0);
        const std::string ken = Mod6001::NormalizeWidth(rows.Text(cKen), 0);
        if (!ken.empty()) team = p_.pmbytKenMae == 1 ? ken + "･" + team : team + "･" + ken;
        const std::string teamLine = parts::RubyParas(p_.pmbytRubyTeam, team, rows.Text(cTeamKana),
                                                      teamW, "P08", "P08_10");
        Line(kCellOpen);
        Line(Mod6001::MakeTableStart("T03", teamWidths) + "<w:tr>" +
             Mod6001::MakeCell(Mod6001::MakeParagraph(
                                   "P07", "<w:r><w:t>" + std::to_string(L) + "</w:t></w:r>", ""),
                               0) +
             "<w:tc><w:tcPr><w:gridSpan w:val=\"" + (four ? "4" : "3") + "\"/><w:noWrap/></w:tcPr>" +
             teamLine + "</w:tc></w:tr>");
        for (int n = 0; n < tierRows[tier]; ++n) {
          const std::string name = Mod6001::NormalizeWidth(rows.Text(runner.name[n]), 0);
          line = "<w:tr>";
          line += Mod6001::MakeCell(
              Mod6001::MakeParagraph("P05", std::string("<w:r><w:t>") + (name.empty() ? "" : "()") +
                                                "</w:t></w:r>",
                                     ""),
              0);
          line += Mod6001::MakeCell(parts::BibPara(rows.OptInt64(runner.bib[n]), bibW), 0);
          if (four) line += Mod6001::MakeCell("<w:p/>", 0);
          Mod6001::AppendCells(
              line, {parts::RubyParas(p_.pmbytRubyName, name, rows.Text(runner.kana[n]), nameW),
                     parts::Para("P06", rows.Text(runner.grade[n]), 11, gradeW)});
          line += "</w:tr>";
          Line(line);
        }
        Line("</w:tbl>");
        const std::string w =
            p_.pmbytTeamChk == 3 && rows.Text(cRef) == "欠場" ? std::string("欠場") : writeIn;
        Line(Mod6001::MakeParagraph("P09", Mod6001::MakeRun(w, 11, 2308, 0),
                                    "<w:wordWrap w:val=\"0\"/>") +
             "</w:tc>");
        if (L == U && U % C != 0) {
          for (int i = 0; i < C - U % C; ++i) Line(gapCell + gapCell);
          Line("</w:tr>");
        } else if (L % C == 0) {
          Line("</w:tr>");
        }
      }
      ++rowsDone;
      RowProgress(rowsDone, count);
    }
    if (prevHeat != 0) {
      if (msngPageFill + 3 <= kPageCapacity) {
        Line(spacerRow);
        msngPageFill += 3;
      }
      Line("</w:tbl>");
    }
  });
}

std::string Writer::OutResult1ForTesting(int32_t eventId, int round, bool head, double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, round, pageFill)) return out;
  OutResult1(head, false, true);
  return out;
}

void Writer::OutResult1(bool ablnEventHead, bool ablnSogo, bool ablnLastRound) {
  ryvale::TracedVoid("Frm9460.OutResult1", [&] {
    const char* layout = !p_.pmblnKenDisp ? "230,460,440,10,1230,240,105,1120,105,1060"
                         : p_.pmbytKenMae == 1
                             ? "230,460,440,10,1120,130,105,350,60,1010,105,980"
                             : "230,460,440,10,1120,130,105,1010,60,350,105,980";
    const int nameW = p_.pmblnKenDisp ? 1120 : 1230;
    const int gradeW = p_.pmblnKenDisp ? 130 : 240;
    const int recordW = p_.pmblnKenDisp ? 980 : 1060;
    const int teamW = p_.pmblnKenDisp ? 1010 : 1120;
    const int kenW = p_.pmblnKenDisp ? 350 : 9999;
    const int round = mintRound;
    const bool road = mintTimeDisp == 3;

    Mod0110::RankAll(db_, mlngEventID, round);
    bool none = false;
    std::vector<int64_t> heats = FilterHeats(&none);
    if (none) return;
    ReadScope read(db_);
    const std::string where = " WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS NOT NULL" +
                              parts::HeatFilterSql(heats);
    std::array<int64_t, 101> heatRows{};
    Statement& c = Sql("SELECT COUNT(*), [組] FROM [マスタ_トラック記録]" + where + " GROUP BY [組]");
    BindRoundHeats(c, heats);
    const int64_t total = ReadHeatCounts(c, heatRows);
    Statement& rows = Sql("SELECT * FROM (" + Mod0200::QuerySql("トラック記録抽出個人") + ")" +
                                 where +
                                 (p_.pmbytDistOpen == 0
                                      ? " ORDER BY [組], [着順補正], [総合順補正], [画面表示順]"
                                      : " ORDER BY [組], [総合順補正], [画面表示順]"));
    EndRead endRows{rows};
    BindRoundHeats(rows, heats);
    const std::map<int64_t, std::optional<int64_t>> wind = HeatWinds();
    const bool longHeats = (p_.pmintKbn == kResult ? mintLane[round] > 25 : mintLane[round] > 14) ||
                           (road && mintLane[round] > 3);
    int64_t rowsWritten = 0;
    int heatsWritten = 0;
    int64_t heatNo = 0;
    std::string headText;
    int E[8] = {0};
    int seg = 0;
    int rowInHeat = 1;
    const int cGroup = rows.ColumnIndex("組");
    const int cLane = rows.ColumnIndex("レーン");
    const int cPlace = rows.ColumnIndex("着順");
    const int cRecord = rows.ColumnIndex("記録");
    const int cStatus = rows.ColumnIndex("失格棄権");
    const int cRemark = rows.ColumnIndex("備考");
    const int cNext = rows.ColumnIndex("次ラウンド進出");
    const int cHeatPlace = rows.ColumnIndex("番組編成着順");
    const PersonColumns person(rows);
    std::string row;
    while (rows.Step()) {
      const std::string laneCell =
          parts::Para("P03", parts::Bracketed(road ? std::string() : rows.Text(cLane)), 11, 460);
      const int64_t heat = rows.OptInt64(cGroup).value_or(0);
      if (heat != heatNo) {
        rowInHeat = 1;
        headText = mintKumi[round] >= 2 ? "【" + std::to_string(heat) + "組】" : std::string();
        if (mblnWind) {
          auto it = wind.find(heat);
          if (it == wind.end() || !it->second) {
            headText += kWindWriteIn;
          } else {
            const int64_t v = *it->second;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%lld.%lld", v > 0 ? "+" : v < 0 ? "-" : "",
                          static_cast<long long>(std::llabs(v) / 10),
                          static_cast<long long>(std::llabs(v) % 10));
            headText += std::string("(    ") + buf + "   ｍ)";
          }
        }
        int H;
        if (heatsWritten == 0) {
          if (ablnEventHead || !p_.pmblnSepRound) {
            H = headText.empty() ? 20 : 34;
          } else {
            H = headText.empty() ? 0 : 14;
          }
          if (ablnEventHead) H += HeadHeight();
          if (p_.pmblnSepRound) H += 14;
        } else {
          H = headText.empty() ? 3 : 17;
        }
        const int R = static_cast<int>(heat >= 0 && heat <= 99 ? heatRows[heat] : 0);
        seg = 0;
        parts::StartColumns(E, R, longHeats);
        if (longHeats) {
          if (msngPageFill + 14 * E[0] + H >= kPageCapacity) {
            const int rest = IDiv(kPageCapacity - (msngPageFill + H), 14);
            if (rest > 0 && mintLane[round] >= 50) {
              E[0] = rest;
            } else if (14 * E[0] + H >= kPageCapacity) {
              E[0] = IDiv(kPageCapacity - H, 14);
            }
            parts::SpreadColumns(E, kPageCapacity);
          } else {
            E[1] = E[2] = R;
          }
        }
        // A heat that has the block to itself is as high as its first column; a heat of a pair
        // as high as the longer of the two.
        const int64_t next = heat + 1 >= 0 && heat + 1 <= 99 ? heatRows[heat + 1] : 0;
        const double height =
            longHeats ? 14.0 * E[0] + H : 14.0 * std::max<int64_t>(R, next) + H;
        OpenHeatCell(heatsWritten, !longHeats && heatsWritten % 2 == 1, height,
                     p_.pmblnKaiPage && heatsWritten == 0 && mlngEventIdx > 0 &&
                         mlngRoundsDone == 0,
                     ablnEventHead, headText, layout);
        heatNo = heat;
        ++heatsWritten;
      }
      if (seg < 7 && rowInHeat > E[seg]) {
        SwitchColumn(seg, E, !headText.empty(), layout);
        ++seg;
      }
      // Cells.
      const std::optional<int64_t> record = rows.OptInt64(cRecord);
      std::string recordText = Mod0000::FormatTime(record, mintTimeDisp, mintUnit) +
                               Mod0000::StatusDisplayText(rows.Text(cStatus));
      std::string remark = Mod0000::TrimSpaces(rows.Text(cRemark));
      parts::RemarkForEmptyRecord(recordText, remark);
      if (p_.pmblnPassDisp) {
        if (const auto code = rows.OptInt64(cNext)) {
          if (*code == 0) {
            recordText += " Q";
          } else if (*code >= 1 && *code <= 998) {
            recordText += " q";
          } else if (*code == 999) {
            recordText += " 抽選";
          }
        }
      }
      const std::string place = PlaceText(rows, cPlace, cHeatPlace,
                                          record.has_value() && Trim(rows.Text(cStatus)).empty());
      const std::string team = rows.Text(person.team);
      const bool noTeam = team.empty();
      row.clear();
      row += "<w:tr>";
      Mod6001::AppendCells(
          row, {parts::Para("P04", place, 10.5, 230), laneCell, parts::BibPara(rows.OptInt64(person.bib), 440),
                "<w:p/>", MakeNameCell(p_.pmbytRubyName, rows.Text(person.name), rows.Text(person.kana), nameW),
                parts::Para("P06", rows.Text(person.grade), 11, gradeW), parts::BracketPara(noTeam, "(", 125)});
      row += MakeTeamCell(p_.pmblnKenDisp, p_.pmbytKenMae, p_.pmbytRubyTeam, team,
                          rows.Text(person.teamKana), rows.Text(person.ken), teamW, kenW);
      Mod6001::AppendCells(row, {parts::BracketPara(noTeam, ")", 125),
                                 parts::RecordParas(recordText, remark, recordW)});
      row += "</w:tr>";
      Line(row);
      ++rowInHeat;
      ++rowsWritten;
      RowProgress(rowsWritten, total);
    }
    if (heatsWritten > 0) {
      CloseCell();
      if ((!longHeats && heatsWritten % 2 == 1) || seg == 2) {
        // The free right block takes the overall ranking (or the prefectural-meet list) when it
        // fits there.
        Line(Mod6001::MakeCell("<w:p/>", 0));
        Line(kCellOpen);
        const double used = 14.0 * (E[0] + (headText.empty() ? 0 : 1));
        if (ablnSogo) {
          mstrHeading = Mod6001::MakeRun("総合", 18, 5000, 0);
          OutResult3(false, true, used, mblnListDone);
        } else if (ablnLastRound) {
          mstrHeading.clear();
          OutResult3(true, true, used, mblnListDone);
        }
        Line("<w:p/></w:tc>");
      }
      CloseOuterTable(kSpacerRow, true);
    }
  });
}

RunOutcome Writer::Timer1_Timer() {
  ryvale::output::DocxJob job;
  job.trace_name = "Frm9460.Timer1_Timer";
  job.file_name = p_.pmstrFileName;
  job.after_action = p_.pmintAfterAction;
  job.copies = p_.pmintBusu;
  job.page_numbers = p_.pmblnPage;
  job.owner = p_.pmOwnerProgress;
  job.printer = p_.printer;
  job.waiting = p_.waiting;
  return ryvale::output::RunDocxJob(job, own_progress_,
                                    [this](std::string& out) { return MakeXML_document(out); });
}

}  // namespace Frm9460
