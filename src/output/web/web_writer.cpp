#include "output/web/web_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "core/cp932.h"
#include "core/error.h"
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
#include "output/web/html_text.h"
#include "output/web/web_support.h"
#include "ranking/field_ranking.h"
#include "ranking/overall_ranking.h"

namespace fs = std::filesystem;
using ryvale::Statement;
using ryvale::web::HtmlText;

namespace Frm6120 {

namespace {

constexpr int32_t kPathFileAccess = 75;
constexpr int32_t kPathNotFound = ryvale::errnum::kPathNotFound;

// A yes/no property: "", "0" and "False" are no; another number or "True" yes.
bool PropertyBool(const std::string& value) {
  if (value.empty()) return false;
  if (value == "True" || value == "true") return true;
  if (value == "False" || value == "false") return false;
  return ryvale::web::LeadingNumber(value) != 0 || value[0] == '-';
}

int ToInt(const std::optional<int64_t>& v) { return v ? static_cast<int>(*v) : 0; }

// The last n characters of text.
std::string LastChars(const std::string& text, size_t n) {
  std::u32string u = ryvale::cp932::ToU32(text);
  if (u.size() > n) u = u.substr(u.size() - n);
  return ryvale::cp932::ToUtf8(u);
}

// The page into target whole: 0, or 76 (a folder of the path is missing) or 75 (any other
// failure, a read-only target included; the old page then stays).
int32_t PublishPage(const fs::path& target, const std::string& bytes) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // A rename would replace a read-only page all the same: it is refused as the copy over it was.
    if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      return kPathFileAccess;
    }
  }
  const int rc = ryvale::ReplaceFileWhole(target, bytes);
  if (rc == 0) return 0;
  return rc == ENOENT || rc == ENOTDIR ? kPathNotFound : kPathFileAccess;
}

}  // namespace

std::string PublishErrorText(int32_t number) {
  return std::to_string(number) + " " +
         (number == kPathNotFound ? "パスが見つかりません。"
                                  : "パス/ファイル アクセス エラーです。");
}

Params QuickResultsParams(const std::string& file, ryvale::ProgressPanel* owner) {
  ryvale::SelectedEvents = {0};
  Params p;
  p.pmintKbn = kTimeTableResult;
  p.pmstrFileName = file;
  p.pmlngEventID = 0;
  p.pmlngRound = -1;
  p.pmblnIndex = true;
  p.pmbytDistOpen = 0;
  p.pmOwnerProgress = owner;
  return p;
}

Writer::Writer(ryvale::Database& db, Params params) : db_(db), p_(std::move(params)) {}

void Writer::Line(std::string_view utf8) {
  page_->append(ryvale::web::EncodeLine(utf8));
  page_->append("\r\n");
}

void Writer::SyncProgress() { ryvale::SyncOwnerProgress(own_progress_, p_.pmOwnerProgress); }

void Writer::StepDone() {
  ++mlngStepsDone;
  if (mlngStepsTotal > 0) {
    own_progress_.SetProgressValue(
        static_cast<int>(static_cast<double>(mlngStepsDone) / mlngStepsTotal * 100));
  }
  SyncProgress();
}

void Writer::RowProgress(double fraction) {
  if (mlngStepsTotal <= 0) return;
  own_progress_.SetProgressValue(
      static_cast<int>((fraction + static_cast<double>(mlngStepsDone)) / mlngStepsTotal * 100));
  SyncProgress();
}

