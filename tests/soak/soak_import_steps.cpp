// The imports of files other systems write, made from the meet as it stands: a NANS result file
// of one heat, a MARK5 export of one heat's results, and the long jump's field-input workbook as
// the judges filled it in. Each line's result must land on the athlete it names.

#include <algorithm>
#include <fstream>
#include <set>

#include "core/cp932.h"
#include "core/progress.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output.h"
#include "exchange/file_lines.h"
#include "exchange/import_support.h"
#include "exchange/mark5_import.h"
#include "exchange/nans_import.h"
#include "office/xlsx/workbook.h"
#include "output/excel/field_input.h"
#include "soak/soak_outputs.h"
#include "soak/soak_step_support.h"

namespace ryvale::soak {
namespace fs = std::filesystem;
namespace {

std::string Csv(const std::vector<std::string>& f) {
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
  return out;
}

void WriteSjis(const fs::path& file, const std::vector<std::string>& lines) {
  fs::create_directories(file.parent_path());
  std::string bytes;
  for (const std::string& l : lines) bytes += cp932::Encode(l) + "\r\n";
  std::ofstream(file, std::ios::binary) << bytes;
}

// "lane:time:status" parts of a step, the order of the file's places.
struct FileLine {
  int lane = 0;
  std::string time;    // "10.52", or "" with a status
  std::string status;  // "" or a word of the file
  // A line that names its athlete (the one who held lane `from` before), his place and his
  // remark; else the lane's athlete, placed in the order of the lines.
  int from = 0;
  std::optional<int> place;
  std::string remark;
};
std::vector<FileLine> FileLines(const std::string& text) {
  std::vector<FileLine> out;
  for (const std::string& part : Split(text, ',')) {
    const std::vector<std::string> f = Split(part, ':');
    if (f.size() < 2) continue;
    try {
      FileLine l;
      l.lane = std::stoi(f[0]);
      l.time = f[1];
      l.status = f.size() > 2 ? f[2] : "";
      out.push_back(l);
    } catch (...) {
    }
  }
  return out;
}

// The status a NANS or MARK5 word stands for.
std::string FileStatus(const std::string& word) {
  if (word == "DNS") return "欠場";
  if (word == "DNF") return "途棄";
  if (word == "DQ") return "失格";
  return "";
}

// The results each line gives its athlete: the time (none beside a status) and the status; the
// remark stays his, or with `remark_carried` may go (the file's is none). Athletes of the heat the
// file does not name stay on no row the file fills.
void GiveLines(StepRun& run, int32_t event, int round, int heat, const std::vector<FileLine>& lines,
               bool remark_carried) {
  for (const FileLine& l : lines) {
    const AthleteKey key = TrackKey(event, round, heat, l.lane);
    Expect::Given& g = Give(run, key);
    const std::string status = FileStatus(l.status);
    g.time = status.empty() ? StoredTime(run.before, event, round, l.time, true) : Opt();
    g.status = status;
    g.remark_or_none = remark_carried;
    const auto held = run.before.athletes.find(key);
    // A row without a time or a status holds the place of its screen position: no result.
    const bool no_result =
        held == run.before.athletes.end() || (!held->second.time && held->second.status.empty());
    if (!status.empty() && !l.place && no_result) run.expect.placeless.insert(key);
  }
  for (const ResultRow* r : HeatRows(run.before, event, round, heat)) {
    if (r->lane && !run.expect.given.count(TrackKey(event, round, heat, *r->lane))) {
      run.expect.displaced.insert(TrackKey(event, round, heat, *r->lane));
    }
  }
}

// 10.52 as MARK5 writes a time: "10.52" and its number 1052.
std::string Mark5Number(const std::string& time) {
  std::string digits;
  for (char c : time) {
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  }
  return digits;
}

void RunNans(StepRun& run, int32_t event, int round, int heat, const std::vector<FileLine>& lines,
             const fs::path& folder, const std::string& wind = "") {
  std::vector<std::string> file = {"header"};
  int place = 0;
  bool named = false;
  for (const FileLine& l : lines) {
    std::vector<std::string> f(27);
    f[4] = std::to_string(heat);
    f[5] = std::to_string(l.lane);
    if (l.status.empty()) {
      f[22] = l.time;
      f[24] = std::to_string(l.place.value_or(++place));
    } else {
      // A line naming its athlete keeps his time beside his status.
      if (l.from != 0) f[22] = l.time;
      f[26] = l.status;
    }
    if (l.from != 0) {
      // The athlete by his bib and competitor data, with his remark ("0" for none) and the
      // heat's wind.
      named = true;
      Statement st = run.op().db().Prepare(
          "SELECT [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [都道府県]"
          " FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
          " AND [レーン] = ?");
      st.BindAll(event, round, heat, l.from);
      if (st.Step()) {
        for (const auto& [field, column] : std::vector<std::pair<int, int>>{
                 {9, 0}, {10, 1}, {11, 2}, {13, 3}, {16, 4}, {20, 5}}) {
          f[static_cast<size_t>(field)] = st.Text(column);
        }
      }
      f[23] = wind.empty() ? "0" : wind;
      f[25] = l.remark.empty() ? "0" : l.remark;
      // A disqualified athlete's remark follows DQ.
      if (l.status == "DQ" && !l.remark.empty()) f[26] = "DQ " + l.remark;
    }
    file.push_back(Csv(f));
  }
  const fs::path path = folder / "nans.csv";
  WriteSjis(path, file);
  const std::optional<exchange::NansEvent> ev = exchange::ReadNansEvent(run.op().db(), event);
  exchange::NansOptions options;
  options.kiroku = true;
  options.entry = named;
  if (!ev || !exchange::ImportNans(run.op().db(), path, event, round, *ev, options)) {
    run.expect.failure = "the NANS file of a heat was not taken";
  }
}

// A MARK5 export of one heat's results, with the meet's own information and schedule so that
// nothing but the results changes.
void RunMark5(StepRun& run, int32_t event, int round, int heat, const std::vector<FileLine>& lines,
              const fs::path& folder) {
  Database& db = run.op().db();
  const auto prop = [&](const char* name) {
    return db.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name)
        .value_or("");
  };
  const EventInfo& info = run.before.events.at(event);
  std::vector<std::string> athletes = {
      "選手コード,ナンバー,選手名,選手名カナ,学年,所属コード,都道府県コード"};
  std::vector<std::string> records = {
      "クラスコード,種目コード,ラウンド番号,組,レーン,選手コード,チーム名,チーム名カナ,都道府県コ"
      "ード,記録,順位,記録数値,事由印字,新印字,風向風速"};
  int place = 0;
  for (const FileLine& l : lines) {
    const Slot* slot = run.before.SlotOf(event, round, heat, l.from != 0 ? l.from : l.lane);
    if (!slot || !slot->bib) continue;
    const std::string code = "A" + std::to_string(*slot->bib);
    athletes.push_back(code + "," + std::to_string(*slot->bib) + ",選手" +
                       std::to_string(*slot->bib) + ",,1,S1,33");
    const bool status = !l.status.empty();
    records.push_back("1,002," + std::string(round == 2 ? "4" : "1") + "," + std::to_string(heat) +
                      "," + std::to_string(l.lane) + "," + code + ",,,," +
                      (status && l.from == 0 ? "" : l.time) + "," +
                      (status ? "" : std::to_string(l.place.value_or(++place))) + "," +
                      (status && l.from == 0 ? "" : Mark5Number(l.time)) + "," + l.status + ",,");
  }
  // The heats' 通過着 and 通過プラス as the meet holds them: the file carries them.
  const std::string qualifying =
      db.QueryText(
            "SELECT IFNULL([通過着0], '') || ',' || IFNULL([通過プラス0], '') FROM"
            " [マスタ_実施競技] WHERE [ID] = ?",
            event)
          .value_or(",");
  const auto schedule_line = [&](int r, const char* number, const char* name) {
    return std::string("2024/05/0") + (r == 2 ? "4" : "3") + ",1,002," + number + "," + name + "," +
           std::to_string(info.heats[r]) + "," + std::to_string(info.lanes[r]) + "," +
           (r == 0 ? qualifying : ",") + ",10:00,";
  };
  std::vector<std::string> schedule = {
      "競技日,クラスコード,種目コード,ラウンド番号,ラウンド名,組数,レーン数,基準１,基準２,開始時刻,"
      "招集時刻",
      schedule_line(0, "1", "予選"), schedule_line(2, "4", "決勝")};
  const std::map<std::string, std::vector<std::string>> files = {
      {"競技会情報.txt",
       {"印刷競技会名称,競技会コード,競技場名,競技場コード,主管陸協名称,主管陸協コード,主催団体名",
        prop("競技会名") + "," + prop("大会コード") + "," + prop("競技場名") + "," +
            prop("競技場コード") + "," + prop("陸協名") + ",33," + prop("主催団体")}},
      {"クラス.txt", {"クラスコード,クラス名", "1,一般男子"}},
      {"種目.txt", {"種目コード,種目名,種目種類,記録最大", "002," + info.name + ",1,99.99"}},
      {"選手.txt", athletes},
      {"所属.txt", {"所属コード,所属名", "S1,岡山ＡＣ"}},
      {"都道府県.txt", {"都道府県コード,都道府県名", "33,岡山"}},
      {"スケジュール.txt", schedule},
      {"記録.txt", records},
      {"リレー詳細.txt",
       {"クラスコード,種目コード,ラウンド番号,組,レーン,走者番号,オーダー,選手コード"}},
      {"幅投詳細.txt", {"クラスコード,種目コード,ラウンド番号,組,試技順,試技番号,記録数値,風"}},
      {"審判.txt", {"審判番号,日本語審判名称,日本語審判氏名"}},
  };
  for (const auto& [name, content] : files) WriteSjis(folder / name, content);
  exchange::Mark5Import imp(db);
  if (!imp.Data_Import(folder)) run.expect.failure = "the MARK5 export of a heat was not taken";
}

// The long jump's workbook written, the judges' trials typed into rows of it, read back: each
// row's jumper takes the best of his trials and its wind.
void RunSheet(StepRun& run, int32_t event, const std::string& rows, const fs::path& folder) {
  Database& db = run.op().db();
  ProgressPanel panel;
  if (Frm9290::OutputField(db, panel, folder, event, 0, false) != 1) {
    run.expect.failure = "the field-input workbook was not written";
    return;
  }
  fs::path book;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() == ".xlsx") book = e.path();
  }
  xlsx::Workbook wb = xlsx::Workbook::Open(book);
  xlsx::Sheet& sheet = wb.sheet(wb.ActiveSheet());
  // "order:cm+wind/cm+wind/..."
  for (const std::string& part : Split(rows, ',')) {
    const std::vector<std::string> f = Split(part, ':');
    if (f.size() != 2) continue;
    const int order = std::stoi(f[0]);
    const int row = Frm9290::kFirstRow + order - 1;
    int trial = 0;
    int64_t best = -1, best_wind = 0;
    for (const std::string& t : Split(f[1], '/')) {
      const size_t sign = t.find_first_of("+-");
      const int cm = std::stoi(t.substr(0, sign));
      const int wind = std::stoi(t.substr(sign));
      sheet.SetNumber(row, 9 + 2 * trial, cm / 100.0);
      sheet.SetNumber(row, 10 + 2 * trial, wind / 10.0);
      if (cm > best) {
        best = cm;
        best_wind = wind;
      }
      ++trial;
    }
    // A row with marks takes the sheet's status: none was typed.
    Expect::Given& g = Give(run, FieldKey(event, order));
    g.mark = best;
    g.wind = best_wind;
    g.status = "";
  }
  wb.Save(book);
  Frm9430::ImportHooks hooks;
  if (Frm9430::ImportExcelSheet(db, book, hooks) != event) {
    run.expect.failure = "the judges' workbook was not taken";
  }
}

