#pragma once
// A small competition for the web pages: events, slots, results, winds, status rows and field
// rows inserted row by row, and the page a writer run makes, read back as UTF-8.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/selection_helpers.h"
#include "output/web/web_writer.h"
#include "support/meet_file_test.h"

namespace ryvale::test {

struct WebEvent {
  int kind = 0;  // 0 track, 1 relay, 2 field
  std::string division = "一般男子";
  std::string name = "100m";
  std::optional<std::string> kikaku;
  int time_display = 0;
  bool wind = false;
  std::optional<int> ken_count;
  std::array<int, 3> heats{1, 0, 0};
  std::array<int, 3> lanes{3, 0, 0};
  std::array<std::string, 3> rounds{"予選", "準決勝", "決勝"};
  std::array<std::optional<std::string>, 3> dates, starts, calls;
  std::array<int, 3> back{0, 0, 0};
  std::array<int, 2> by_place{0, 0}, by_time{0, 0};
  std::optional<std::string> recorded;  // [記録済状況]
};

struct WebEntry {
  int heat = 1, lane = 1;
  std::optional<int> bib;
  std::optional<std::string> name;
  std::string grade, team, ken, division, reference;
  std::optional<int> rank;  // round 9
};

struct WebResult {
  int heat = 1, lane = 1;
  std::optional<int> place, time;
  std::optional<std::string> status;
  std::string remark;
};

struct WebRelay {
  int heat = 1, lane = 1;
  std::optional<std::string> team;
  std::string ken, division, reference;
  std::array<std::optional<std::string>, 8> names;
  std::array<std::string, 8> grades;
  std::array<std::optional<int>, 8> legs;
  std::optional<int> rank;
};

struct WebField {
  int order = 1;
  std::optional<int> bib;
  std::optional<std::string> name;
  std::string grade, team, ken, division;
  std::optional<int> mark, wind, official, official_wind, rank;
  std::optional<std::string> status;
  std::string remark;
};

class WebTest : public MeetFileTest {
 public:
  void SetUp() override {
    MeetFileTest::SetUp();
    saved_selected_ = SelectedEvents;
    SelectedEvents = {0};
  }
  void TearDown() override {
    SelectedEvents = saved_selected_;
    MeetFileTest::TearDown();
  }

  // The meet's rows (public: the fixture meets build on them).
  void Prop(const std::string& name, const std::string& value) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }

  int32_t AddEvent(const WebEvent& e) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [規格], [種目種類],"
        " [タイム表示], [風計測], [県出場人数], [記録済状況],"
        " [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2],"
        " [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [日付0], [日付1], [日付2],"
        " [開始時刻0], [開始時刻1], [開始時刻2], [招集時刻0], [招集時刻1], [招集時刻2],"
        " [バック0], [バック1], [バック2], [通過着0], [通過着1], [通過プラス0], [通過プラス1])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
        " ?, ?, ?, ?, ?, ?, ?)",
        ++order_, e.division, e.name, e.kikaku, e.kind, e.time_display, e.wind ? 1 : 0, e.ken_count,
        e.recorded, e.heats[0], e.heats[1], e.heats[2], e.lanes[0], e.lanes[1], e.lanes[2],
        e.rounds[0], e.rounds[1], e.rounds[2], e.dates[0], e.dates[1], e.dates[2], e.starts[0],
        e.starts[1], e.starts[2], e.calls[0], e.calls[1], e.calls[2], e.back[0], e.back[1],
        e.back[2], e.by_place[0], e.by_place[1], e.by_time[0], e.by_time[1]);
    return static_cast<int32_t>(db_.LastInsertId());
  }

  void AddEntry(int32_t event, int round, const WebEntry& e) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名], [学年], [所属], [都道府県], [集計部門], [参考記録], [順位])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, e.heat, e.lane, e.bib, e.name, e.grade, e.team, e.ken, e.division,
        e.reference, e.rank);
  }

  void AddResult(int32_t event, int round, const WebResult& r) {
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録], [失格棄権], [備考]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, r.heat, r.lane, r.lane, r.place, r.time, r.status, r.remark);
  }

  void AddRelay(int32_t event, int round, const WebRelay& r) {
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
        " [都道府県], [集計部門], [参考記録], [順位], [競技者名1], [競技者名2], [競技者名3],"
        " [競技者名4], [競技者名5], [競技者名6], [競技者名7], [競技者名8], [学年1], [学年2],"
        " [学年3], [学年4], [学年5], [学年6], [学年7], [学年8], [走順1], [走順2], [走順3],"
        " [走順4], [走順5], [走順6], [走順7], [走順8]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
        " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, r.heat, r.lane, r.team, r.ken, r.division, r.reference, r.rank, r.names[0],
        r.names[1], r.names[2], r.names[3], r.names[4], r.names[5], r.names[6], r.names[7],
        r.grades[0], r.grades[1], r.grades[2], r.grades[3], r.grades[4], r.grades[5], r.grades[6],
        r.grades[7], r.legs[0], r.legs[1], r.legs[2], r.legs[3], r.legs[4], r.legs[5], r.legs[6],
        r.legs[7]);
  }

  void AddWind(int32_t event, int round, int heat, std::optional<int> wind) {
    db_.Execute(
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, ?, ?, ?)",
        event, round, heat, wind);
  }

  void AddStatus(int32_t event, int round, std::optional<std::string> flags) {
    db_.Execute(
        "INSERT INTO [マスタ_写真判定状況] ([種目ID], [ラウンド], [順序], [状況])"
        " VALUES (?, ?, 0, ?)",
        event, round, flags);
  }

  void AddField(int32_t event, const WebField& f) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [学年],"
        " [所属], [都道府県], [集計部門], [記録], [風], [公認記録], [公認風], [順位], [失格棄権],"
        " [備考]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, f.order, f.bib, f.name, f.grade, f.team, f.ken, f.division, f.mark, f.wind,
        f.official, f.official_wind, f.rank, f.status, f.remark);
  }

  Database& db() { return db_; }

 protected:
  // The page of a run with these parameters, as CP932 bytes.
  std::string PageBytes(const Frm6120::Params& p) {
    Frm6120::Writer w(db_, p);
    std::string bytes;
    EXPECT_TRUE(w.WritePage(bytes));
    return bytes;
  }
  // The same page as UTF-8.
  std::string Page(const Frm6120::Params& p) { return cp932::Decode(PageBytes(p)); }

  // What the page writes after the dates and venue line, up to "</BODY>".
  static std::string Body(const std::string& page) {
    const std::string head = "]<br><br>\r\n";
    const size_t from = page.find(head);
    const size_t to = page.rfind("</BODY>");
    if (from == std::string::npos || to == std::string::npos) return page;
    return page.substr(from + head.size(), to - from - head.size());
  }

  static Frm6120::Params Kind(int kind, int32_t event = 0) {
    Frm6120::Params p;
    p.pmintKbn = kind;
    p.pmlngEventID = event;
    p.pmlngRound = -1;
    return p;
  }

  static int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + 1)) {
      ++n;
    }
    return n;
  }

  int order_ = 0;
  std::vector<int32_t> saved_selected_;
};

}  // namespace ryvale::test