RunOutcome Writer::Timer1_Timer() {
  RunOutcome outcome;
  ryvale::TraceScope trace("Frm6120.Timer1_Timer");
  // The load step: without an owner's panel the job mirrors into its own.
  own_progress_.Refresh();
  if (ryvale::SyncOwnerProgress(own_progress_, p_.pmOwnerProgress) == 1) {
    p_.pmOwnerProgress = &own_progress_;
  }
  ryvale::ProgressPanel& owner = *p_.pmOwnerProgress;
  own_progress_.SetMsg("出力しています...");
  own_progress_.SetFileName(p_.pmstrFileName);
  own_progress_.Refresh();
  owner.SetMsg("出力しています...");
  owner.SetFileName(p_.pmstrFileName);
  owner.Refresh();

  auto fail = [&](int32_t number) {
    outcome.error = number;
    owner.SetMsg(PublishErrorText(number));
    owner.SetFileName(p_.pmstrFileName);
    owner.SetProgressValue(0);
    owner.Refresh();
  };
  try {
    int32_t number = 0;
    const bool named = ryvale::Step([&] {
      try {
        outcome.work_file = Mod0000::NewTempFileName("htm");
      } catch (const ryvale::Error& e) {
        if (e.number() != kPathNotFound && e.number() != kPathFileAccess) throw;
        number = e.number();
      }
    });
    if (number != 0) {
      fail(number);
      return outcome;
    }
    if (!named) return outcome;

    std::string page;
    page.reserve(std::size_t{1} << 20);
    if (!WritePage(page)) {
      // Nothing to publish nor to keep: the page was abandoned or the kind is none of 0 to 4.
      std::error_code ec;
      fs::remove(outcome.work_file, ec);
      outcome.work_file.clear();
      return outcome;
    }
    {
      std::ofstream out(outcome.work_file, std::ios::binary | std::ios::trunc);
      out.write(page.data(), static_cast<std::streamsize>(page.size()));
      out.flush();
      if (!out) {
        fail(kPathFileAccess);
        return outcome;
      }
    }
    number = PublishPage(p_.pmstrFileName, page);
    if (number != 0) {
      fail(number);
      return outcome;
    }
    outcome.written = true;
    std::error_code ec;
    fs::remove(outcome.work_file, ec);
    outcome.work_file.clear();
    own_progress_.SetMsg("処理が終了しました");
    own_progress_.Refresh();
    owner.SetMsg("処理が終了しました");
    owner.Refresh();
  } catch (const ryvale::LeaveProcedure&) {
  }
  return outcome;
}

bool Writer::WritePage(std::string& page) {
  page.clear();
  page_ = &page;
  anchors_known_ = false;
  ranked_.clear();
  field_ranked_.clear();
  wind_round_ = {-1, -1};
  mlngStepsDone = 0;
  mlngStepsTotal = 0;
  switch (p_.pmintKbn) {
    case kResult:
    case kTimeTableResult:
      return OutputResult(p_.pmintKbn);
    case kStartList:
    case kTimeTable:
    case kTimeTableStartList:
      return OutputStartList(p_.pmintKbn);
    default:
      return false;
  }
}

void Writer::ChooseEvents(int stepsPerEvent) {
  std::vector<int32_t>& selected = ryvale::SelectedEvents;
  if (p_.pmlngEventID != 0) {
    selected = {p_.pmlngEventID, 0};
    mlngStepsTotal = stepsPerEvent;
  } else {
    if (selected.empty() || selected[0] == 0) Mod3030::SelectAllEvents(db_);
    const size_t upper = selected.empty() ? 0 : selected.size() - 1;
    mlngStepsTotal = static_cast<int64_t>(stepsPerEvent) * static_cast<int64_t>(upper);
  }
  mlngStepsDone = 0;
}

void Writer::PageFrame(int kind, bool startList) {
  const std::string name = HtmlText(Mod0140::Get_Property(db_, "競技会名"));
  Line("<HTML lang=\"ja\">");
  Line("<HEAD>");
  Line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">");
  Line("<TITLE>" + name + "</TITLE>");
  Line("</HEAD>");
  Line("<BODY>");
  Line("<A Name='TITLE'><H1>" + name + "</H1></A>");
  if (startList) Line(kind == kTimeTable ? "<H2>タイムテーブル</H2>" : "<H2>スタートリスト</H2>");
  const std::string date2 = Mod0140::Get_Property(db_, "期日2");
  const std::string dates = date2.empty() ? date1_ : date1_ + " - " + date2;
  Line("[" + HtmlText(dates) + " " + HtmlText(Mod0140::Get_Property(db_, "競技場名")) +
       "]<br><br>");
}