// ---- a file that moves the athletes of a heat to other lanes ---------------------------------

// The formats of a file that moves athletes; the relay's teams only in the two that name teams.
const std::vector<std::string> kMoveFormats = {"csv", "federation", "mark5", "nans"};

// "a>b" (the athlete of lane a into lane b), with "+d" where the file writes his time with one
// digit finer than the round keeps it, d that digit.
struct Move {
  int from = 0, to = 0;
  std::optional<int> digit;
  int marks = 0;  // "*k": the time written with its marks (TimeWithMarks)
};

// A file's time text ("10.52", "10.513") written with marks the one reader of a time text reads:
// 1 10″52, 2 10秒52, 3 0′10″52, 4 0分10秒52; 0 as it was.
std::string TimeWithMarks(const std::string& text, int marks) {
  const size_t dot = text.find('.');
  if (marks < 1 || marks > 4 || dot == std::string::npos) return text;
  const int secs = std::stoi(text.substr(0, dot));
  const std::string fraction = text.substr(dot + 1);
  char buf[48];
  if (marks <= 2) {
    std::snprintf(buf, sizeof buf, marks == 1 ? "%d″%s" : "%d秒%s", secs, fraction.c_str());
  } else {
    std::snprintf(buf, sizeof buf, marks == 3 ? "%d′%02d″%s" : "%d分%02d秒%s", secs / 60, secs % 60,
                  fraction.c_str());
  }
  return buf;
}
std::vector<Move> Moves(const std::string& text) {
  std::vector<Move> out;
  for (const std::string& part : Split(text, ',')) {
    const size_t arrow = part.find('>');
    if (arrow == std::string::npos) continue;
    try {
      Move m;
      m.from = std::stoi(part.substr(0, arrow));
      const size_t star = part.find('*', arrow);
      const size_t plus = part.find('+', arrow);
      m.to = std::stoi(part.substr(arrow + 1, std::min(plus, star) - arrow - 1));
      if (plus != std::string::npos) m.digit = std::stoi(part.substr(plus + 1, star - plus - 1));
      if (star != std::string::npos) m.marks = std::stoi(part.substr(star + 1));
      out.push_back(m);
    } catch (...) {
    }
  }
  return out;
}

