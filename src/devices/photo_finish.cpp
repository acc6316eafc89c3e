#include "devices/photo_finish.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "core/cp932.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/transaction_lost.h"
#include "core/update_counters.h"
#include "ranking/status_places.h"
#include "views/heat_status.h"
#include "views/track_result_save_athletes.h"
#include "views/track_result_view.h"

namespace ryvale::devices {
namespace {

const char* EntryTable(int32_t kind) {
  return kind == 1 ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
}

std::string RoundNameColumn(int32_t round) {
  return round == 0 ? "[ラウンド呼称0]" : round == 1 ? "[ラウンド呼称1]" : "[ラウンド呼称2]";
}

std::string UnitColumn(int32_t round) {
  return round == 0 ? "[計測単位0]" : round == 1 ? "[計測単位1]" : "[計測単位2]";
}

// The device's bib: blank is 0; anything but a 16-bit whole number is refused.
int16_t BibOf(std::string_view text) {
  const std::string t = Mod0000::TrimSpaces(text);
  if (t.empty()) return 0;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size())
    throw Error(errnum::kTypeMismatch, "ナンバー '" + t + "' は数値ではありません");
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9')
      throw Error(errnum::kTypeMismatch, "ナンバー '" + t + "' は数値ではありません");
    v = v * 10 + (t[i] - '0');
    if (v > 40000) throw Error(errnum::kOverflow, "ナンバー '" + t + "' が大きすぎます");
  }
  if (t[0] == '-') v = -v;
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
    throw Error(errnum::kOverflow, "ナンバー '" + t + "' が大きすぎます");
  return static_cast<int16_t>(v);
}

int32_t TimeDigits(std::string_view text) {
  const std::string d = Mod0000::DigitsOnly(text);
  if (d.empty() || d == "-")
    throw Error(errnum::kTypeMismatch, "記録 '" + std::string(text) + "' に数字がありません");
  const bool neg = d[0] == '-';
  int64_t v = 0;
  for (size_t i = neg ? 1 : 0; i < d.size(); ++i) {
    v = v * 10 + (d[i] - '0');
    if (v > std::numeric_limits<int32_t>::max())
      throw Error(errnum::kOverflow, "記録 '" + std::string(text) + "' が大きすぎます");
  }
  return static_cast<int32_t>(neg ? -v : v);
}

// A runner who did not start or did not finish, or has no mark, cannot have a time; a
// disqualified runner keeps his time beside the status.
bool ContradictsATime(std::string_view status) {
  return status == result_status::kAbsent || status == result_status::kWithdrawn ||
         status == result_status::kDidNotFinish || status == result_status::kNoRecord;
}

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

int32_t FirstHeatToReceive(std::string_view flags) {
  for (size_t i = 0; i < flags.size(); ++i) {
    const char c = flags[i];
    if (c == '0' || c == '2' || c == '4' || c == '6') return static_cast<int32_t>(i + 1);
  }
  return static_cast<int32_t>(flags.size() + 1);
}

int64_t LeadingNumber(std::string_view text) {
  std::string s;
  for (const char c : text)
    if (c != ' ' && c != '\t') s.push_back(c);
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  double v = 0;
  bool any = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    any = true;
  }
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) {
      v += (s[i] - '0') * scale;
      any = true;
    }
  }
  if (!any) return 0;
  if (v > 2.0e9) return 0;  // no place or lane is that large: read as no number
  const double r = std::nearbyint(neg ? -v : v);
  return static_cast<int64_t>(r);
}