std::string Writer::TitleText(const std::string& division, const std::string& name,
                              const std::string& kikaku) {
  std::string t = HtmlText(ryvale::widthkana::ToWide(division)) + " " +
                  HtmlText(ryvale::widthkana::ToWide(name));
  if (!kikaku.empty()) t += "[" + HtmlText(kikaku) + "]";
  return t;
}

std::string Writer::EventTitle(const std::string& anchor) const {
  return anchor + TitleText(division_, event_name_, kikaku_);
}

std::string Writer::RoundDateText(int round) const {
  // The brackets are written as references: a date that begins with a letter must not open a tag.
  if (!round_date_[round].empty()) return " &lt;" + HtmlText(round_date_[round]) + "&gt;";
  if (!date1_.empty()) return "&lt;" + HtmlText(LastChars(date1_, 5)) + "&gt;";
  return "";
}

std::string Writer::RoundCaption(int round) const {
  const int byPlace = round < 2 ? by_place_[round] : 0;
  const int byTime = round < 2 ? by_time_[round] : 0;
  return HtmlText(Mod0000::RoundCaption(round_name_[round], mintHeats[round], byPlace, byTime)) +
         RoundDateText(round);
}

bool Writer::LoadEvent(int32_t eventId) {
  Statement ev = db_.Prepare(
      "SELECT [ID], [部門名], [種目名], [規格], [種目種類], [風計測], [タイム表示], [県出場人数],"
      " [使用マスタID], [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2],"
      " [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [日付0], [日付1], [日付2],"
      " [計測単位0], [計測単位1], [計測単位2], [通過着0], [通過着1], [通過プラス0], [通過プラス1]"
      " FROM [マスタ_実施競技] WHERE [ID] = ?");
  ev.BindAll(eventId);
  if (!ev.Step()) return false;
  mlngEventID = static_cast<int32_t>(ev.Int64(0));
  division_ = ev.Text(1);
  event_name_ = ev.Text(2);
  kikaku_ = ev.Text(3);
  mintEventKind = ToInt(ev.OptInt64(4));
  mblnWind = ToInt(ev.OptInt64(5)) != 0;
  mintTimeDisplay = ToInt(ev.OptInt64(6));
  mintKenCount = static_cast<int32_t>(ryvale::web::LeadingNumber(ev.Text(7)));
  if (mintKenCount == 0) mintKenCount = mlngPrizePlaces;
  master_id_ = ToInt(ev.OptInt64(8));
  for (int r = 0; r < 3; ++r) {
    mintHeats[r] = ryvale::rounds::HeatCount(ev.OptInt64(9 + r));
    mintLanes[r] = ryvale::rounds::LaneCount(ev.OptInt64(12 + r), r);
    round_name_[r] = ev.Text(15 + r);
    round_date_[r] = ev.Text(18 + r);
    unit_[r] = ToInt(ev.OptInt64(21 + r));
    by_place_[r] = r < 2 ? ToInt(ev.OptInt64(24 + r)) : 0;
    by_time_[r] = r < 2 ? ToInt(ev.OptInt64(26 + r)) : 0;
  }
  return true;
}

bool Writer::OutputResult(int kind) {
  return ryvale::Traced("Frm6120.OutputResult", false, [&] {
    mstrExcludedGroup = Mod0140::Get_Property(db_, "集計除外部門");
    mlngPrizePlaces =
        static_cast<int32_t>(ryvale::web::LeadingNumber(Mod0140::Get_Property(db_, "入賞順位")));
    if (mlngPrizePlaces == 0) mlngPrizePlaces = 8;
    const bool overallEveryRound = PropertyBool(Mod0140::Get_Property(db_, "総合順位全出力"));
    mblnPassDisp = PropertyBool(Mod0140::Get_Property(db_, "ラウンド通過表示"));
    date1_ = Mod0140::Get_Property(db_, "期日1");
    mstrKenWord = Mod0140::Get_Property(db_, "県大会出場表記変更");
    if (mstrKenWord.empty()) mstrKenWord = "県大会出場";

    ChooseEvents(3);
    // The sections first: the index and the time table above them link only what they hold.
    const std::string body = Sections(
        [&](int32_t id) { ryvale::Step([&] { ResultEvent(kind, id, overallEveryRound); }); });
    PageFrame(kind, false);
    if (kind == kResult && p_.pmblnIndex) OutputIndex();
    if (kind == kTimeTableResult) OutputTimeTable(kind);
    page_->append(body);
    Line("</BODY>");
    Line("</HTML>");
    return true;
  });
}

