// The web pages of the fixture meets, byte for byte, and the rules of their sections as tables
// of cases: winds, qualification marks, open competitors, round dates, captions, escaping.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/cp932.h"
#include "output/web/html_text.h"
#include "output/web/web_support.h"
#include "output/web_meet.h"
#include "support/build_paths.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

fs::path GoldenFile(const std::string& name) {
  return fs::path(RYVALE_SOURCE_DIR) / "tests" / "output" / "web_pages" / name;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The page equals the golden page (kept as UTF-8 with CR LF) and its bytes are the golden's
// CP932 bytes. RYVALE_UPDATE_GOLDEN=1 writes the golden files instead.
void ExpectGolden(const std::string& bytes, const std::string& name) {
  const fs::path file = GoldenFile(name);
  if (std::getenv("RYVALE_UPDATE_GOLDEN")) {
    std::ofstream(file, std::ios::binary) << cp932::Decode(bytes);
    return;
  }
  const std::string golden = ReadFile(file);
  ASSERT_FALSE(golden.empty()) << file;
  EXPECT_EQ(cp932::Decode(bytes), golden) << name;
  EXPECT_EQ(bytes, cp932::Encode(golden)) << name;
}

// The time-table fixture: track rounds of each progress, a back-straight round, an undated
// round, and field events recorded, received and not begun.
void BuildTimeTableMeet(WebTest& t) {
  t.Prop("競技会名", "時刻表記録会");
  t.Prop("期日1", "2024/05/03");
  t.Prop("競技場名", "市営競技場");
  const struct {
    const char* name;
    const char* start;
    int back;
    const char* flags;
  } track[] = {
      {"100m", "10:00", 0, "0000"}, {"200m", "10:30", 0, "2262"},   {"400m", "11:00", 1, "2110"},
      {"800m", "11:30", 0, "4444"}, {"1500m", "12:00", 0, nullptr},
  };
  for (const auto& r : track) {
    WebEvent e;
    e.name = r.name;
    e.heats = {4, 0, 0};
    e.lanes = {8, 0, 0};
    e.dates = {"05/04", std::nullopt, std::nullopt};
    e.starts = {r.start, std::nullopt, std::nullopt};
    e.back = {r.back, 0, 0};
    e.by_place = {2, 0};
    e.by_time = {2, 0};
    const int32_t id = t.AddEvent(e);
    if (r.flags) t.AddStatus(id, 0, std::string(r.flags));
  }
  const struct {
    const char* name;
    const char* start;
    const char* recorded;
  } field[] = {{"走高跳", "10:00", "0"}, {"砲丸投", "13:00", "2"}, {"三段跳", "14:00", "1"}};
  for (const auto& f : field) {
    WebEvent e;
    e.kind = 2;
    e.name = f.name;
    e.heats = {0, 0, 0};
    e.lanes = {0, 0, 0};
    e.rounds = {"", "", "決勝"};
    e.dates = {std::nullopt, std::nullopt, "05/04"};
    e.starts = {std::nullopt, std::nullopt, f.start};
    e.recorded = std::string(f.recorded);
    if (std::string(f.name) == "砲丸投") e.kikaku = "7.260kg";
    t.AddEvent(e);
  }
  // Undated: listed first, under the first day.
  WebEvent u;
  u.division = "中学男子";
  u.name = "100m";
  u.heats = {1, 0, 0};
  u.lanes = {8, 0, 0};
  u.starts = {"09:00", std::nullopt, std::nullopt};
  t.AddEvent(u);
}

class WebPagesTest : public WebTest {};

TEST_F(WebPagesTest, PagesOfTheFixtureMeetAreTheGoldenBytes) {
  BuildWebMeet(*this);
  const struct {
    int kind;
    bool index;
    const char* file;
  } cases[] = {
      {Frm6120::kResult, true, "result.htm"},
      {Frm6120::kStartList, false, "start_list.htm"},
      {Frm6120::kTimeTable, false, "time_table.htm"},
      {Frm6120::kTimeTableStartList, false, "time_table_start_list.htm"},
      {Frm6120::kTimeTableResult, true, "quick_results.htm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SelectedEvents = {0};
    Frm6120::Params p = Kind(c.kind);
    p.pmblnIndex = c.index;
    ExpectGolden(PageBytes(p), c.file);
  }
}

TEST_F(WebPagesTest, TimeTableStatusCellsAreTheGoldenBytes) {
  BuildTimeTableMeet(*this);
  ExpectGolden(PageBytes(Kind(Frm6120::kTimeTableResult)), "time_table_status.htm");
}

TEST_F(WebPagesTest, TheIndexIsWrittenOnlyWhenAskedAndOnlyForResultsAndStartLists) {
  BuildWebMeet(*this);
  const std::string index =
      "<A Href='#1'>一般男子 １００ｍ</A><br>\r\n<A Href='#2'>一般女子 "
      "１００ｍＨ[0.838m]</A><br>\r\n"
      "<A Href='#3'>一般男子 ４×１００ｍＲ</A><br>\r\n<A Href='#4'>一般男子 走幅跳</A><br>\r\n"
      "<br>\r\n";
  for (int kind = 0; kind <= 4; ++kind) {
    SCOPED_TRACE(kind);
    Frm6120::Params on = Kind(kind);
    on.pmblnIndex = true;
    Frm6120::Params off = Kind(kind);
    const std::string with = Page(on), without = Page(off);
    if (kind == Frm6120::kResult || kind == Frm6120::kStartList) {
      ASSERT_EQ(Count(with, index), 1);
      EXPECT_EQ(without.find(index), std::string::npos);
      std::string removed = with;
      removed.erase(removed.find(index), index.size());
      EXPECT_EQ(removed, without);
    } else {
      EXPECT_EQ(with, without);
    }
  }
}

TEST_F(WebPagesTest, PageIsShiftJisWithCrLfAndTheShiftJisMeta) {
  BuildWebMeet(*this);
  const std::string bytes = PageBytes(Kind(Frm6120::kStartList));
  EXPECT_NE(bytes.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">"
                       "\r\n"),
            std::string::npos);
  // ① and ～ as CP932 writes them.
  EXPECT_NE(bytes.find("\x87\x40"), std::string::npos);
  EXPECT_NE(bytes.find("\x81\x60"), std::string::npos);
  size_t lf = 0, crlf = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++lf;
      if (i > 0 && bytes[i - 1] == '\r') ++crlf;
    }
  }
  EXPECT_GT(lf, 20u);
  EXPECT_EQ(lf, crlf);
  EXPECT_EQ(bytes.substr(bytes.size() - 9), "</HTML>\r\n");
}