ReceivedTime ReceivedTimeValues(int32_t t, int unit, int32_t d, bool hand_timed) {
  if (d == time_display::kRoad) {
    // Tenths first, rounded up as the finer digits are cut (the hours carried with them), then
    // whole seconds; the highest pair carries as a typed one does (75:30 is 1:15:30).
    int64_t v = t;
    for (; unit > 3; --unit) v = (v + (v >= 0 ? 9 : 0)) / 10;
    unit = std::max(unit, 0);
    int64_t beyond = 1000000;  // 100 hours, in the digits sent
    for (int i = 0; i < unit; ++i) beyond *= 10;
    // No road time: left as sent, for the checks to refuse.
    if (v < 0 || v >= beyond) return {t, std::nullopt};
    auto tenths = static_cast<int32_t>(v);
    if (unit == 3) tenths = Mod0000::RoundUpTime(tenths, 2, false, true);
    if (unit >= 2) tenths = Mod0000::RoundUpTime(tenths, 1, false, true);
    if (unit <= 0) tenths *= 10;
    tenths = Mod0000::RoundUpTime(tenths * 10, 1, false, true);
    ReceivedTime out;
    out.record = Mod0000::RoundUpTime(tenths, 0, false, true);
    if (unit >= 1) out.detail = tenths;
    return out;
  }
  if (hand_timed) {
    const ReceivedTime hundredths = ReceivedTimeValues(t, unit, d, false);
    ReceivedTime out;
    out.record = d == 0 ? Mod0000::RoundUpSecondsForm(hundredths.record, 1)
                 : d == 1
                     ? Mod0000::RoundUpTime(hundredths.record, 1, true, true)
                     : Mod0000::ToMinutesForm(Mod0000::RoundUpTime(hundredths.record, 1, false), 1);
    if (unit >= 2) out.detail = hundredths.record;
    return out;
  }
  ReceivedTime out;
  // A device that sends tenths or whole seconds still means that time: it is brought to
  // hundredths (read as it stands, 10.7 would be stored as 1.07). More than three digits are
  // cut to thousandths, rounding up as the thousandths are.
  int64_t v = t;
  for (; unit > 3; --unit) v = (v + (v >= 0 ? 9 : 0)) / 10;
  for (; unit >= 0 && unit < 2; ++unit) v *= 10;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
    throw Error(errnum::kOverflow, "記録が大きすぎます");
  t = static_cast<int32_t>(v);
  if (unit == 3) {
    if (d == 0) {
      out.detail = Mod0000::ToSecondsForm(t, 3);
      out.record = Mod0000::RoundUpSecondsForm(*out.detail, 2);
    } else if (d == 1) {
      out.record = Mod0000::RoundUpTime(t, 2, true, true);
      out.detail = Mod0000::ToMinutesForm(t, 3);
    } else {
      out.record = Mod0000::RoundUpTime(t, 2, false);
      out.detail = Mod0000::ToMinutesForm(t, 3);
    }
  } else {
    out.record = d == 0 ? Mod0000::ToSecondsForm(t, 2) : Mod0000::ToMinutesForm(t, 2);
  }
  return out;
}

ReceivedTime ReceivedTimeOfText(std::string_view text, int unit, int32_t time_display,
                                bool hand_timed) {
  int32_t t = TimeDigits(text);
  if (time_display == 0 && t >= 0 && Mod0000::TypedWithHundredsOfSeconds(text)) {
    // Written as seconds: the same time with its minutes, in the digits the device sent.
    int64_t scale = 1, v = t;
    for (int i = unit; i > 3; --i) scale *= 10;
    const int digits = std::clamp(unit, 0, 3);
    const int64_t rest = v % scale;
    v = Mod0000::StoredFromSecondsForm(static_cast<int32_t>(v / scale), digits) * scale + rest;
    if (v > std::numeric_limits<int32_t>::max())
      throw Error(errnum::kOverflow, "記録 '" + std::string(text) + "' が大きすぎます");
    t = static_cast<int32_t>(v);
  }
  return ReceivedTimeValues(t, unit, time_display, hand_timed);
}

RoadTime RoadTimeOfText(std::string_view text) {
  RoadTime out;
  // The one reader of a time text: what the device sends a road race is what the same text
  // typed there is.
  const Mod0000::TimeReading r = Mod0000::ReadTime(text, {time_display::kRoad, 0, false, false});
  if (!r.time) {
    const bool digits =
        std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    out.why = !digits         ? "数字がありません。"
              : r.why.empty() ? "時間として正しくありません。"
                              : std::string(r.why);
    return out;
  }
  ReceivedTime t;
  t.record = static_cast<int32_t>(*r.time);
  if (r.finer) t.detail = static_cast<int32_t>(*r.finer);
  if (*r.time > std::numeric_limits<int32_t>::max() ||
      (r.finer && *r.finer > std::numeric_limits<int32_t>::max()) ||
      !IsTimeOfEvent(t, time_display::kRoad, false)) {
    out.why = "99:59:59を超えています。";
    return out;
  }
  out.time = t;
  return out;
}