void Writer::ResultEvent(int kind, int32_t eventId, bool overallEveryRound) {
  if (!LoadEvent(eventId)) return;
  const int32_t id = mlngEventID;
  int lastRound = 2;
  for (int r = 2; r >= 0; --r) {
    if (mintHeats[r] * mintLanes[r] > 0) {
      lastRound = r;
      break;
    }
  }
  const std::string idText = std::to_string(id);
  // The event's title goes with the first heading a section writes, whichever round that is: a
  // round whose section finds nothing leaves it to the next.
  bool titleDue = true;
  size_t from = 0;
  const auto titled = [&](const std::string& anchor, const std::string& caption) {
    from = page_->size();
    return titleDue ? EventTitle(anchor) + "</A> " + caption : caption;
  };
  const auto written = [&] {
    if (page_->find("<H2>", from) != std::string::npos) titleDue = false;
  };
  for (int r = 0; r < 3; ++r) {
    mintUnit = unit_[r];
    mintRound = r;
    const bool exists = mintHeats[r] * mintLanes[r] > 0 || (mintEventKind == 2 && r == 2);
    const bool asked =
        p_.pmlngRound == -1 || r == p_.pmlngRound || (p_.pmblnNextDisp && r > p_.pmlngRound);
    if (exists && asked) {
      Mod0190::EntryCmptUpdate(db_, id, static_cast<int16_t>(r), master_id_,
                               static_cast<int16_t>(mintEventKind));
      mstrCaption = RoundCaption(r);
      const std::string roundAnchor = "<A Name='" + idText + "-" + std::to_string(r) + "'>";
      const std::string eventAnchor = kind == kResult ? "<A Name='" + idText + "'>" : roundAnchor;
      if (kind == kResult) {
        mstrCaption = titled(eventAnchor, mstrCaption);
      } else if (titleDue) {
        from = page_->size();
        mstrCaption = EventTitle(roundAnchor) + " " + mstrCaption + "</A>";
      } else {
        from = page_->size();
        mstrCaption = roundAnchor + mstrCaption + "</A>";
      }

      int16_t status = 0;
      if (kind == kResult) {
        if (mintEventKind == 1) {
          OutRec2();
        } else {
          OutRec1();
        }
      } else if (mintEventKind == 0) {
        status = OutSoku1(id, r);
      } else if (mintEventKind == 1) {
        status = OutSoku2(id, r);
      } else {
        OutSoku3(id, r);
      }
      written();

      const bool roundEnds = mintEventKind == 2 || (kind == kTimeTableResult && status != 2);
      if (!roundEnds) {
        if (r == lastRound || overallEveryRound) {
          Statement agg = db_.Prepare(Mod0200::NamedGroupCountSql(mintEventKind != 0));
          agg.BindAll(id, r, mstrExcludedGroup);
          const int64_t groups = agg.Step() ? agg.Int64(0) : 0;
          agg.Reset();
          const char* word = groups > 1 ? "部門別" : "総合";
          if (mintHeats[r] > 1 || groups > 1) {
            mstrCaption = titled(eventAnchor, word);
            OutRec3();
            written();
          }
        }
        if (r == lastRound) {
          Mod0190::EntryCmptUpdate(db_, id, 9, master_id_, static_cast<int16_t>(mintEventKind));
          // The list has no heading of its own: one with the title when nothing else gave it.
          mstrTitleLine = titleDue ? "<H2>" + EventTitle(eventAnchor) + "</A></H2>" : "";
          from = page_->size();
          OutPrg6();
          written();
          mstrTitleLine.clear();
        }
      }
    }
    StepDone();
  }
}