TEST_F(WebPagesTest, TextsFromTheCompetitionShowAsTextNeverAsMarkup) {
  Prop("競技会名", "<script>alert(1)</script>");
  Prop("県大会出場表記変更", "県<i>大会");
  WebEvent e;
  e.division = "<u>男子";
  e.kikaku = "a'b";
  e.dates = {"<b>", std::nullopt, std::nullopt};
  e.rounds = {"予選&", "", ""};
  const int32_t id = AddEvent(e);
  AddEntry(id, 0, {1, 1, 1, "<b>&\"'", "<i>", "Ａ&Ｂ", "<県>", "", "", {}});
  AddEntry(id, 0, {1, 2, 2, "山田\n\t太郎\x7f", "", "¥𠮷", "", "", "", {}});
  AddResult(id, 0, {1, 1, 1, 1050, std::nullopt, "</table>"});
  AddResult(id, 0, {1, 2, 2, 1060, std::nullopt, "a\r\nb"});
  AddEntry(id, 9, {1, 1, 1, "<b>&\"'", "", "", "", "", "", 1});
  const std::string page = Page(Kind(Frm6120::kResult));
  EXPECT_EQ(Count(page, "<table"), Count(page, "</table>"));
  for (const char* raw : {"<script>", "<b>", "<i>", "<u>", "<県>", "</table></td>"}) {
    EXPECT_EQ(page.find(raw), std::string::npos) << raw;
  }
  for (const char* text :
       {"<TITLE>&lt;script&gt;alert(1)&lt;/script&gt;</TITLE>",
        "<td>&lt;b&gt;&amp;&quot;&#39;</td><td>&lt;i&gt;</td><td>Ａ&amp;Ｂ･&lt;県&gt;</td>",
        "10.50<br>&lt;/table&gt;", "＜ｕ＞男子 １００ｍ[a&#39;b]", "予選＆ &lt;&lt;b&gt;&gt;",
        "【県&lt;i&gt;大会】<br>",
        // Control characters are dropped; characters CP932 cannot hold become references.
        "<td>山田太郎</td>", "10.60<br>ab", "&#165;&#134071;"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
  }
}

TEST_F(WebPagesTest, HeatWindsAndTheirAbsence) {
  const struct {
    std::optional<int> wind;  // nullopt: no wind row
    bool row;
    const char* label;    // heat label of the results page ("" none)
    const char* overall;  // the time in the overall ranking
  } cases[] = {
      {12, true, "【1組】(+1.2ｍ)<br>", "10.50(+1.2)"},
      {5, true, "【1組】(+0.5ｍ)<br>", "10.50(+0.5)"},
      {0, true, "【1組】(0.0ｍ)<br>", "10.50(0.0)"},
      {-3, true, "【1組】(-0.3ｍ)<br>", "10.50(-0.3)"},
      {std::nullopt, true, "【1組】<br>", "10.50<"},
      {std::nullopt, false, "【1組】<br>", "10.50<"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_トラック記録]; DELETE FROM [マスタ_トラック風];"
        " DELETE FROM [マスタ_写真判定状況];");
    WebEvent e;
    e.wind = true;
    e.heats = {2, 0, 0};
    e.lanes = {1, 0, 0};
    const int32_t id = AddEvent(e);
    AddEntry(id, 0, {1, 1, 1, "甲", "", "", "", "", "", {}});
    AddEntry(id, 0, {2, 1, 2, "乙", "", "", "", "", "", {}});
    AddResult(id, 0, {1, 1, 1, 1050, std::nullopt, ""});
    AddResult(id, 0, {2, 1, 1, 1060, std::nullopt, ""});
    if (c.row) AddWind(id, 0, 1, c.wind);
    AddStatus(id, 0, "22");
    const std::string result = Page(Kind(Frm6120::kResult, id));
    EXPECT_NE(result.find(std::string(c.label) + "\r\n<table"), std::string::npos) << result;
    EXPECT_NE(result.find("<td>1</td><td>" + std::string(c.overall)), std::string::npos) << result;
    const std::string bulletin = Page(Kind(Frm6120::kTimeTableResult, id));
    std::string soku = c.label;
    soku.insert(soku.find("】") + 3, "<font color='red'><b>結果</b></font>");
    EXPECT_NE(bulletin.find(soku), std::string::npos) << soku << "\n" << bulletin;
  }
}