bool IsTimeOfEvent(const ReceivedTime& time, int32_t time_display, bool hand_timed) {
  // Not negative, within the digits the result grid takes (6 for the time, 7 for the detail;
  // one more for the hours of the minutes display), and a seconds pair below 60 beside minutes:
  // the seconds display stores 100 s and more with its minutes too, so 10:60.00 is no time there
  // either.
  auto fits = [&](int64_t v, int fraction_digits, int64_t limit) {
    if (v < 0 || v >= limit) return false;
    if (time_display != 0 && time_display != 1) return true;
    for (int i = 0; i < fraction_digits; ++i) v /= 10;
    return v < 100 || (v % 100 < 60 && v / 100 % 100 < 60);
  };
  const views::TimeDigits digits = views::TrackTimeDigits(false, time_display);
  const auto limit = [](int n) {
    int64_t v = 1;
    while (n-- > 0) v *= 10;
    return v;
  };
  return fits(time.record, hand_timed ? 1 : 2, limit(digits.record)) &&
         (!time.detail || fits(*time.detail, hand_timed ? 2 : 3, limit(digits.detail)));
}

bool ShowsTrackResultsOf(std::string_view node_key, int32_t event_id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "C4%06d", event_id);
  return node_key == buf;
}

bool ShowsWindGrid(std::string_view node_key, std::string_view tab_key, int32_t event_kind,
                   bool wind_measured) {
  return node_key.substr(0, 2) == "C4" && tab_key.substr(0, 1) == "K" && event_kind == 0 &&
         wind_measured;
}

void PhotoFinishLink::GetNextShumoku() {
  TracedVoid("Frm0000.GetNextShumoku", [&] { SearchNextRace(); });
}

bool PhotoFinishLink::FollowNextRace() {
  if (receiving_) return false;
  const std::string before = label;
  try {
    SearchNextRace();
  } catch (...) {
    // Seen again at the next search.
  }
  return label != before;
}

void PhotoFinishLink::SearchNextRace() {
  Statement st = db_.Prepare(
      "SELECT s.[種目ID], s.[ラウンド], IFNULL(s.[状況], '')"
      "  FROM [マスタ_写真判定状況] AS s"
      " INNER JOIN [マスタ_実施競技] AS e ON e.[ID] = s.[種目ID]"
      " WHERE IIF(s.[ラウンド] = 0, e.[バック0],"
      "           IIF(s.[ラウンド] = 1, e.[バック1], e.[バック2])) = ?"
      "   AND (INSTR(s.[状況], '0') > 0 OR INSTR(s.[状況], '2') > 0"
      "        OR INSTR(s.[状況], '4') > 0 OR INSTR(s.[状況], '6') > 0)"
      " ORDER BY s.[順序], s.[ID]");
  st.BindAll(straight);
  if (!st.Step()) {
    next.EventId = 0;
    label = kNoNextRace;
    return;
  }
  const int32_t event_id = st.Int(0);
  const int32_t round = st.Int(1);
  const int32_t heat = FirstHeatToReceive(st.Text(2));
  next.EventId = event_id;
  next.Round = round;
  next.Heat = heat;
  Statement ev = db_.Prepare(
      "SELECT [タイム表示], [部門名], [風計測], [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?");
  ev.BindAll(event_id);
  if (ev.Step()) {
    next.TimeDisplay = ev.Int(0);
    next.DivisionName = ev.Text(1);
    next.WindMeasured = ev.Int(2) != 0;
    next.EventKind = ev.Int(3);
  }
  label = RaceCaption();
}

void PhotoFinishLink::GetNextNewRecs() {
  next.NewRecs.GetNewRecs(db_, next.EventId, static_cast<int16_t>(next.EventKind), SchemaVersion);
}

