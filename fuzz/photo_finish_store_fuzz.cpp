// The photo-finish store path: device bytes -> frame parser -> the next race stored in an
// in-memory competition -> the round ranked -> its scoreboard texts and the event-setting file.
// Each input runs inside a savepoint that is rolled back afterwards, so every input starts from
// the same meet. Properties: a block is stored whole or not at all (a refused block, an error
// box or no race leaves every row as it was; a stored block fills a row for every placed record
// while rows last and marks the heat received), but for the runners of a road race whose time it
// cannot hold, who keep their place without a time and are named in one box; every stored time
// is a time of its event that reads back as the same value where the result grid takes it and in
// the scoreboard file, and a road time is what the same text typed into the grid gives (whole
// seconds, tenths beside them where it is finer), no time where typing it is refused; a time
// never stands beside a status that says
// the runner has none; a status stands only beside the athlete who had it before or whom the roll
// call marks absent, never one a row of nobody held; every entrant roll-called or shown before
// still shows when rows are left for them; the texts hold no control character and encode to
// CP932.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp932.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/result_values.h"
#include "core/schema.h"
#include "core/text_utils.h"
#include "devices/frame_parser.h"
#include "devices/photo_finish.h"
#include "devices/race_event_file.h"
#include "devices/scoreboard_files.h"
#include "editing/cell_values.h"
#include "fuzz_support.h"
#include "ranking/overall_ranking.h"
#include "views/track_result_view.h"

namespace ryvale::fuzz {
namespace {

// Says OK to every message and "leave" at every error box, counting both.
class CountingOperator : public Prompter {
 public:
  size_t messages = 0;
  size_t error_boxes = 0;
  MsgAnswer Message(const std::string&, MsgButtons b, MsgIcon, const std::string&) override {
    ++messages;
    return b == MsgButtons::kYesNo ? MsgAnswer::kNo : MsgAnswer::kOk;
  }
  int ErrorBox(const std::string&) override {
    ++error_boxes;
    return 2;
  }
};

CountingOperator& Operator() {
  static CountingOperator op;
  return op;
}

struct EventShape {
  int id;
  const char* division;
  const char* name;
  int kind;          // 0 individual, 1 relay
  int time_display;  // 0 seconds, 1 minutes, 3 road
  bool wind;
  int unit;  // 0 hundredths, 1 hand timing
  int heats;
  int lanes;
};
constexpr EventShape kEvents[] = {
    // clang-format off
    {1, "男子", "100m", 0, 0, true, 0, 2, 8},
    {2, "女子", "1500m", 0, 1, false, 0, 1, 6},
    {3, "女子", "4x100mR", 1, 0, false, 0, 1, 4},
    {4, "少年", "200m", 0, 0, true, 1, 1, 4},
    {5, "男子", "10km", 0, 3, false, 0, 1, 6},
    // clang-format on
};

Database& Meet() {
  static Database db = [] {
    Database d(":memory:", Database::Mode::kCreate);
    schema::CreateTables(d);
    schema::FillTemplateRows(d);
    for (const char* status : {"失格", "途棄", "棄権", "記ﾅｼ"})
      d.Execute("INSERT OR IGNORE INTO [マスタ_失格棄権] VALUES (?, 2)", status);
    int order = 0;
    for (const EventShape& e : kEvents) {
      d.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
          "[タイム表示],"
          " [風計測], [組数0], [レーン数0], [ラウンド呼称0], [計測単位0]) VALUES (?, ?, ?, ?, ?, ?,"
          " ?, ?, ?, '予選', ?)",
          e.id, e.id, e.division, e.name, e.kind, e.time_display, e.wind ? 1 : 0, e.heats, e.lanes,
          e.unit);
      d.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", e.id);
      if (!Mod0120::Entry_Add0(d, e.id, 0, static_cast<int16_t>(e.kind),
                               static_cast<int16_t>(e.heats), static_cast<int16_t>(e.lanes)))
        std::abort();
      d.Execute("UPDATE [マスタ_写真判定状況] SET [順序] = ? WHERE [種目ID] = ?", order++, e.id);
    }
    // Entrants by bib 100 * heat + lane; lane 7 absent, lane 8 not roll-called, two groups.
    d.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 * [組] + [レーン], [競技者名] = '選手'"
        " || [レーン], [所属] = '高校', [集計部門] = IIF([レーン] % 2 = 0, '一般', NULL),"
        " [参考記録] = CASE [レーン] WHEN 7 THEN '欠場' WHEN 8 THEN NULL ELSE '出場' END");
    d.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = 'チーム' || [レーン], [都道府県] = '東京',"
        " [参考記録] = IIF([レーン] = 4, '欠場', '出場')");
    // Heat 1 of the 100m was received once: a remark and statuses stand on its rows.
    d.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [記録] = 1050 + [画面表示順],"
        " [備考] = IIF([画面表示順] = 2, '写真判定', NULL),"
        " [失格棄権] = CASE [画面表示順] WHEN 3 THEN '失格' WHEN 4 THEN '途棄' WHEN 7 THEN '欠場'"
        " END WHERE [種目ID] = 1 AND [組] = 1");
    // Statuses typed on rows of nobody: heat 2 of the 100m and the relay.
    d.Execute(
        "UPDATE [マスタ_トラック記録] SET [失格棄権] = '失格' WHERE ([種目ID] = 1 AND [組] = 2"
        " AND [画面表示順] = 2) OR ([種目ID] = 3 AND [画面表示順] = 1)");
    // Meet records, so that remarks are written.
    d.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [新記録備考表示],"
        " [タイ記録備考表示], [風力考慮なし], [計測単位]) VALUES (1, '大会', 1, '大会新', "
        "'大会タイ',"
        " 0, 0)");
    d.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (1, '*', '100m', 1050), (1, '*', '1500m', 40000), (1, '*', '200m', 2100),"
        " (1, '*', '10km', 3000)");
    return d;
  }();
  return db;
}

