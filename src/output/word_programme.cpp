#include "output/word_programme.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/selection_helpers.h"
#include "core/width_kana.h"
#include "office/docx_package.h"
#include "office/word_exec.h"
#include "office/word_html.h"
#include "output/programme_docx.h"
#include "output/programme_docx_parts.h"

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::Statement;

namespace Frm6100 {

namespace {

// Trims half-width spaces only.
std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

int ToInt(const std::optional<int64_t>& v) { return v ? static_cast<int>(*v) : 0; }

// A property read as a Boolean: "" False, else "0"/"False" False and anything else True.
bool PropertyFlag(std::string_view v) {
  return !(v.empty() || v == "0" || v == "False" || v == "false" || v == "FALSE");
}

}  // namespace

std::string TeamNameChk(Database& db, int32_t eventId, int32_t round, int32_t heat,
                        std::string_view team) {
  return ryvale::Traced("Frm6100.TeamNameChk", std::string(kEmpty), [&] {
    // Competitors without an affiliation share none, also where the file keeps "" for it.
    if (team.empty()) return std::string(kEmpty);
    return Frm9460::SameTeamCount(db, eventId, round, heat, team) >= 2 ? std::string("所属重複")
                                                                       : std::string(kEmpty);
  });
}

Writer::Writer(Database& db, Params params) : db_(db), p_(std::move(params)) {}

Statement& Writer::Sql(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    it = statements_.emplace(sql, db_.Prepare(sql)).first;
  } else {
    it->second.Reset();
  }
  return it->second;
}

void Writer::Line(std::string_view text) {
  if (shift_jis_) {
    Mod6000::AppendShiftJis(*out_, text);
  } else {
    out_->append(text);
  }
  out_->append("\r\n");
}

void Writer::SyncOwnerProgress() { ryvale::SyncOwnerProgress(own_progress_, p_.pmOwnerProgress); }

void Writer::RowProgress(int64_t done, int64_t total) {
  if (total > 0 && mlngProgressMax > 0) {
    own_progress_.SetProgressValue(static_cast<int>(
        (mlngProgressCount + static_cast<double>(done) / total) / mlngProgressMax * 100));
  }
  SyncOwnerProgress();
}

std::string Writer::Fit18(const std::string& text) const {
  return Mod6000::FitWidthSpan(text, 18, heading_width_, 0);
}

std::string Writer::FitText(std::string_view raw, double pt, double mm, double ref) const {
  return Mod6000::FitWidthSpan(Mod6000::HtmlText(raw), pt, mm, ref);
}

std::string Writer::KanaPair(bool withKana, const std::string& kana, const std::string& text,
                             std::string_view plainClass, std::string_view smallClass) {
  if (!withKana) return "<p class=" + std::string(plainClass) + ">" + text;
  return "<p class=clsNameRuby>" + kana + "</p><p class=" + std::string(smallClass) + ">" + text;
}

void Writer::AddKanaPair(std::string& out, bool withKana, const std::string& kana,
                         const std::string& text, std::string_view plainClass,
                         std::string_view smallClass) {
  if (withKana) {
    Add(out, "<p class=clsNameRuby>", kana, "</p><p class=", smallClass, ">", text);
  } else {
    Add(out, "<p class=", plainClass, ">", text);
  }
}

std::string Writer::QualificationMark(const std::optional<int64_t>& code) const {
  if (!mblnPassDisp || !code) return "";
  if (*code == 0) return " Q";
  if (*code == 999) return " 抽選";
  if (*code >= 1 && *code < 999) return " q";
  return "";
}

void Writer::SpacerBlock() {
  Line(mstrDivHeader);
  Line("<p class=clsMiniLine><o:p></o:p></p>");
  Line("</div>");
  Line(kSectionBreak);
}

std::string Writer::HeatFilter() const {
  if (p_.pmstrFilter.empty()) return "";
  size_t n = 0;
  for (const std::string& item : Frm9460::parts::SplitList(p_.pmstrFilter)) {
    char* end = nullptr;
    const std::string t = Trim(item);
    std::strtol(t.c_str(), &end, 10);
    if (!t.empty() && *end == '\0') ++n;
  }
  // A list that names no heat selects nothing.
  if (n == 0) return " AND 0";
  std::string f = " AND [組] IN (";
  for (size_t i = 0; i < n; ++i) f += i ? ",?" : "?";
  return f + ")";
}

void Writer::BindHeatFilter(Statement& st, int first) const {
  if (p_.pmstrFilter.empty()) return;
  for (const std::string& item : Frm9460::parts::SplitList(p_.pmstrFilter)) {
    char* end = nullptr;
    const std::string t = Trim(item);
    const long v = std::strtol(t.c_str(), &end, 10);
    if (!t.empty() && *end == '\0') st.BindInt64(first++, v);
  }
}