std::string PhotoFinishLink::RaceCaption() const {
  if (next.EventId == 0) return std::string(kNoNextRaceLogged);
  const std::string heat = std::to_string(next.Heat) + "組";
  std::string division, name, round_name;
  try {
    Statement ev = db_.Prepare("SELECT [部門名], [種目名], " + RoundNameColumn(next.Round) +
                               " FROM [マスタ_実施競技] WHERE [ID] = ?");
    ev.BindAll(next.EventId);
    if (ev.Step()) {
      division = ev.Text(0);
      name = ev.Text(1);
      round_name = ev.Text(2);
    }
  } catch (...) {
    // the line still names the heat
  }
  return division + " " + name + " " + round_name + " " + heat;
}

void PhotoFinishLink::WriteHanteiLog(std::string_view step) {
  try {
    const std::filesystem::path log = WorkFolder / "HANTEI.log";
    const std::filesystem::path backup = WorkFolder / "HANTEIBK.log";
    std::error_code ec;
    if (std::filesystem::exists(log, ec) && std::filesystem::file_size(log, ec) > kHanteiLogLimit &&
        !ec) {
      std::filesystem::remove(backup, ec);
      std::filesystem::rename(log, backup, ec);
    }
    const std::string line = Stamp() + "\t" + std::string(step) + "\t" + RaceCaption() + "\r\n";
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << cp932::EncodeLossy(line);
  } catch (...) {
    // a log that cannot be written loses its line
  }
}

void PhotoFinishLink::optHome_Click() {
  straight = 0;
  GetNextShumoku();
  WriteHanteiLog("ホームへ変更");
}

void PhotoFinishLink::optBack_Click() {
  straight = 1;
  GetNextShumoku();
  WriteHanteiLog("バックへ変更");
}

void PhotoFinishLink::ctlSlitVideo1_DataGet(const ReceivedBlock& block) {
  // A heat whose store a failed write ended is left unreceived, to be sent again, unless the
  // operator's 再試行 stored it after all.
  std::string unstored;
  TracedVoid("Frm0000.ctlSlitVideo1_DataGet", [&] {
    unstored.clear();
    receiving_ = true;
    struct Receiving {
      bool& flag;
      ~Receiving() { flag = false; }
    } receiving{receiving_};
    // A meet no read reaches (a journal beside it the judgement refused) would stop every step
    // below with a box of its own, and store nothing: the heat is refused once, as a damaged
    // block is, to be sent again.
    if (const std::optional<DbError> stopped = ReadStopped()) {
      RefuseUnstored(*stopped);
      return;
    }
    GetNextShumoku();
    if (!block.Refused.empty()) {
      // Nothing of a damaged block is stored; the operator has the device send it again.
      WriteHanteiLog("受信データ破棄 " + block.Refused);
      const std::string text =
          "判定機から受信したデータが壊れているため、取り込みませんでした。\r次の種目: " + label +
          "\r" + block.Refused + "\r判定機からもう一度送信してください。";
      MsgBox(text, MsgButtons::kOk, MsgIcon::kExclamation);
      return;
    }
    if (next.EventId == 0) {
      // The race it was sent for may have been deleted by another user: the operator has it
      // sent again once the running order names a race.
      WriteHanteiLog("受信データ破棄");
      MsgBox(
          "判定機から受信したデータを取り込む次のレースがないため、取り込みませんでした。\r"
          "次の種目: " +
              label + "\r写真判定の順序と状況を確認し、判定機からもう一度送信してください。",
          MsgButtons::kOk, MsgIcon::kExclamation);
      return;
    }
    GetNextNewRecs();
    WriteHanteiLog("取得開始");
    bool wind_stored = false;
    bool marked = false;
    std::vector<std::string> refused;
    const std::string race = RaceCaption();
    // A heat re-sent after the next round was built may change who goes on: told once stored.
    try {
      StoreBlock(block, wind_stored, marked, refused);
    } catch (const TransactionLost&) {
      unstored = race;
      throw;
    } catch (const DbError& e) {
      if (!e.journal_refusal()) throw;
      RefuseUnstored(e);
      return;
    }
    if (wind_stored && RedrawWind) RedrawWind();
    if (block.UBoundRec() < 0) {
      // A stored wind raised the round's counter too: the view of the event takes the new one.
      if (wind_stored && ResultsStored) ResultsStored(next.EventId);
      views::TellNextRound(db_);
      return;
    }
    WriteHanteiLog("RS232C取得");
    WriteHanteiLog("更新回数更新終了");
    if (ResultsStored) ResultsStored(next.EventId);
    WriteHanteiLog("判定状況更新・取得終了");
    GetNextShumoku();
    WriteHanteiLog("次のレース取得");
    views::TellNextRound(db_);
    if (refused.empty()) return;
    // Told once the heat is drawn, so that the operator sees the rows to type the times into.
    std::string text =
        "判定機から受信した次の記録は時間として正しくないため、取り込みませんでした。\r" + race;
    for (const std::string& runner : refused) {
      WriteHanteiLog("受信記録破棄 " + runner);
      text += "\r" + runner;
    }
    MsgBox(text + "\r記録を入力してください。", MsgButtons::kOk, MsgIcon::kExclamation);
  });
  if (unstored.empty()) return;
  WriteHanteiLog("受信データ未保存");
  MsgBox("判定機から受信した次のレースの記録は保存されず、受信済みにもしていません。\r" + unstored +
             "\r判定機からもう一度送信してください。",
         MsgButtons::kOk, MsgIcon::kExclamation);
}

