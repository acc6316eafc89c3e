#include "output/programme_docx.h"

// The programme writer's run (Frm9460): the body's fixed opening and closing, the reads and page
// and table steps every list takes, the event loop and the meet-record lines of an event head.
// The lists themselves stand by document kind in the files beside it
// (programme_docx_internal.h names them).

#include "core/round_counts.h"
#include "output/programme_docx_internal.h"

namespace Frm9460 {

namespace internal {

// Trims half-width spaces only.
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

// Integer division, rounded operand first, for the non-negative page figures used here.
int IDiv(double a, int b) {
  long ia = std::lround(a);
  return static_cast<int>(ia / b);
}

// A wind in tenths of m/s as " +1.2", " -0.3" or "  0.0".
std::string FieldWind(const std::optional<int64_t>& v) {
  if (!v) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld.%lld",
                *v > 0   ? " +"
                : *v < 0 ? " -"
                         : "  ",
                static_cast<long long>(std::llabs(*v) / 10),
                static_cast<long long>(std::llabs(*v) % 10));
  return buf;
}

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace internal

std::string DocumentProlog() {
  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  s += "<w:document xmlns:ve=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"\r\n";
  const char* pad = "            ";
  s += std::string(pad) + "xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n";
  s += std::string(pad) +
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"\r\n";
  s += std::string(pad) +
       "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"\r\n";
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
                         std::string_view astrTeamKana, std::string_view astrKen, int aintTeamWidth,
                         int aintKenWidth) {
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
    std::string item =
        Trim(f.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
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
    Line(Mod6001::MakeParagraph("P01",
                                pb + (p_.pmblnSepRound ? Run18(mstrEventTitle) : mstrHeading), ""));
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
  Statement& wr =
      Sql("SELECT [組], [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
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
    mintKumi[r] = ryvale::rounds::HeatCount(ev.OptInt64(8 + r));
    mintLane[r] = ryvale::rounds::LaneCount(ev.OptInt64(11 + r), r);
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
    Statement& agg = Sql(Mod0200::NamedGroupCountSql(mintEventKind != 0));
    agg.BindAll(eventId, anyRound ? lastRound : -1, mstrExcludedDiv);
    if (agg.Step() && agg.Int64(0) >= 2) aggWord = "部門別";
    agg.Reset();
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
    const bool asked =
        round == p_.pmlngRound || p_.pmlngRound == -1 || (p_.pmblnNextDisp && round == nextRound);
    if (exists && asked) {
      Mod0190::EntryCmptUpdate(db_, eventId, static_cast<int16_t>(round), masterId,
                               static_cast<int16_t>(mintEventKind));
      mstrRoundTitle = Caption(round);
      bool head = !firstWritten;
      const std::string heading = head ? eventText + " " + mstrRoundTitle : mstrRoundTitle;

      const int kbn = p_.pmintKbn;
      const bool isLast = round == lastRound;
      // The overall ranking (or the per-division ranking) follows the last round, or every round;
      // and any round whose overall entry the operator chose in the print dialog.
      const bool withOverall =
          parts::OverallChosen(p_.pmstrFilter) ||
          ((mintKumi[round] >= 2 || aggWord == "部門別") && (isLast || all_rounds_));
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
    Statement& c =
        Sql("SELECT COUNT(*) FROM [マスタ_大会記録本体] WHERE [種目名] = ? AND [適用部門] = ?");
    EndRead end{c};
    c.BindAll(mstrEvent, mstrDivision);
    return c.Step() ? static_cast<int32_t>(c.Int64(0)) * 11 : 0;
  });
}

std::string Writer::MakeGRTeamCell(std::string_view team, std::string_view ken, int width) const {
  const std::string text = parts::JoinKenTeam(Mod6001::NormalizeWidth(team, 0),
                                              Mod6001::NormalizeWidth(ken, 0), p_.pmbytKenMae == 1);
  return Mod6001::MakeCell(parts::Para("P05_GR", parts::NarrowIfLong(text, 11, width), 11, width),
                           0);
}

void Writer::OutGR() {
  ryvale::TracedVoid("Frm9460.OutGR", [&] {
    const std::string spacer = parts::Para("P05_GR", "", 11, 105);
    const bool relay = mintEventKind == 1;
    const char* layout =
        relay ? "1340,105,920,105,1340,105,1120,105,1120,105,1120,105,1120,105,105,1140"
              : "1340,105,920,105,1230,105,1340,105,105,1140";
    const std::vector<int> w = Mod6001::SplitWidths(layout);
    const std::string sep = relay ? parts::Para("P05_GR", "･", 10.5, w[7]) : "";
    Statement& q =
        Sql("SELECT H.[マスタ名称], H.[計測単位], B.[記録], B.[樹立日], B.[競技者名], B.[所属], "
            "B.[都道府県],"
            " B.[リレーオーダー1], B.[リレーオーダー2], B.[リレーオーダー3], B.[リレーオーダー4]"
            "  FROM [マスタ_大会記録ヘッダ] H INNER JOIN [マスタ_大会記録本体] B ON H.[ID] = "
            "B.[マスタID]"
            " WHERE B.[種目名] = ? AND B.[適用部門] = ? ORDER BY H.[表示順], B.[樹立日]");
    EndRead end{q};
    q.BindAll(mstrEvent, mstrDivision);
    std::string line;
    bool tableOpen = false;
    while (q.Step()) {
      // The table opens with its first line: an event without records gets none.
      if (!tableOpen) Line(Mod6001::MakeTableStart("T03", layout));
      tableOpen = true;
      const std::string master = parts::Para("P05_GR", q.Text(0), 11, w[0]);
      std::string record = mintEventKind == 2
                               ? Mod0000::FormatFieldMark(q.OptInt64(2), mintTimeDisp)
                               : Mod0000::FormatTime(q.OptInt64(2), mintTimeDisp, q.Int(1));
      while (!record.empty() && record.back() == ' ') record.pop_back();
      const std::string recordPara = parts::Para("P0A_C", record, 11, w[2]);
      const bool noTeam = q.Text(5).empty() && q.Text(6).empty();
      const std::string open = parts::Para("P05_GR", noTeam ? "" : "(", 10.5, w[5]);
      const std::string date = parts::Para("P05_GR2", q.Text(3), 11, w[relay ? 15 : 9]);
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
        const std::string holder =
            parts::Para("P05_GR", Mod6001::NormalizeWidth(q.Text(4), 0), 11, w[4]);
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