void SetUpOnce() {
  static const bool done = [] {
    SetPrompter(&Operator());
    WorkFolder = TempFolder();
    SchemaVersion = schema::kCurrentSchemaDate;
    Meet();
    return true;
  }();
  (void)done;
}

std::vector<std::string> Dump(Database& db) {
  std::vector<std::string> out;
  for (const char* t :
       {"マスタ_トラック記録", "マスタ_トラック風", "マスタ_写真判定状況", "ログ_チェック日時"}) {
    Statement st = db.Prepare(std::string("SELECT * FROM [") + t + "] ORDER BY rowid");
    while (st.Step()) {
      std::string r = t;
      for (int i = 0; i < st.ColumnCount(); ++i)
        r += "\x1f" + (st.IsNull(i) ? "<null>" : st.Text(i));
      out.push_back(r);
    }
  }
  return out;
}

// The digits a cell of the result grid keeps of a value shown with `format`: at most
// max_digits of them (one more after a minus).
std::optional<int64_t> ReadBack(const std::string& shown, size_t max_digits) {
  std::string digits = Mod0000::DigitsOnly(shown);
  const bool minus = !digits.empty() && digits[0] == '-';
  if (digits.size() > max_digits + (minus ? 1 : 0)) digits.resize(max_digits + (minus ? 1 : 0));
  if (digits.empty() || digits == "-") return std::nullopt;
  return std::stoll(digits);
}

// A time of the event: not negative, and with minutes shown (a road race's hours too) its seconds
// pair below 60, and its minutes pair too beside hours.
bool WellFormed(int64_t v, int fraction_digits, int time_display) {
  if (v < 0) return false;
  if (time_display != 1 && time_display != 3) return true;
  int64_t whole = v;
  for (int i = 0; i < fraction_digits; ++i) whole /= 10;
  return whole < 100 || (whole % 100 < 60 && (whole < 10000 || whole / 100 % 100 < 60));
}

bool ContradictsATime(const std::string& status) {
  return status == "欠場" || status == "棄権" || status == "途棄" || status == "記ﾅｼ";
}

void CheckNoControl(std::string_view text, std::string_view separators) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 || b == 0x7F) && separators.find(c) == std::string_view::npos)
      FUZZ_CHECK(false, "a control character in a device file text");
  }
}

struct RowState {
  std::optional<int64_t> lane, record, detail;
  std::optional<std::string> status;
};