std::optional<DbError> PhotoFinishLink::ReadStopped() {
  try {
    db_.QueryInt("SELECT COUNT(*) FROM sqlite_master");
  } catch (const DbError& e) {
    if (e.journal_refusal()) return e;
  }
  return std::nullopt;
}

void PhotoFinishLink::RefuseUnstored(const DbError& stopped) {
  WriteHanteiLog("受信データ破棄 " + stopped.journal_refusal().value_or(""));
  MsgBox("判定機から受信したデータを取り込めませんでした。\r次の種目: " + label + "\r" +
             stopped.what() + "\r判定機からもう一度送信してください。",
         MsgButtons::kOk, MsgIcon::kExclamation);
}

// One transaction: a record the handler refuses leaves the heat as it was.
void PhotoFinishLink::StoreBlock(const ReceivedBlock& block, bool& wind_stored, bool& marked,
                                 std::vector<std::string>& refused) {
  const int32_t ev = next.EventId, rd = next.Round, ht = next.Heat;
  Transaction tx(db_);

  if (next.WindMeasured) {
    std::string w = block.Wind;
    const size_t dot = w.find('.');
    if (dot != std::string::npos) w = w.substr(0, std::min(w.size(), dot + 2));
    w = Mod0000::DigitsOnly(w);
    if (!w.empty() && w != "-") {
      const int64_t v = LeadingNumber(w);
      db_.Execute(
          "UPDATE [マスタ_トラック風] SET [風] = ? WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] "
          "= ?",
          v, ev, rd, ht);
      wind_stored = true;
    }
  }

  // What the rows held before: a remark and a status belong to the athlete of the row's lane
  // and follow that lane to whichever row it lands on now.
  struct Row {
    int64_t id;
    int64_t order;
    std::optional<int64_t> lane;
    std::string remark;
    std::optional<std::string> status;
  };
  std::vector<Row> rows;
  {
    Statement st = db_.Prepare(
        "SELECT [ID], IFNULL([画面表示順], 0), [レーン], IFNULL([備考], ''), [失格棄権]"
        " FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? ORDER BY [画面表示順], [ID]");
    st.BindAll(ev, rd, ht);
    while (st.Step())
      rows.push_back({st.Int64(0), st.Int64(1), st.OptInt64(2), st.Text(3), st.OptText(4)});
  }
  const int32_t n = block.UBoundRec();
  if (n < 0) {
    // What was received changes the round under every open view of it: another user's save
    // from a view drawn before is refused and drawn again instead of writing over it.
    if (wind_stored) Mod0130::RaiseResultCounter(db_, ev, rd);
    tx.Commit();
    return;
  }
  struct Held {
    std::string remark;
    std::optional<std::string> status;
  };
  // The first row holding a lane speaks for its athlete.
  std::map<int64_t, Held> by_lane;
  for (const Row& row : rows)
    if (row.lane) by_lane.emplace(*row.lane, Held{row.remark, row.status});
  // One the file holds aside (his lane on no row) that the block sends is treated as on his row:
  // he brings back what he owns, and his time takes from it what it takes from a runner on his
  // row. One it does not send stays aside.
  std::map<int64_t, Held> aside;
  for (const auto& [lane, held] : views::HeldAsideOffRows(db_, next.EventKind == 1, ev, rd, ht))
    aside.emplace(lane, Held{held.remark, held.status});
  // The athlete data the row takes with the lane it now holds: his own, none where no row held
  // his lane. What a row of no lane held was nobody's: a row left nobody's keeps its remark, and
  // no status decides a place there.
  auto held_for = [&](const Row& row, const std::optional<int64_t>& lane) {
    if (lane) {
      const auto it = by_lane.find(*lane);
      return it != by_lane.end() ? it->second : Held{};
    }
    return row.lane ? Held{} : Held{row.remark, std::nullopt};
  };

  // A hand-timed round stores tenths; meet records compare in hundredths.
  const bool hand_timed =
      db_.QueryInt("SELECT " + UnitColumn(rd) + " FROM [マスタ_実施競技] WHERE [ID] = ?", ev)
          .value_or(0) == 1;
  int64_t wind = 0;
  if (next.WindMeasured) {
    wind = db_.QueryInt(
                  "SELECT [風] FROM [マスタ_トラック風]"
                  " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?",
                  ev, rd, ht)
               .value_or(views::kNoWind);
  }
  const std::string table = EntryTable(next.EventKind);
  // A relay has no road form: its times are shown with minutes.
  const bool road = next.TimeDisplay == time_display::kRoad && next.EventKind != 1;

  std::set<int64_t> received_lanes;
  std::vector<int64_t> placeless;  // rows that keep a status, received or not
  size_t r = 0;
  for (int32_t i = 0; r < rows.size() && i <= n; ++i) {
    const ReceivedRecord& rec = block.records[static_cast<size_t>(i)];
    const int64_t place = LeadingNumber(rec.Chaku);
    if (place == 0) continue;
    const int64_t lane = LeadingNumber(rec.Lane);
    std::optional<int64_t> row_lane;
    std::string group;
    if (lane > 0) {
      row_lane = lane;
      group =
          db_.QueryText("SELECT IFNULL([集計部門], '') FROM " + table +
                            " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ?",
                        ev, rd, ht, lane)
              .value_or("");
    } else {
      const int16_t bib = BibOf(rec.Number);
      Statement st = db_.Prepare(
          "SELECT [レーン], IFNULL([集計部門], '') FROM [マスタ_エントリー]"
          " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [ナンバー] = ?");
      st.BindAll(ev, rd, ht, static_cast<int>(bib));
      if (st.Step()) {
        row_lane = st.OptInt64(0);
        group = st.Text(1);
      }
    }
    std::optional<ReceivedTime> time;
    if (road) {
      // A time a road race cannot hold is refused as a typed one is: the runner keeps his place
      // and lane without a time, for the operator to type it; the rest of the heat is stored.
      const RoadTime road_time = RoadTimeOfText(rec.Record);
      const std::string& why = road_time.why;
      if (road_time.time) {
        time = road_time.time;
      } else {
        std::string runner = std::to_string(place) + "着";
        if (row_lane) runner += " レーン" + std::to_string(*row_lane);
        const std::string bib = Mod0000::TrimSpaces(rec.Number);
        if (!bib.empty()) runner += " ナンバー" + bib;
        refused.push_back(runner + " 「" + rec.Record + "」 " + why);
      }
    } else {
      time = ReceivedTimeOfText(rec.Record, rec.Unit, next.TimeDisplay, hand_timed);
      if (!IsTimeOfEvent(*time, next.TimeDisplay, hand_timed))
        throw Error(errnum::kInvalidArgument,
                    "記録 '" + rec.Record + "' は時間として正しくありません");
    }
    if (group.empty()) group = next.DivisionName;
    const int64_t mark = !time ? 0 : hand_timed ? int64_t{time->record} * 10 : time->record;
    Held held = held_for(rows[r], row_lane);
    if (row_lane && aside.count(*row_lane)) held = aside.at(*row_lane);
    if (time && held.status && ContradictsATime(*held.status)) held.status.reset();
    const bool kept_status = held.status && HasStatus(*held.status);
    // A time kept beside a status is no result and earns no record.
    const std::string remark = next.NewRecs.RebuildRemark(
        held.remark, group, kept_status ? 0 : mark, wind, static_cast<int16_t>(next.EventKind));
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = ?, [レーン] = ?, [記録] = ?, [記録詳細] = ?,"
        " [失格棄権] = ?, [備考] = ? WHERE [ID] = ?",
        place, row_lane, time ? std::optional<int32_t>(time->record) : std::nullopt,
        time ? time->detail : std::nullopt, held.status,
        remark.empty() ? std::nullopt : std::optional<std::string>(remark), rows[r].id);
    if (row_lane) received_lanes.insert(*row_lane);
    if (kept_status) placeless.push_back(rows[r].id);
    ++r;
  }

  if (r < rows.size()) {
    // Every entrant of the heat whom this block did not bring, when roll-called or shown before:
    // "欠場" first, then "出場", then the others, each by lane.
    struct Entrant {
      std::optional<int64_t> lane;
      std::string attendance;
    };
    std::vector<Entrant> entrants;
    Statement st = db_.Prepare("SELECT [レーン], IFNULL([参考記録], '') FROM " + table +
                               " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
                               " ORDER BY CASE [参考記録] WHEN ? THEN 0 WHEN ? THEN 1 ELSE 2 END,"
                               " [レーン]");
    st.BindAll(ev, rd, ht, attendance::kAbsent, attendance::kPresent);
    while (st.Step()) {
      const std::optional<int64_t> lane = st.OptInt64(0);
      const std::string called = st.Text(1);
      const bool roll_called = called == attendance::kPresent || called == attendance::kAbsent;
      if (lane && received_lanes.count(*lane)) continue;
      if (!roll_called && !(lane && by_lane.count(*lane))) continue;
      entrants.push_back({lane, called});
    }
    size_t k = 0;
    for (; r < rows.size(); ++r) {
      std::optional<int64_t> lane;
      Held held;
      if (k < entrants.size()) {
        lane = entrants[k].lane;
        held = held_for(rows[r], lane);
        // The roll call decides absence; another status the athlete was given before (an
        // operator's "棄権" or "失格") stays with him.
        const bool lane_held = lane && by_lane.count(*lane) > 0;
        if (entrants[k].attendance == attendance::kAbsent) {
          held.status = std::string(result_status::kAbsent);
        } else if (!lane_held || (entrants[k].attendance == attendance::kPresent &&
                                  held.status == result_status::kAbsent)) {
          held.status.reset();
        }
        ++k;
      } else {
        held = held_for(rows[r], std::nullopt);
      }
      // A row left without a time keeps no record remark a time of his had earned.
      const std::string remark = next.NewRecs.RebuildRemark(held.remark, next.DivisionName, 0, wind,
                                                            static_cast<int16_t>(next.EventKind));
      db_.Execute(
          "UPDATE [マスタ_トラック記録] SET [着順] = ?, [レーン] = ?, [失格棄権] = ?,"
          " [記録] = NULL, [記録詳細] = NULL, [備考] = ? WHERE [ID] = ?",
          rows[r].order, lane, held.status,
          remark.empty() ? std::nullopt : std::optional<std::string>(remark), rows[r].id);
      if (held.status && HasStatus(*held.status)) placeless.push_back(rows[r].id);
    }
  }

  // The device places the athletes as they crossed the line; those behind one who keeps a
  // status move up, as when the status is typed, the rows it did not bring too.
  ranking::FollowStatuses(db_, placeless, {});

  Mod5000::CheckDateInsert(db_, ev, rd, ht, CheckKind::Received);
  Mod0130::RaiseResultCounter(db_, ev, rd);

  Statement st = db_.Prepare(
      "SELECT [ID], IFNULL([状況], '') FROM [マスタ_写真判定状況]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [ID]");
  st.BindAll(ev, rd);
  if (st.Step()) {
    const int64_t id = st.Int64(0);
    std::string flags = st.Text(1);
    st.Reset();
    if (ChangeHeatStatusBit(flags, ht, HeatStatusFlag::Received, true)) {
      db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ? WHERE [ID] = ?", flags, id);
      marked = true;
    }
  }
  tx.Commit();
}

}  // namespace ryvale::devices