bool Writer::LoadEvent(int32_t eventId) {
  Statement& ev = Sql(
      "SELECT [部門名], [種目名], [規格], [種目種類], [風計測], [タイム表示], [県出場人数],"
      " [使用マスタID], [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2],"
      " [計測単位0], [計測単位1], [計測単位2], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2],"
      " [通過着0], [通過着1], [通過プラス0], [通過プラス1]"
      " FROM [マスタ_実施競技] WHERE [ID] = ?");
  ev.BindAll(eventId);
  if (!ev.Step()) {
    ev.Reset();
    return false;
  }
  mlngEventID = eventId;
  division_ = ev.Text(0);
  event_name_ = ev.Text(1);
  kikaku_ = ev.Text(2);
  kikaku_null_ = ev.IsNull(2) || kikaku_.empty();
  mintEventKind = ToInt(ev.OptInt64(3));
  mblnWind = ToInt(ev.OptInt64(4)) != 0;
  mintTimeDisplay = ToInt(ev.OptInt64(5));
  mintKenCount = ToInt(ev.OptInt64(6));
  if (mintKenCount == 0) mintKenCount = mlngPrizePlaces;
  master_id_ = ToInt(ev.OptInt64(7));
  for (int r = 0; r < 3; ++r) {
    mintHeatCount[r] = ryvale::rounds::HeatCount(ev.OptInt64(8 + r));
    mintLaneCount[r] = ryvale::rounds::LaneCount(ev.OptInt64(11 + r), r);
    unit_[r] = ToInt(ev.OptInt64(14 + r));
    round_name_[r] = ev.Text(17 + r);
    by_place_[r] = r < 2 ? ToInt(ev.OptInt64(20 + r)) : 0;
    by_time_[r] = r < 2 ? ToInt(ev.OptInt64(22 + r)) : 0;
  }
  ev.Reset();
  event_label_ = Mod6000::HtmlText(ryvale::widthkana::ToWide(division_) + " " +
                                   ryvale::widthkana::ToWide(event_name_) +
                                   (kikaku_null_ ? std::string() : "[" + kikaku_ + "]"));
  return true;
}

void Writer::PerEvent(int32_t e) {
  if (!LoadEvent(e)) return;
  int lastRound = 2;
  for (int r = 2; r >= 0; --r) {
    if (mintHeatCount[r] * mintLaneCount[r] > 0) {
      lastRound = r;
      break;
    }
  }
  int nextRound = 2;
  if (p_.pmlngRound == 0) nextRound = mintHeatCount[1] * mintLaneCount[1] > 0 ? 1 : 2;
  bool written = false;
  for (int r = 0; r < 3; ++r) {
    mintTimingUnit = unit_[r];
    mintRound = r;
    const bool held = mintHeatCount[r] * mintLaneCount[r] > 0 || (mintEventKind == 2 && r == 2);
    const bool chosen =
        r == p_.pmlngRound || p_.pmlngRound == -1 || (p_.pmblnNextDisp && r == nextRound);
    if (held && chosen) {
      PerRound(r, !written, r == p_.pmlngRound || p_.pmlngRound == -1, lastRound);
      written = true;
    }
    ++mlngProgressCount;
    if (mlngProgressMax > 0) {
      own_progress_.SetProgressValue(
          static_cast<int>(static_cast<double>(mlngProgressCount) / mlngProgressMax * 100));
    }
    SyncOwnerProgress();
  }
  if (p_.pmblnKaiPage && mlngProgressCount < mlngProgressMax) {
    Line(kPageBreak);
    msngPageFill = 0;
  }
}