bool Writer::OutputStartList(int kind) {
  return ryvale::Traced("Frm6120.OutputStartList", false, [&] {
    date1_ = Mod0140::Get_Property(db_, "期日1");
    ChooseEvents(1);
    std::string body;
    if (kind != kTimeTable) {
      body = Sections([&](int32_t id) { ryvale::Step([&] { StartListEvent(id); }); });
    }
    PageFrame(kind, true);
    if (kind == kStartList && p_.pmblnIndex) OutputIndex();
    if (kind == kTimeTable || kind == kTimeTableStartList) OutputTimeTable(kind);
    page_->append(body);
    Line("</BODY>");
    Line("</HTML>");
    own_progress_.SetProgressValue(100);
    SyncProgress();
    return true;
  });
}

void Writer::StartListEvent(int32_t eventId) {
  if (!LoadEvent(eventId)) return;
  mintRound = 2;
  for (int r = 0; r < 3; ++r) {
    if (mintHeats[r] * mintLanes[r] > 0) {
      mintRound = r;
      break;
    }
  }
  Mod0190::EntryCmptUpdate(db_, mlngEventID, static_cast<int16_t>(mintRound), master_id_,
                           static_cast<int16_t>(mintEventKind));
  mstrCaption = EventTitle("<A Name='" + std::to_string(mlngEventID) + "'>") + "</A> " +
                RoundCaption(mintRound);
  if (mintEventKind == 1) {
    OutPrg2();
  } else {
    OutPrg1();
  }
  StepDone();
}

std::string Writer::Sections(const std::function<void(int32_t)>& write_event) {
  std::string body;
  std::string* page = page_;
  page_ = &body;
  const std::vector<int32_t> events = ryvale::SelectedEvents;
  for (size_t i = 0; i < events.size() && events[i] != 0; ++i) write_event(events[i]);
  page_ = page;
  anchors_.clear();
  const std::string open = "<A Name='";
  for (size_t at = body.find(open); at != std::string::npos; at = body.find(open, at + 1)) {
    const size_t name = at + open.size();
    anchors_.insert(body.substr(name, body.find('\'', name) - name));
  }
  anchors_known_ = true;
  return body;
}

bool Writer::Holds(const std::string& anchor) const {
  return !anchors_known_ || anchors_.count(anchor) > 0;
}

void Writer::OutputIndex() {
  ryvale::TracedVoid("Frm6120.OutputIndex", [&] {
    const std::vector<int32_t> events = ryvale::SelectedEvents;
    for (size_t i = 0; i < events.size() && events[i] != 0; ++i) {
      Statement st = db_.Prepare(
          "SELECT [ID], [部門名], [種目名], [規格] FROM [マスタ_実施競技] WHERE [ID] = ?");
      st.BindAll(events[i]);
      if (!st.Step()) continue;
      // Only what the page holds: an event without a written section has no anchor.
      if (!Holds(std::to_string(st.Int64(0)))) continue;
      Line("<A Href='#" + std::to_string(st.Int64(0)) + "'>" +
           TitleText(st.Text(1), st.Text(2), st.Text(3)) + "</A><br>");
    }
    Line("<br>");
  });
}

void Writer::RankRound(int32_t eventId, int32_t round) {
  if (ranked_.insert({eventId, round}).second) Mod0110::RankAll(db_, eventId, round);
}

void Writer::RankFieldEvent(int32_t eventId) {
  if (field_ranked_.insert(eventId).second) Mod0110::RankField(db_, eventId);
}

std::map<int64_t, std::optional<int64_t>> Writer::HeatWinds(int32_t eventId, int32_t round) {
  std::map<int64_t, std::optional<int64_t>> winds;
  Statement st = db_.Prepare(
      "SELECT [組], [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
      " ORDER BY [組], [ID]");
  st.BindAll(eventId, round);
  while (st.Step()) winds.emplace(st.Int64(0), st.OptInt64(1));
  return winds;
}

}  // namespace Frm6120