std::vector<RowState> HeatRows(Database& db, int32_t ev, int32_t ht) {
  std::vector<RowState> rows;
  Statement st = db.Prepare(
      "SELECT [レーン], [記録], [記録詳細], [失格棄権] FROM [マスタ_トラック記録]"
      " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = ? ORDER BY [画面表示順]");
  st.BindAll(ev, ht);
  while (st.Step()) rows.push_back({st.OptInt64(0), st.OptInt64(1), st.OptInt64(2), st.OptText(3)});
  return rows;
}

// A road race's time as the same text typed into its result grid gives it (the one reader of a
// time text), or nothing where typing it is refused or gives more digits than the grid holds.
struct TypedRoadTime {
  int64_t record = 0;
  std::optional<int64_t> detail;
};
std::optional<TypedRoadTime> TypedRoad(const std::string& text) {
  const Mod0000::TimeReading r = Mod0000::ReadTime(text, {time_display::kRoad, 0, false, false});
  if (!r.time || r.refused) return std::nullopt;
  const views::TimeDigits digits = views::TrackTimeDigits(false, time_display::kRoad);
  const auto fits = [](int64_t v, int n) {
    int64_t limit = 1;
    for (int i = 0; i < n; ++i) limit *= 10;
    return v >= 0 && v < limit;
  };
  if (!fits(*r.time, digits.record) || (r.finer && !fits(*r.finer, digits.detail))) {
    return std::nullopt;
  }
  return TypedRoadTime{*r.time, r.finer};
}

// For the placed records of the block that take a row of a road race, in row order: the time
// each is to be stored with, or nothing for a runner it refuses.
std::vector<std::optional<TypedRoadTime>> RoadTimesTaken(const EventShape& e,
                                                         const devices::ReceivedBlock& block,
                                                         size_t rows) {
  std::vector<std::optional<TypedRoadTime>> taken;
  if (e.time_display != 3) return taken;
  for (const auto& r : block.records) {
    if (taken.size() == rows) break;
    if (devices::LeadingNumber(r.Chaku) == 0) continue;
    taken.push_back(TypedRoad(r.Record));
  }
  return taken;
}

size_t RefusedRoadTimes(const EventShape& e, const devices::ReceivedBlock& block, size_t rows) {
  const auto taken = RoadTimesTaken(e, block, rows);
  return static_cast<size_t>(std::count(taken.begin(), taken.end(), std::nullopt));
}