void Writer::PerRound(int r, bool first, bool chosen, int lastRound) {
  Mod0190::EntryCmptUpdate(db_, mlngEventID, static_cast<int16_t>(r), master_id_,
                           static_cast<int16_t>(mintEventKind));
  const std::string caption = Mod6000::HtmlText(
      Mod0000::RoundCaption(round_name_[r], mintHeatCount[r], by_place_[r], by_time_[r]));
  mstrHeading = caption;
  const int kind = p_.pmintKbn;
  const int ek = mintEventKind;
  if (first) {
    mstrHeading =
        kind == kShiryo
            ? Fit18(OutShiryo_Head())
            : Fit18(Trim(event_label_ + " " + caption + " " + Mod6000::HtmlText(p_.pmstrTitle)));
  } else if (kind == kResult && !chosen) {
    mstrHeading = Fit18(event_label_ + " " + caption + " スタートリスト");
  }
  const bool lastHeld = r == lastRound;
  if (kind == kProgram || kind == kStartList) {
    if (first) {
      if (ek == 0) {
        OutPrg1();
        if (p_.pmblnBest8 && mintHeatCount[r] >= 2 && lastHeld) OutPrg5_Kojin();
      } else if (ek == 1) {
        OutPrg2();
        if (p_.pmblnBest8 && mintHeatCount[r] >= 2 && lastHeld) OutPrg5_Relay();
      } else if (ek == 2) {
        OutPrg1();
        if (p_.pmblnBest8) OutPrg5_Kojin();
      }
    } else if (ek == 0 || ek == 2) {
      OutPrg3();
    } else if (ek == 1) {
      OutPrg4();
    }
  } else if (kind == kDaily || (kind == kResult && (first || chosen))) {
    if (ek == 0) OutRec1();
    if (ek == 1) OutRec2();
    if (ek == 2) OutRec4(kind == kResult && p_.pmintShigijun);
  } else if (kind == kResult) {
    if (ek == 0 || ek == 2) OutPrg1();
    if (ek == 1) OutPrg2();
  } else if (kind == kShiryo) {
    OutShiryo();
  } else if (kind == kOrder) {
    OutPrg7();
  }
  OverallAndPrefList(r, lastRound);
}

void Writer::OverallAndPrefList(int r, int lastRound) {
  if (!p_.pmblnSogo || mintEventKind == 2) return;
  const int kind = p_.pmintKbn;
  // The overall entry the operator chose in the print dialog is printed whatever the round.
  const bool overall_chosen = Frm9460::parts::OverallChosen(p_.pmstrFilter);
  if ((kind == kDaily || kind == kResult) &&
      (overall_chosen || r == lastRound || all_rounds_overall_)) {
    Statement& groups = Sql(Mod0200::NamedGroupCountSql(mintEventKind != 0));
    groups.BindAll(mlngEventID, r, mstrExcludedGroup);
    const int64_t n = groups.Step() ? groups.Int64(0) : 0;
    groups.Reset();
    const std::string word = n > 1 ? "部門別" : "総合";
    if (overall_chosen || mintHeatCount[r] > 1 || n > 1) {
      mstrHeading = p_.pmstrFilter == "0" ? mstrHeading + " " + word : word;
      OutRec3();
    }
  }
  if ((kind == kDaily || kind == kResult || kind == kStartList) && r == lastRound) {
    Mod0190::EntryCmptUpdate(db_, mlngEventID, 9, master_id_, static_cast<int16_t>(mintEventKind));
    OutPrg6();
  }
}

void Writer::Prepare() {
  mstrExcludedGroup = Mod0140::Get_Property(db_, "集計除外部門");
  mlngPrizePlaces = static_cast<int32_t>(std::atof(Mod0140::Get_Property(db_, "入賞順位").c_str()));
  if (mlngPrizePlaces == 0) mlngPrizePlaces = 8;
  all_rounds_overall_ = PropertyFlag(Mod0140::Get_Property(db_, "総合順位全出力"));
  mblnPassDisp = p_.pmblnPassDisp ? *p_.pmblnPassDisp
                                  : PropertyFlag(Mod0140::Get_Property(db_, "ラウンド通過表示"));

  const int kind = p_.pmintKbn;
  const char* v = nullptr;
  if (kind == kProgram || kind == kStartList) {
    v = p_.pmblnKenDisp ? "4" : "3";
    heading_width_ = p_.pmblnKenDisp ? 178 : 172;
  } else if (kind >= kDaily && kind <= kOrder) {
    v = "1";
    heading_width_ = 180;
  } else {
    heading_width_ = 0;
  }
  if (v) {
    mstrDivHeader = std::string("<div class=Header") + v + "New>";
    mstrDivDetail = std::string("<div class=Detail") + v + "New>";
    mstrDivDetailR = std::string("<div class=DetailR") + v + "New>";
    mstrDivTable = std::string("<div class=Table") + v + "New>";
  } else {
    mstrDivHeader = mstrDivDetail = mstrDivDetailR = mstrDivTable = "";
  }
}

bool Writer::WriteBodyShiftJis(std::string& out) {
  shift_jis_ = true;
  const bool written = WriteBody(out);
  shift_jis_ = false;
  return written;
}