TEST_F(WebPagesTest, OneHeatWithoutWindMeasurementHasNoLabelLine) {
  WebEvent e;
  const int32_t id = AddEvent(e);
  AddEntry(id, 0, {1, 1, 1, "甲", "", "", "", "", "", {}});
  AddResult(id, 0, {1, 1, 1, 1050, std::nullopt, ""});
  EXPECT_EQ(Body(Page(Kind(Frm6120::kResult, id))),
            "<H2><A Name='" + std::to_string(id) +
                "'>一般男子 １００ｍ</A> 予選</H2>\r\n<table border=1>\r\n" +
                ryvale::web::kResultCols +
                "\r\n<tr><td>1</td><td>10.50</td><td>甲</td><td>&nbsp;</td><td>&nbsp;</td></tr>\r\n"
                "</table>\r\n<A Href='#TITLE'>↑先頭に戻る</A><br>\r\n");
}

TEST_F(WebPagesTest, QualificationMarksByCode) {
  const struct {
    std::optional<int64_t> code;
    const char* mark;
  } cases[] = {{0, " Q"},  {1, " q"},  {5, " q"},  {998, " q"},       {999, " 抽選"},
               {1000, ""}, {1001, ""}, {9999, ""}, {std::nullopt, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(ryvale::web::PassMark(c.code), c.mark) << (c.code ? *c.code : -1);
  }
}

TEST_F(WebPagesTest, QualificationMarksFollowThePropertyAndTheRoundsProgress) {
  BuildWebMeet(*this);
  EXPECT_NE(Page(Kind(Frm6120::kResult)).find("<td>10.34 Q</td>"), std::string::npos);
  Prop("ラウンド通過表示", "0");
  const std::string off = Page(Kind(Frm6120::kResult));
  EXPECT_EQ(off.find(" Q<"), std::string::npos);
  EXPECT_EQ(off.find(" q<"), std::string::npos);
  Prop("ラウンド通過表示", "1");
  // Marks on the bulletin only once every heat of the round is recorded.
  db_.Execute(
      "UPDATE [マスタ_写真判定状況] SET [状況] = '24' WHERE [種目ID] = 1 AND [ラウンド] = 0");
  const std::string half = Page(Kind(Frm6120::kTimeTableResult));
  EXPECT_NE(half.find("<td>1</td><td>10.34</td><td>山田 太郎"), std::string::npos);
  EXPECT_NE(half.find("【2組】<font color='blue'><b>スタートリスト</b></font><br>"),
            std::string::npos);
}

TEST_F(WebPagesTest, OpenCompetitorsWithoutPlaceShowOp) {
  Prop("集計除外部門", "オープン");
  WebEvent e;
  e.lanes = {3, 0, 0};
  const int32_t id = AddEvent(e);
  AddEntry(id, 0, {1, 1, 1, "甲", "", "", "", "", "", {}});
  AddEntry(id, 0, {1, 2, 2, "乙", "", "", "", "オープン", "", {}});
  AddEntry(id, 0, {1, 3, 3, "丙", "", "", "", "", "", {}});
  AddResult(id, 0, {1, 1, 1, 1050, std::nullopt, ""});
  AddResult(id, 0, {1, 2, 2, 1060, std::nullopt, ""});
  AddResult(id, 0, {1, 3, 3, 1070, std::nullopt, ""});
  AddStatus(id, 0, "2");
  for (int kind : {Frm6120::kResult, Frm6120::kTimeTableResult}) {
    SCOPED_TRACE(kind);
    Frm6120::Params p = Kind(kind, id);
    p.pmbytDistOpen = 1;
    const std::string distinct = Page(p);
    EXPECT_NE(distinct.find("<tr><td>1</td><td>10.50</td><td>甲</td>"), std::string::npos);
    EXPECT_NE(distinct.find("<tr><td>2</td><td>10.70</td><td>丙</td>"), std::string::npos);
    EXPECT_NE(distinct.find("<tr><td>OP</td><td>10.60</td><td>乙</td>"), std::string::npos);
    const std::string together = Page(Kind(kind, id));
    EXPECT_NE(together.find("<tr><td>2</td><td>10.60</td><td>乙</td>"), std::string::npos);
  }
}

TEST_F(WebPagesTest, RoundDateTextsAndQualificationCaptions) {
  const struct {
    const char* date1;
    std::optional<std::string> date;
    int heats, by_place, by_time;
    const char* heading;
  } cases[] = {
      {"2024/05/03", "05/04", 2, 2, 2, "予選(2組2着+2) &lt;05/04&gt;"},
      {"2024/05/03", std::nullopt, 3, 0, 8, "予選(3組タイムレース)&lt;05/03&gt;"},
      {"2024/05/03", "", 2, 3, 0, "予選(2組3着)&lt;05/03&gt;"},
      {"", std::nullopt, 2, 0, 0, "予選(2組)</H2>"},
      {"", "06/01", 1, 1, 1, "予選 &lt;06/01&gt;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    Prop("期日1", c.date1);
    WebEvent e;
    e.heats = {c.heats, 0, 0};
    e.lanes = {1, 0, 0};
    e.dates = {c.date, std::nullopt, std::nullopt};
    e.by_place = {c.by_place, 0};
    e.by_time = {c.by_time, 0};
    const int32_t id = AddEvent(e);
    AddEntry(id, 0, {1, 1, 1, "甲", "", "", "", "", "", {}});
    EXPECT_NE(Page(Kind(Frm6120::kStartList, id)).find("</A> " + std::string(c.heading)),
              std::string::npos);
  }
}

TEST_F(WebPagesTest, EmptyCompetitionWritesTheFrameAlone) {
  Prop("競技会名", "空");
  const std::string frame =
      "<HTML lang=\"ja\">\r\n<HEAD>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=shift_jis\">\r\n<TITLE>空</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<A Name='TITLE'><H1>空"
      "</H1></A>\r\n";
  const struct {
    int kind;
    const char* middle;
  } cases[] = {
      {Frm6120::kResult, "[ ]<br><br>\r\n<br>\r\n"},
      {Frm6120::kStartList, "<H2>スタートリスト</H2>\r\n[ ]<br><br>\r\n<br>\r\n"},
      {Frm6120::kTimeTable, "<H2>タイムテーブル</H2>\r\n[ ]<br><br>\r\n</table>\r\n<br>\r\n"},
      {Frm6120::kTimeTableResult, "[ ]<br><br>\r\n</table>\r\n<br>\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    SelectedEvents = {0};
    Frm6120::Params p = Kind(c.kind);
    p.pmblnIndex = true;
    Frm6120::Writer w(db_, p);
    std::string bytes;
    ASSERT_TRUE(w.WritePage(bytes));
    EXPECT_EQ(cp932::Decode(bytes), frame + c.middle + "</BODY>\r\n</HTML>\r\n");
    if (c.kind != Frm6120::kResult && c.kind != Frm6120::kTimeTableResult) {
      EXPECT_EQ(w.Progress().ProgressValue(), 100);
    }
  }
}

TEST_F(WebPagesTest, ChosenEventsEndAtTheFirstZeroAndOneEventOverridesTheList) {
  BuildWebMeet(*this);
  SelectedEvents = {3, 1, 0, 2};
  const std::string chosen = Page(Kind(Frm6120::kStartList));
  EXPECT_LT(chosen.find("<A Name='3'>"), chosen.find("<A Name='1'>"));
  EXPECT_EQ(chosen.find("<A Name='2'>"), std::string::npos);
  SelectedEvents = {3, 1, 0};
  const std::string one = Page(Kind(Frm6120::kStartList, 4));
  EXPECT_NE(one.find("<A Name='4'>"), std::string::npos);
  EXPECT_EQ(Count(one, "<A Name='"), 2);  // TITLE and the event
}

TEST_F(WebPagesTest, ProgressStaysInRangeWithoutLanesOrTrialOrders) {
  WebEvent field;
  field.kind = 2;
  field.heats = {0, 0, 0};
  field.lanes = {0, 0, 0};
  field.recorded = "2";
  const int32_t f = AddEvent(field);
  WebField row;
  row.order = 1;
  row.name = "甲";
  row.mark = 500;
  AddField(f, row);
  db_.Execute("UPDATE [マスタ_フィールド] SET [試技順] = NULL");
  for (int kind : {Frm6120::kResult, Frm6120::kStartList, Frm6120::kTimeTableResult}) {
    Frm6120::Writer w(db_, Kind(kind, f));
    std::string bytes;
    ASSERT_TRUE(w.WritePage(bytes));
    EXPECT_GE(w.Progress().ProgressValue(), 0);
    EXPECT_LE(w.Progress().ProgressValue(), 100);
    EXPECT_NE(cp932::Decode(bytes).find("<td>甲</td>"), std::string::npos) << kind;
  }
}

TEST_F(WebPagesTest, BulletinByStatusOfTheRound) {
  const struct {
    std::optional<std::string> flags;  // nullopt with row=false: no status row
    bool row;
    const char* expected;
  } cases[] = {
      {std::nullopt, false, "<A Href='#TITLE'>↑先頭に戻る</A><br>\r\n"},
      {std::string(""), true, "<H2>H</H2>\r\n<A Href='#TITLE'>↑先頭に戻る</A><br>\r\n"},
      {std::nullopt, true, "<H2>H</H2>\r\n<A Href='#TITLE'>↑先頭に戻る</A><br>\r\n"},
      {std::string("1"), true,
       "<H2>H</H2>\r\n<font color='gray'><b>エントリー未確定</b></font><br>\r\n"
       "<A Href='#TITLE'>↑先頭に戻る</A><br>\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    db_.ExecScript("DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_写真判定状況];");
    WebEvent e;
    const int32_t id = AddEvent(e);
    if (c.row) AddStatus(id, 0, c.flags);
    std::string body = Body(Page(Kind(Frm6120::kTimeTableResult, id)));
    body = body.substr(body.find("<br>\r\n") + 6);  // after the time table
    const std::string heading =
        "<H2><A Name='" + std::to_string(id) + "-0'>一般男子 １００ｍ 予選</A></H2>";
    if (body.find(heading) != std::string::npos)
      body.replace(body.find(heading), heading.size(), "<H2>H</H2>");
    EXPECT_EQ(body, c.expected);
  }
}

TEST_F(WebPagesTest, TheRelayBulletinShowsTheTeamsAndTheirRunnersByLeg) {
  const WebMeet m = BuildWebMeet(*this);
  AddStatus(m.relay, 0, "2");
  const std::string page = Page(Kind(Frm6120::kTimeTableResult, m.relay));
  for (const char* row :
       {"<tr><td>1</td><td>40.12</td><td>Ａ高･東京</td><td>四走1</td><td>三走</td><td>二走2</td>"
        "<td>一走3</td></tr>\r\n",
        "<tr><td>2</td><td>41.05</td><td>Ｂクラブ</td><td>甲</td><td>丙</td><td>丁</td><td>戊</td>"
        "</tr>\r\n",
        "<tr><td>&nbsp;</td><td>棄権</td><td>Ｃ高</td><td>子</td><td>丑</td><td>寅</td>"
        "<td>&nbsp;</td></tr>\r\n"}) {
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }
}

TEST_F(WebPagesTest, TheBulletinStartListsGreyAbsentCompetitors) {
  const std::string table = std::string("<table border=1>\r\n") + web::kEntryCols + "\r\n";
  WebEvent track;
  track.heats = {2, 0, 0};
  const int32_t sprint = AddEvent(track);
  AddStatus(sprint, 0, "04");
  AddEntry(sprint, 0, {2, 1, 11, "山田　 太郎", "2", "Ａ高", "東京", "", "", {}});
  AddEntry(sprint, 0, {2, 2, 12, "休 み", "", "", "", "", "欠場", {}});
  WebEvent jump;
  jump.kind = 2;
  jump.name = "走幅跳";
  jump.heats = {0, 0, 0};
  jump.lanes = {0, 0, 0};
  jump.rounds = {"", "", "決勝"};
  jump.recorded = "0";
  const int32_t field = AddEvent(jump);
  AddField(field, {1, 31, "跳 一", "3", "Ｂ高", "", "", {}, {}, {}, {}, {}, {}, ""});
  AddField(field, {2, 32, "跳 二", "1", "Ｃ高", "大阪", "", {}, {}, {}, {}, {}, "欠場", ""});
  const struct {
    int32_t event;
    std::string list;
  } cases[] = {
      {sprint, "【2組】<font color='blue'><b>スタートリスト</b></font><br>\r\n" + table +
                   "<tr><td>1</td><td>11</td><td>山田 太郎</td><td>2</td><td>Ａ高･東京</td></tr>\r\n"
                   "<tr bgcolor='gray'><td>欠</td><td>12</td><td>休 み</td><td>&nbsp;</td>"
                   "<td>&nbsp;</td></tr>\r\n</table>\r\n"},
      {field, "<font color='blue'><b>スタートリスト</b></font><br>\r\n" + table +
                  "<tr><td>1</td><td>31</td><td>跳 一</td><td>3</td><td>Ｂ高</td></tr>\r\n"
                  "<tr bgcolor='gray'><td>欠</td><td>32</td><td>跳 二</td><td>1</td>"
                  "<td>Ｃ高･大阪</td></tr>\r\n</table>\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_NE(Page(Kind(Frm6120::kTimeTableResult, c.event)).find(c.list), std::string::npos);
  }
}

TEST_F(WebPagesTest, OnlyACompleteRoundGetsItsOverallRankingAndPrefectureList) {
  const WebMeet m = BuildWebMeet(*this);
  const struct {
    std::optional<std::string> flags;
    bool complete;
  } cases[] = {{std::string(""), false},  {std::nullopt, false},    {std::string("0"), false},
               {std::string("4"), false}, {std::string("2"), true}, {std::string("7"), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags ? "'" + *c.flags + "'" : std::string("Null"));
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ? WHERE [種目ID] = ? AND [ラウンド] = 2",
                c.flags, m.sprint);
    const std::string page = Page(Kind(Frm6120::kTimeTableResult, m.sprint));
    EXPECT_EQ(page.find("<H2>部門別</H2>") != std::string::npos, c.complete);
    EXPECT_EQ(page.find("【県大会出場】<br>") != std::string::npos, c.complete);
  }
}

TEST_F(WebPagesTest, TimeTableStatusCellByPhotoFinishText) {
  const struct {
    std::optional<std::string> flags;
    bool row;
    const char* cell;
  } cases[] = {
      {std::string("0000"), true, "<td bgcolor='silver'>未入力</td>"},
      {std::string("4444"), true, "<td bgcolor='silver'>未入力</td>"},
      {std::string(""), true, "<td bgcolor='silver'>未入力</td>"},
      {std::nullopt, true, "<td bgcolor='silver'>未入力</td>"},
      {std::string("2262"), true, "<td bgcolor='lightpink'>完了</td>"},
      {std::string("7363"), true, "<td bgcolor='lightpink'>完了</td>"},
      {std::string("2110"), true, "<td bgcolor='lightyellow'>競技中</td>"},
      {std::string("5"), true, "<td bgcolor='lightyellow'>競技中</td>"},
      {std::nullopt, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    db_.ExecScript("DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_写真判定状況];");
    WebEvent e;
    e.starts = {"10:00", std::nullopt, std::nullopt};
    const int32_t id = AddEvent(e);
    if (c.row) AddStatus(id, 0, c.flags);
    const std::string page = Page(Kind(Frm6120::kTimeTableResult, id));
    // A round without a status row writes no section: the time table does not link it.
    EXPECT_NE(page.find(std::string("一般男子 １００ｍ予選") + (c.row ? "</A>" : "") + "</td>" +
                        c.cell + "</tr>"),
              std::string::npos)
        << page;
  }
}

// The link targets ("#x") of a page, and its anchors.
std::vector<std::string> Between(const std::string& page, const std::string& open) {
  std::vector<std::string> out;
  for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
    const size_t from = at + open.size();
    out.push_back(page.substr(from, page.find('\'', from) - from));
  }
  return out;
}

// Each event's results stand under its own title whatever round of it comes first, and every link
// of the page, the index's and the time table's, leads to something the page holds: an event not
// begun is not in the index, and a round that holds nothing is not linked.
TEST_F(WebPagesTest, EveryResultStandsUnderItsEventsTitleAndEveryLinkHasItsTarget) {
  const PartRunMeet m = BuildPartRunMeet(*this);
  const std::string id400 = std::to_string(m.m400);
  Frm6120::Params results = Kind(Frm6120::kResult);
  results.pmblnIndex = true;
  const std::string page = Page(results);
  const std::string index = "[2024/05/03 ]<br><br>\r\n<A Href='#" + std::to_string(m.decathlon) +
                            "'>一般男子 十種競技</A><br>\r\n<A Href='#" + id400 +
                            "'>一般女子 ４００ｍ</A><br>\r\n<br>\r\n";
  EXPECT_NE(page.find(index), std::string::npos) << page;
  EXPECT_NE(page.find("<H2><A Name='" + id400 + "'>一般女子 ４００ｍ</A> 決勝 &lt;05/04&gt;</H2>"
                      "\r\n<table border=1>"),
            std::string::npos)
      << page;
  EXPECT_EQ(Count(page, "<H2>"), 2);

  for (const int kind : {Frm6120::kResult, Frm6120::kStartList, Frm6120::kTimeTableStartList,
                         Frm6120::kTimeTableResult}) {
    SCOPED_TRACE(kind);
    SelectedEvents = {0};
    Frm6120::Params p = Kind(kind);
    p.pmblnIndex = true;
    const std::string text = Page(p);
    const std::vector<std::string> names = Between(text, "<A Name='");
    for (const std::string& target : Between(text, "<A Href='#")) {
      EXPECT_NE(std::find(names.begin(), names.end(), target), names.end()) << target << text;
    }
  }

  // A prefecture-meet list left from results since deleted stands under the title of its event.
  AddEntry(m.m5000, 9, {1, 1, 501, "県 一", "", "Ｆ高", "", "", "", 1});
  SelectedEvents = {0};
  const std::string listed = Page(results);
  const std::string id5000 = std::to_string(m.m5000);
  EXPECT_NE(listed.find("<A Href='#" + id5000 + "'>一般男子 ５０００ｍ</A><br>"), std::string::npos);
  EXPECT_NE(listed.find("<H2><A Name='" + id5000 + "'>一般男子 ５０００ｍ</A></H2>\r\n"
                        "【県大会出場】<br>"),
            std::string::npos)
      << listed;
}

}  // namespace
}  // namespace ryvale::test
