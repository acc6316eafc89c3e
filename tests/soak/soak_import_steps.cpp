// The imports of files other systems write, made from the meet as it stands: a NANS result file
// of one heat, a MARK5 export of one heat's results, and the long jump's field-input workbook as
// the judges filled it in. Each line's result must land on the athlete it names.

#include <algorithm>
#include <fstream>
#include <set>

#include "core/cp932.h"
#include "core/progress.h"
#include "exchange/mark5_import.h"
#include "exchange/nans_import.h"
#include "office/xlsx/workbook.h"
#include "output/excel/field_input.h"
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
};
std::vector<FileLine> FileLines(const std::string& text) {
  std::vector<FileLine> out;
  for (const std::string& part : Split(text, ',')) {
    const std::vector<std::string> f = Split(part, ':');
    if (f.size() < 2) continue;
    try {
      out.push_back({std::stoi(f[0]), f[1], f.size() > 2 ? f[2] : ""});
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
             const fs::path& folder) {
  std::vector<std::string> file = {"header"};
  int place = 0;
  for (const FileLine& l : lines) {
    std::vector<std::string> f(27);
    f[4] = std::to_string(heat);
    f[5] = std::to_string(l.lane);
    if (l.status.empty()) {
      f[22] = l.time;
      f[24] = std::to_string(++place);
    } else {
      f[26] = l.status;
    }
    file.push_back(Csv(f));
  }
  const fs::path path = folder / "nans.csv";
  WriteSjis(path, file);
  const std::optional<exchange::NansEvent> ev = exchange::ReadNansEvent(run.op().db(), event);
  exchange::NansOptions options;
  options.kiroku = true;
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
    const Slot* slot = run.before.SlotOf(event, round, heat, l.lane);
    if (!slot || !slot->bib) continue;
    const std::string code = "A" + std::to_string(*slot->bib);
    athletes.push_back(code + "," + std::to_string(*slot->bib) + ",選手" +
                       std::to_string(*slot->bib) + ",,1,S1,33");
    const bool status = !l.status.empty();
    records.push_back("1,002," + std::string(round == 2 ? "4" : "1") + "," + std::to_string(heat) +
                      "," + std::to_string(l.lane) + "," + code + ",,,," + (status ? "" : l.time) +
                      "," + (status ? "" : std::to_string(++place)) + "," +
                      (status ? "" : Mark5Number(l.time)) + "," + l.status + ",,");
  }
  const auto schedule_line = [&](int r, const char* number, const char* name) {
    return std::string("2024/05/0") + (r == 2 ? "4" : "3") + ",1,002," + number + "," + name + "," +
           std::to_string(info.heats[r]) + "," + std::to_string(info.lanes[r]) + "," +
           (r == 0 ? "2,2" : ",") + ",10:00,";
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
      {"種目.txt", {"種目コード,種目名,種目種類,記録最大", "002,100m,1,99.99"}},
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

}  // namespace

std::optional<Step> DrawImportStep(Rng& rng, const World& w, const MeetState& m,
                                   const std::string& kind) {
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