bool Writer::WriteBody(std::string& out) {
  out_ = &out;
  return ryvale::Traced("Frm6100.Timer1_Timer", false, [&] {
    Prepare();

    auto& selected = ryvale::SelectedEvents;
    if (p_.pmlngEventID != 0) {
      selected = {p_.pmlngEventID, 0};
      mlngProgressMax = 3;
    } else {
      if (selected.empty() || selected[0] == 0) Mod3030::SelectAllEvents(db_);
      mlngProgressMax = 3 * static_cast<int64_t>(selected.empty() ? 0 : selected.size() - 1);
    }
    msngPageFill = 0;
    mlngProgressCount = 0;
    Line(kBodyLine);
    const std::vector<int32_t> events = selected;
    for (int32_t e : events) {
      if (e == 0) break;
      ryvale::Step([&] { PerEvent(e); });
    }
    Line(mstrDivHeader + "</div>");
    Line("</body>");
    return true;
  });
}

std::string Writer::SectionForTesting(const std::string& routine, int32_t eventId, int round,
                                      double pageFill, const std::string& heading) {
  std::string out;
  out_ = &out;
  Prepare();
  if (!LoadEvent(eventId)) return out;
  mintRound = round;
  mintTimingUnit = unit_[round];
  msngPageFill = pageFill;
  mstrHeading = heading;
  mlngProgressMax = 3;
  mlngProgressCount = 0;
  if (routine == "OutPrg1") OutPrg1();
  if (routine == "OutPrg2") OutPrg2();
  if (routine == "OutPrg3") OutPrg3();
  if (routine == "OutPrg4") OutPrg4();
  if (routine == "OutPrg5_Kojin") OutPrg5_Kojin();
  if (routine == "OutPrg5_Relay") OutPrg5_Relay();
  if (routine == "OutPrg6") OutPrg6();
  if (routine == "OutPrg7") OutPrg7();
  if (routine == "OutRec1") OutRec1();
  if (routine == "OutRec2") OutRec2();
  if (routine == "OutRec3") OutRec3();
  if (routine == "OutRec4") OutRec4(false);
  if (routine == "OutRec4Trial") OutRec4(true);
  if (routine == "OutShiryo") OutShiryo();
  if (routine == "OutShiryo_Head") out = OutShiryo_Head();
  return out;
}

RunOutcome Writer::Timer1_Timer() {
  RunOutcome outcome;
  ryvale::TraceScope trace("Frm6100.Timer1_Timer");
  own_progress_.SetMsg("データ出力中...");
  own_progress_.SetFileName("");
  own_progress_.Refresh();
  SyncOwnerProgress();

  fs::path work;
  std::error_code ec;
  try {
    ryvale::Step([&] { work = Mod0000::NewTempFileName("HTM"); });
  } catch (const ryvale::LeaveProcedure&) {
  }
  if (work.empty()) return outcome;
  if (Mod0000::CopyFileChecked(Mod6000::HeadTemplatePath(), work) != 0) {
    // The copy routine has told the operator; no document, no conversion.
    fs::remove(work, ec);
    return outcome;
  }
  std::string bytes;
  bytes.reserve(std::size_t{1} << 22);
  bool appended = false;
  if (WriteBodyShiftJis(bytes)) {
    try {
      appended = ryvale::Step([&] {
        std::ofstream file(work, std::ios::binary | std::ios::app);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file)
          throw ryvale::Error(ryvale::errnum::kPathNotFound,
                              "作業用ファイルを書けません: " + work.string());
      });
    } catch (const ryvale::LeaveProcedure&) {
    }
  }
  if (!appended) {
    // A body the operator left is never converted: half a document would look like a whole one.
    fs::remove(work, ec);
    return outcome;
  }
  if (!p_.pmblnPage) p_.pmintPageStart = -1;
  Mod6000::WordJob job;
  job.workFile = work;
  job.fileName = p_.pmstrFileName;
  job.afterAction = p_.pmintAfterAction;
  job.copies = p_.pmintBusu;
  job.title = p_.pmstrTitle;
  job.pageStart = p_.pmintPageStart;
  job.printer = p_.printer;
  job.waiting = p_.waiting;
  const ryvale::office::ActionResult act =
      Mod6000::ExecWord(p_.pmOwnerProgress ? p_.pmOwnerProgress : &own_progress_, job);
  // A No to the replace question converts nothing and, as in the .docx writers, is told by the
  // status line alone.
  outcome.converted = !act.stopped;
  outcome.after_action_ok = act.ok || act.stopped;
  if (!act.stopped) outcome.message = act.message;
  fs::remove(work, ec);
  // A failure ends with what failed (its first line; the caller shows the whole of it).
  own_progress_.SetMsg(act.ok ? std::string("処理が終了しました")
                              : act.message.substr(0, act.message.find('\n')));
  own_progress_.Refresh();
  SyncOwnerProgress();
  return outcome;
}

}  // namespace Frm6100