// A stored time of `digits` fraction digits as a file writes it ("10.52"), and the finer time
// one digit more that rounds up to it, ending in `digit` (10.513 for 10.52 and 3).
std::string TimeText(int64_t value, int digits) {
  int64_t unit = 1;
  for (int i = 0; i < digits; ++i) unit *= 10;
  std::string fraction = std::to_string(value % unit);
  fraction.insert(0, static_cast<size_t>(digits) - fraction.size(), '0');
  return std::to_string(value / unit) + "." + fraction;
}
int64_t FinerOf(int64_t time, int digit) { return (time - 1) * 10 + digit; }

std::optional<Step> DrawMoveStep(Rng& rng, const World& w, const MeetState& m) {
  const std::string format = rng.Pick(kMoveFormats);
  std::vector<int32_t> events = {w.ids.m100};
  if (format == "csv" || format == "federation") events.push_back(w.ids.relay);
  const int32_t event = rng.Pick(events);
  std::vector<std::pair<int, int>> heats = HeatsOf(m, event);
  if (heats.empty()) return std::nullopt;
  const auto [round, heat] = rng.Pick(heats);
  // The athletes with a time or a status, on the rows of their lanes: every format names them.
  std::vector<int> lanes;
  std::map<int, bool> timed;
  for (const ResultRow* r : HeatRows(m, event, round, heat)) {
    const Slot* slot = r->lane ? m.SlotOf(event, round, heat, *r->lane) : nullptr;
    if (!slot || (!slot->bib && slot->team.empty()) || (!r->time && r->status.empty())) continue;
    // NANS names no 棄権 or 記ﾅｼ of a track line.
    if (format == "nans" && (r->status == "棄権" || r->status == "記ﾅｼ")) continue;
    lanes.push_back(static_cast<int>(*r->lane));
    timed[lanes.back()] = r->time.has_value();
  }
  if (lanes.size() < 2) return std::nullopt;
  std::vector<int> to = lanes;
  for (size_t i = to.size(); i > 1; --i) std::swap(to[i - 1], to[size_t(rng.Below(int(i)))]);
  if (to == lanes) std::swap(to[0], to[1]);
  std::string moves;
  for (size_t i = 0; i < lanes.size(); ++i) {
    moves += (moves.empty() ? "" : ",") + std::to_string(lanes[i]) + ">" + std::to_string(to[i]);
    if (timed[lanes[i]] && rng.Chance(50)) moves += "+" + std::to_string(1 + rng.Below(9));
    // The results CSV's time texts with their marks now and then.
    if (format == "csv" && timed[lanes[i]] && rng.Chance(40)) {
      moves += "*" + std::to_string(1 + rng.Below(4));
    }
  }
  return Step{
      "move", 1, {format, EventName(w, event), std::to_string(round), std::to_string(heat), moves}};
}