// `before`: the status of the athlete of each lane a row held before the block.
void CheckStoredHeat(Database& db, const EventShape& e, int32_t ht,
                     const devices::ReceivedBlock& block,
                     const std::map<int64_t, std::optional<std::string>>& before) {
  const std::vector<RowState> rows = HeatRows(db, e.id, ht);
  for (const RowState& r : rows) {
    if (!r.lane || !r.status || *r.status == "欠場") continue;
    const auto was = before.find(*r.lane);
    FUZZ_CHECK(was != before.end() && was->second == r.status,
               "a status passed to an athlete who had none");
  }
  size_t placed = 0;
  for (const auto& r : block.records)
    if (devices::LeadingNumber(r.Chaku) != 0) ++placed;
  const size_t refused = RefusedRoadTimes(e, block, rows.size());
  // A road race takes each time as the same text typed there is taken: its whole seconds, and
  // its tenths beside them where it is finer, or no time for a runner typing would refuse.
  const auto road_times = RoadTimesTaken(e, block, rows.size());
  for (size_t k = 0; k < road_times.size(); ++k) {
    const RowState& r = rows[k];
    if (!road_times[k]) {
      FUZZ_CHECK(!r.record && !r.detail, "a road time a typed one could not be was stored");
      continue;
    }
    FUZZ_CHECK(r.record == road_times[k]->record && r.detail == road_times[k]->detail,
               "a road time differs from the same text typed");
  }
  size_t timed = 0;
  std::set<int64_t> lanes_shown;
  const views::TimeFormats formats = views::TrackTimeFormats(e.kind == 1, e.time_display, e.unit);
  const views::TimeDigits digits = views::TrackTimeDigits(e.kind == 1, e.time_display);
  for (const RowState& r : rows) {
    if (r.lane) lanes_shown.insert(*r.lane);
    if (!r.record) continue;
    ++timed;
    FUZZ_CHECK(!r.status || !ContradictsATime(*r.status), "a time beside a status without one");
    // A road race keeps whole seconds beside tenths, whatever the timing.
    const bool road = e.time_display == 3;
    const int record_digits = road ? 0 : e.unit == 1 ? 1 : 2;
    FUZZ_CHECK(WellFormed(*r.record, record_digits, e.time_display),
               "a stored time is no time of its event");
    const std::string shown = editing::FormatDigits(std::to_string(*r.record), formats.record);
    FUZZ_CHECK(ReadBack(shown, digits.record) == r.record, "a stored time does not read back");
    if (r.detail) {
      FUZZ_CHECK(WellFormed(*r.detail, road ? 1 : record_digits + 1, e.time_display),
                 "a stored detail is no time of its event");
      if (road) {
        FUZZ_CHECK(
            *r.record == Mod0000::RoundUpTime(static_cast<int32_t>(*r.detail), 0, false, true),
            "a road time is not its tenths rounded up to whole seconds");
      }
      const std::string detail = editing::FormatDigits(std::to_string(*r.detail), formats.detail);
      FUZZ_CHECK(ReadBack(detail, digits.detail) == r.detail, "a stored detail does not read back");
    }
  }
  FUZZ_CHECK(timed + refused == std::min(placed, rows.size()), "a block was stored in part");

  // Every entrant the block did not bring, roll-called or shown before, shows when rows are
  // left for them. A runner refused a road time keeps his row.
  const size_t taken = timed + refused;
  std::set<int64_t> received;
  for (size_t k = 0; k < taken && k < rows.size(); ++k)
    if (rows[k].lane) received.insert(*rows[k].lane);
  Statement st = db.Prepare(std::string("SELECT [レーン], IFNULL([参考記録], '') FROM ") +
                            (e.kind == 1 ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
                            " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = ?"
                            "   AND [レーン] IS NOT NULL");
  st.BindAll(e.id, ht);
  std::set<int64_t> due;
  while (st.Step()) {
    const int64_t lane = st.Int64(0);
    const std::string called = st.Text(1);
    if (received.count(lane)) continue;
    if (called == "出場" || called == "欠場" || before.count(lane)) due.insert(lane);
  }
  if (rows.size() - taken >= due.size()) {
    for (const int64_t lane : due)
      FUZZ_CHECK(lanes_shown.count(lane) > 0, "an entrant no longer shows");
  }
}

void CheckTexts(Database& db, const EventShape& e, int32_t ht) {
  if (Mod0110::RankAll(db, e.id, 0) != 0) FUZZ_CHECK(false, "ranking failed");
  for (const auto kind : {devices::ScoreboardKind::kResult, devices::ScoreboardKind::kStartList}) {
    std::string text;
    try {
      text = devices::Frm7030::RaceText(db, kind, {e.id, 0, ht});
    } catch (const devices::ControlCharacterInText&) {
      FUZZ_CHECK(false, "the race holds a control character");
    }
    CheckNoControl(text, "\t\r\n");
    FUZZ_CHECK(cp932::TryEncode(text).has_value(), "a scoreboard text CP932 cannot hold");
    if (kind != devices::ScoreboardKind::kResult) continue;
    // The time field of every result line reads back as a stored time of the heat.
    std::multiset<int64_t> stored;
    for (const RowState& r : HeatRows(db, e.id, ht))
      if (r.lane && r.record) stored.insert(*r.record);
    std::multiset<int64_t> shown;
    size_t start = text.find("\r\n") + 2;
    while (start < text.size()) {
      const size_t end = text.find("\r\n", start);
      const std::string line = text.substr(start, end - start);
      std::vector<std::string> fields;
      size_t f = 0;
      for (;;) {
        const size_t tab = line.find('\t', f);
        fields.push_back(line.substr(f, tab == std::string::npos ? std::string::npos : tab - f));
        if (tab == std::string::npos) break;
        f = tab + 1;
      }
      FUZZ_CHECK(fields.size() == 7, "a result line without its seven fields");
      if (!fields[5].empty()) {
        // Read as the time it stands for: the seconds display writes 2:45.12 as "165.12".
        const std::optional<int64_t> t = Mod0000::TimeFromText(fields[5]);
        shown.insert(t ? *t : std::stoll(Mod0000::DigitsOnly(fields[5])));
      }
      start = end + 2;
    }
    FUZZ_CHECK(shown == stored, "the scoreboard times differ from the stored times");
  }
  std::string csv;
  try {
    csv = devices::Frm5050::FileText(db, 0);
  } catch (const devices::ControlCharacterInText&) {
    FUZZ_CHECK(false, "the event-setting file holds a control character");
  }
  CheckNoControl(csv, "\r\n");
  FUZZ_CHECK(cp932::TryEncode(csv).has_value(), "an event-setting text CP932 cannot hold");
}

const EventShape* ShapeOf(int32_t id) {
  for (const EventShape& e : kEvents)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace
}  // namespace ryvale::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::fuzz;
  SetUpOnce();
  if (size == 0 || size > 16 * 1024) return 0;
  Database& db = Meet();
  db.ExecScript("SAVEPOINT fuzz_input");
  // The first byte chooses which heats are still due, so that every event is reached.
  const uint8_t due = data[0];
  for (const EventShape& e : kEvents) {
    std::string flags;
    for (int h = 0; h < e.heats; ++h) flags += (due >> (e.id - 1 + h)) & 1 ? '1' : '0';
    db.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ? WHERE [種目ID] = ?", flags, e.id);
  }
  devices::LineFrameParser parser;
  parser.Feed(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  devices::PhotoFinishLink link(db);
  devices::ReceivedBlock block;
  while (parser.TakeBlock(block)) {
    link.GetNextShumoku();
    const int32_t ev = link.next.EventId;
    const int32_t ht = link.next.Heat;
    const std::vector<std::string> before = Dump(db);
    std::map<int64_t, std::optional<std::string>> shown_before;
    for (const RowState& r : HeatRows(db, ev, ht))
      if (r.lane) shown_before.try_emplace(*r.lane, r.status);
    const size_t boxes = Operator().error_boxes;
    const size_t messages = Operator().messages;
    const size_t rows_before = HeatRows(db, ev, ht).size();
    link.ctlSlitVideo1_DataGet(block);
    const std::vector<std::string> after = Dump(db);
    if (!block.Refused.empty()) {
      FUZZ_CHECK(after == before, "a refused block changed rows");
      FUZZ_CHECK(Operator().messages == messages + 1, "a refused block was not shown");
      FUZZ_CHECK(block.records.empty() && block.Wind.empty(), "a refused block holds data");
      continue;
    }
    if (Operator().error_boxes != boxes || ev == 0) {
      FUZZ_CHECK(after == before, "a block stored in part");
      continue;
    }
    const EventShape* e = ShapeOf(ev);
    FUZZ_CHECK(e != nullptr, "the next race is no event of the meet");
    // The runners a road race refuses are named in one box, the rest of the heat stored.
    FUZZ_CHECK(
        Operator().messages == messages + (RefusedRoadTimes(*e, block, rows_before) > 0 ? 1 : 0),
        "a refused road time was not named, or a box came up for none");
    if (block.records.empty()) {
      // Only the wind may have changed.
      std::vector<std::string> a, b;
      for (const auto& r : before)
        if (r.rfind("マスタ_トラック風", 0) != 0) b.push_back(r);
      for (const auto& r : after)
        if (r.rfind("マスタ_トラック風", 0) != 0) a.push_back(r);
      FUZZ_CHECK(a == b, "a block without records changed more than the wind");
      continue;
    }
    const std::string flags =
        db.QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ?", ev)
            .value_or("");
    FUZZ_CHECK(static_cast<size_t>(ht) <= flags.size() && ((flags[ht - 1] - '0') & 1) != 0,
               "a stored heat is not marked received");
    CheckStoredHeat(db, *e, ht, block, shown_before);
    CheckTexts(db, *e, ht);
    FUZZ_CHECK(Operator().error_boxes == boxes, "ranking or a text raised an error box");
  }
  db.ExecScript("ROLLBACK TO fuzz_input; RELEASE fuzz_input");
  return 0;
}