void RunMoveStep(StepRun& run) {
  const std::string& format = run.arg(0);
  const int32_t event = EventByName(run.world, run.arg(1));
  const int round = run.num(2), heat = run.num(3);
  const std::vector<Move> moves = Moves(run.arg(4));
  const auto info = run.before.events.find(event);
  const bool relay = event == run.world.ids.relay;
  const bool named_formats = format == "csv" || format == "federation";
  // Times in seconds under a minute: the file's time texts are written from them.
  if (info == run.before.events.end() || info->second.kind != (relay ? 1 : 0) ||
      info->second.time_display != 0 || round < 0 || round > 2 || moves.size() < 2 ||
      (relay && !named_formats) ||
      std::find(kMoveFormats.begin(), kMoveFormats.end(), format) == kMoveFormats.end()) {
    run.expect.applied = false;
    return;
  }
  const int digits = info->second.units[round] == 1 ? 1 : 2;
  // What each athlete held before, by the lane the file puts him in.
  struct Held {
    Move move;
    std::string who;  // "#" and his bib, or the team
    Opt time, place;
    std::string status, words, group, roll_call;
    Opt finer;
  };
  std::vector<Held> held;
  std::set<int> from, to;
  for (const Move& mv : moves) {
    const ResultRow* r = RowOfLane(run.before, event, round, heat, mv.from);
    const Slot* slot = run.before.SlotOf(event, round, heat, mv.from);
    if (!r || !slot || (!slot->bib && slot->team.empty()) || !from.insert(mv.from).second ||
        !to.insert(mv.to).second || (r->time && *r->time >= 6000 / (digits == 1 ? 10 : 1))) {
      run.expect.applied = false;
      return;
    }
    // NANS names no 棄権 or 記ﾅｼ of a track line.
    if (format == "nans" && (r->status == "棄権" || r->status == "記ﾅｼ")) {
      run.expect.applied = false;
      return;
    }
    Held h{mv,          slot->bib ? "#" + std::to_string(*slot->bib) : slot->team,
           r->time,     r->place,
           r->status,   OperatorsWords(r->remark, run.before.records),
           slot->group, slot->roll_call,
           std::nullopt};
    // MARK5 writes hundredths: finer only where the round keeps tenths.
    if (mv.digit && r->time && *r->time > 0 && (format != "mark5" || digits == 1)) {
      h.finer = FinerOf(*r->time, *mv.digit);
    }
    held.push_back(h);
  }
  if (from != to) {
    run.expect.applied = false;
    return;
  }
  run.world.prompter.yes = true;
  for (int r = 0; r < 3; ++r) {
    run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/R");
    run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/E");
  }
  Database& db = run.op().db();
  const std::string round_name = db.QueryText("SELECT [ラウンド呼称" + std::to_string(round) +
                                                  "] FROM [マスタ_実施競技] WHERE [ID] = ?",
                                              event)
                                     .value_or("");
  const fs::path folder = run.world.Scratch("move");
  const std::string time_of = "記録";
  const auto time_text = [&](const Held& h) -> std::string {
    if (!h.time) return "";
    // MARK5 writes hundredths whatever the round keeps.
    if (format == "mark5" && digits == 1) return TimeText(h.finer.value_or(*h.time * 10), 2);
    return h.finer ? TimeText(*h.finer, digits + 1) : TimeText(*h.time, digits);
  };
  bool taken = false;
  if (named_formats) {
    // The meet's own file, cut to the athletes moved, each line in his new lane, with his time
    // finer where the step says, and no remark: what he owns he keeps.
    const bool csv = format == "csv";
    if (const std::string w = WriteOutput(db, csv ? "resultscsv" : "federation", folder, 0);
        !w.empty()) {
      run.expect.failure = format + ": " + w;
      return;
    }
    const int kind = relay ? 2 : 1;
    const std::string bytes =
        test::ReadBytes(folder / (csv ? std::string("results.csv")
                                      : "24330123" + exchange::FederationFileSuffix(kind)));
    std::unique_ptr<test::FileLines> lines;
    if (csv) {
      lines = std::make_unique<test::ResultsCsvLines>(bytes);
    } else {
      lines = std::make_unique<test::FederationLines>(kind, bytes);
    }
    std::vector<test::FileLines::Values> kept;
    std::vector<std::vector<std::string>*> found;
    for (const Held& h : held) {
      kept.push_back({{csv ? "種目名" : "種目", info->second.name},
                      {csv ? "ラウンド名" : "ラウンド", round_name},
                      {"組", std::to_string(heat)},
                      {csv ? "レーン" : "レーン／試技順", std::to_string(h.move.from)}});
    }
    lines->Cut(kept);
    for (const test::FileLines::Values& v : kept) found.push_back(lines->Find(v));
    if (std::find(found.begin(), found.end(), nullptr) != found.end()) {
      run.expect.failure = "the meet's own " + format + " file has no line of a moved athlete";
      return;
    }
    for (size_t i = 0; i < held.size(); ++i) {
      std::vector<std::string>& f = *found[i];
      lines->Set(f, csv ? "レーン" : "レーン／試技順", std::to_string(held[i].move.to));
      if (held[i].finer || (csv && held[i].move.marks)) {
        lines->Set(f, time_of.c_str(),
                   TimeWithMarks(time_text(held[i]), csv ? held[i].move.marks : 0));
      }
      if (csv) {
        lines->Set(f, "備考", "");
      } else {
        lines->Set(f, "備考", exchange::ReadRemark(lines->Get(f, "備考")).status);
        lines->Set(f, "新記録", "");
      }
    }
    if (csv) {
      exchange::CsvImport imp(db);
      taken = imp.Data_Import(lines->Bytes()) && imp.ImportErrorText().empty();
    } else {
      exchange::FederationImport imp(db);
      taken = imp.RunBytes({{kind, lines->Bytes()}}) && imp.ImportErrorText().empty();
    }
  } else {
    std::vector<FileLine> lines;
    for (const Held& h : held) {
      FileLine l;
      l.lane = h.move.to;
      l.from = h.move.from;
      l.time = time_text(h);
      l.status = h.status;
      if (format == "nans")
        l.status = h.status == "欠場"   ? "DNS"
                   : h.status == "途棄" ? "DNF"
                   : h.status == "失格" ? "DQ"
                                        : "";
      if (h.status.empty() && h.place) l.place = static_cast<int>(*h.place);
      l.remark = h.words;
      lines.push_back(l);
    }
    const auto wind = run.before.winds.find(std::to_string(event) + "/" + std::to_string(round) +
                                            "/" + std::to_string(heat));
    std::string wind_text;
    if (wind != run.before.winds.end() && wind->second) {
      wind_text = (*wind->second < 0 ? "-" : "+") + TimeText(std::abs(*wind->second), 1);
    }
    const std::string before_failure = run.expect.failure;
    if (format == "nans") {
      RunNans(run, event, round, heat, lines, folder, wind_text);
    } else {
      RunMark5(run, event, round, heat, lines, folder);
    }
    taken = run.expect.failure == before_failure;
  }
  WroteOutsideTheGrid(run);
  if (!taken) {
    if (run.expect.failure.empty()) run.expect.failure = "the " + format + " file was not taken";
    return;
  }
  // Each athlete in his new lane with the result the file gives him, his own status and remark;
  // and what else is his own there: his group and roll call, and the finer time the file wrote.
  for (const Held& h : held) {
    Expect::Given& g = Give(run, TrackKey(event, round, heat, h.move.to));
    g.time = h.time;
    g.status = h.status;
    g.remark = h.words;
  }
  Statement slot =
      db.Prepare(std::string("SELECT ") +
                 (relay ? "IFNULL([チーム名], '')" : "IFNULL('#' || [ナンバー], '')") +
                 ", IFNULL([集計部門], ''), IFNULL([参考記録], '') FROM " +
                 (relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
                 " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ?");
  Statement row = db.Prepare(
      "SELECT [記録], [記録詳細] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?"
      " AND [組] = ? AND [レーン] = ?");
  for (const Held& h : held) {
    ++run.expect.own_checks;
    const std::string where = "lane " + std::to_string(h.move.to) + " (" + h.who + " from lane " +
                              std::to_string(h.move.from) + ")";
    slot.Reset();
    slot.BindAll(event, round, heat, h.move.to);
    if (!slot.Step() || slot.Text(0) != h.who) {
      run.expect.failure += " " + where + " holds " + slot.Text(0) + ";";
      continue;
    }
    if (slot.Text(1) != h.group || slot.Text(2) != h.roll_call) {
      run.expect.failure += " " + where + " group '" + slot.Text(1) + "' roll call '" +
                            slot.Text(2) + "' for '" + h.group + "' '" + h.roll_call + "';";
    }
    if (!h.finer) continue;
    row.Reset();
    row.BindAll(event, round, heat, h.move.to);
    if (!row.Step() || row.OptInt64(0) != h.time || row.OptInt64(1) != h.finer) {
      run.expect.failure += " " + where + " time " + row.Text(0) + " finer " + row.Text(1) +
                            " for " + std::to_string(*h.time) + " finer " +
                            std::to_string(*h.finer) + ";";
    }
  }
  if (!run.expect.failure.empty())
    run.expect.failure = "a file moving athletes:" + run.expect.failure;
}

}  // namespace

std::optional<Step> DrawImportStep(Rng& rng, const World& w, const MeetState& m,
                                   const std::string& kind) {
  if (kind == "move") return DrawMoveStep(rng, w, m);
  if (kind == "sheet") {
    if (EventKind(m, w.ids.jump) != 2) return std::nullopt;
    std::vector<std::string> rows;
    for (const FieldRow& r : m.field) {
      if (r.event != w.ids.jump || !r.order || !r.bib || rng.Chance(50)) continue;
      std::vector<std::string> trials;
      for (int t = 0, n = 1 + rng.Below(3); t < n; ++t) {
        const int wind = rng.Below(41) - 20;
        trials.push_back(std::to_string(550 + rng.Below(250)) + (wind < 0 ? "-" : "+") +
                         std::to_string(std::abs(wind)));
      }
      std::string joined;
      for (const std::string& t : trials) joined += (joined.empty() ? "" : "/") + t;
      rows.push_back(std::to_string(*r.order) + ":" + joined);
    }
    if (rows.empty()) return std::nullopt;
    std::string arg;
    for (const std::string& r : rows) arg += (arg.empty() ? "" : ",") + r;
    return Step{kind, 1, {"jump", arg}};
  }
  // nans, mark5: one heat of the 100m, every entrant of it, some with a status.
  std::vector<std::pair<int, int>> heats;
  for (const auto& [round, heat] : HeatsOf(m, w.ids.m100)) heats.push_back({round, heat});
  if (heats.empty() || EventKind(m, w.ids.m100) != 0) return std::nullopt;
  const auto [round, heat] = rng.Pick(heats);
  std::vector<int> lanes;
  for (const Slot* s : EnteredSlots(m, w.ids.m100, round, heat)) lanes.push_back(s->lane);
  if (lanes.empty()) return std::nullopt;
  for (size_t i = lanes.size(); i > 1; --i) std::swap(lanes[i - 1], lanes[rng.Below(int(i))]);
  int t = 1000 + rng.Below(150);
  std::string arg;
  for (int lane : lanes) {
    std::string part = std::to_string(lane) + ":";
    if (rng.Chance(12)) {
      part += ":" + rng.Pick(std::vector<std::string>{"DNS", "DNF", "DQ"});
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d.%02d", t / 100, t % 100);
      part += buf;
      t += 1 + rng.Below(15);
    }
    arg += (arg.empty() ? "" : ",") + part;
  }
  return Step{kind, 1, {"m100", std::to_string(round), std::to_string(heat), arg}};
}

void RunImportStep(StepRun& run) {
  const std::string& kind = run.step.kind;
  if (kind == "move") return RunMoveStep(run);
  const int32_t event = EventByName(run.world, run.arg(0));
  if (event == 0 || !run.before.events.count(event)) {
    run.expect.applied = false;
    return;
  }
  const fs::path folder = run.world.Scratch(kind);
  run.expect.messages_allowed = true;
  run.world.prompter.yes = true;
  for (int r = 0; r < 3; ++r) {
    run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/R");
    run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/E");
  }
  run.expect.writes.insert(std::to_string(event) + "/F");
  if (kind == "sheet") {
    if (EventKind(run.before, event) != 2) {
      run.expect.applied = false;
      return;
    }
    RunSheet(run, event, run.arg(1), folder);
    WroteOutsideTheGrid(run);
    return;
  }
  const int round = run.num(1), heat = run.num(2);
  const std::vector<FileLine> lines = FileLines(run.arg(3));
  if (EventKind(run.before, event) != 0 || lines.empty() ||
      !RowAt(run.before, event, round, heat, 1)) {
    run.expect.applied = false;
    return;
  }
  for (const FileLine& l : lines) {
    if (!run.before.SlotOf(event, round, heat, l.lane)) {
      run.expect.applied = false;
      return;
    }
  }
  // A NANS line carries the remark field: a line without one may clear his.
  GiveLines(run, event, round, heat, lines, kind == "nans");
  if (kind == "nans") {
    RunNans(run, event, round, heat, lines, folder);
  } else {
    RunMark5(run, event, round, heat, lines, folder);
  }
  WroteOutsideTheGrid(run);
}

}  // namespace ryvale::soak
