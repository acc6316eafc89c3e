// A setting that changes what the digits of stored times mean: an event's time form and a round's
// timing through the event dialog, and a meet-record master's timing unit through its settings.
// Each change either writes the times in the new form (rounding them up where the new one is
// coarser, after a question that counts them) or deletes them after that question; never are the
// old digits shown or written as other times. Judged by the result grid, the results CSV written
// afterwards and that file read back into the meet, and by the meet-record view.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/result_values.h"
#include "core/selection_helpers.h"
#include "exchange/csv_import.h"
#include "exchange/import_fixture.h"
#include "exchange/mark5_fixture.h"
#include "exchange/mark5_import.h"
#include "output/results_csv.h"
#include "setup/event_dialog_model.h"
#include "setup/meet_record_master.h"
#include "views/meet_record_view.h"
#include "views/row_commands.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace rc = views::result_col;
namespace gc = views::gamerec_col;
using setup::EventClass;

// The fields of each line of the results CSV.
std::vector<std::vector<std::string>> CsvLines(const std::filesystem::path& file) {
  std::vector<std::vector<std::string>> lines;
  const std::string text = cp932::Decode(ReadBytes(file));
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    std::vector<std::string>& f = lines.emplace_back();
    const std::string line = text.substr(from, at - from);
    from = at + 2;
    size_t a = 0;
    for (size_t c = line.find(','); c != std::string::npos; c = line.find(',', a)) {
      f.push_back(line.substr(a, c - a));
      a = c + 1;
    }
    f.push_back(line.substr(a));
  }
  return lines;
}

// The mark field (14th) of each result line of the results CSV, by bib.
std::map<std::string, std::string> CsvMarks(const std::filesystem::path& file) {
  std::map<std::string, std::string> marks;
  for (const std::vector<std::string>& f : CsvLines(file)) {
    if (f.size() >= 14 && !f[6].empty()) marks[f[6]] = f[13];
  }
  return marks;
}

// The place, mark and remark fields (5th, 14th, 18th) of each result line, by bib.
std::map<std::string, std::string> CsvResults(const std::filesystem::path& file) {
  std::map<std::string, std::string> results;
  for (const std::vector<std::string>& f : CsvLines(file)) {
    if (f.size() >= 18 && !f[6].empty()) results[f[6]] = f[4] + "|" + f[13] + "|" + f[17];
  }
  return results;
}

class TimeFormChangeTest : public ViewsTest {
 protected:
  // 男子 10000m, a final of one heat of three lanes: bibs 101 to 103 in lanes 1 to 3, the first
  // two with the times given (as stored) and their finer times.
  void MakeRound(int display, int unit, std::optional<int64_t> t1, std::optional<int64_t> d1,
                 std::optional<int64_t> t2) {
    schema::DeleteEvent(db_, kEvent);
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [使用マスタID], [組数2], [レーン数2], [ラウンド呼称2], [計測単位2])"
        " VALUES (?, 1, '男子', '10000m', 0, ?, 0, ?, 1, 3, '決勝', ?)",
        kEvent, display, kMaster, unit);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", kEvent);
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 2, 0, 1, 3));
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = 100 + [レーン],"
        " [競技者名] = '選手' || (100 + [レーン]) WHERE [種目ID] = ?",
        kEvent);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順]"
        " WHERE [種目ID] = ? AND [画面表示順] <= 2",
        kEvent);
    Result(1, t1, d1);
    Result(2, t2, std::nullopt);
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '3' WHERE [種目ID] = ?", kEvent);
  }
  void Result(int pos, std::optional<int64_t> time, std::optional<int64_t> detail) {
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [記録] = ?, [記録詳細] = ? WHERE [種目ID] = ?"
        " AND [画面表示順] = ?",
        time, detail, kEvent, pos);
  }
  void ShowTrack() {
    node_ = "C4" + Id6(kEvent);
    editor_->view.CurrentNodeKey = node_;
    window_.selected.clear();
    views_->track().Redraw_TrackRec(node_, false);
  }
  std::filesystem::path WriteCsv(const std::string& name) {
    const std::filesystem::path file = dir_.path() / name;
    SelectedEvents = {0};
    EXPECT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file, 0, -1, {}));
    return file;
  }
  // A meet record of 男子 10000m in master kRecMaster (made with the default words when missing).
  static constexpr int kRecMaster = 12;
  int64_t AddRecord(int64_t mark, bool hand = false) {
    db_.Execute(
        "INSERT OR IGNORE INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順],"
        " [新記録備考表示], [タイ記録備考表示], [計測単位]) VALUES (?, '大会記録', 1, '大会新',"
        " '大会タイ', ?)",
        kRecMaster, hand ? 1 : 0);
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録]) VALUES (?,"
        " '男子', '10000m', ?)",
        kRecMaster, mark);
    return db_.LastInsertId();
  }
  void Remark(int pos, const char* remark) {
    db_.Execute("UPDATE [マスタ_トラック記録] SET [備考] = ? WHERE [種目ID] = ? AND [画面表示順] = ?",
                *remark ? DbValue(std::string(remark)) : DbValue(kNull), kEvent, pos);
  }
  // Place, time and remark of the rows holding an athlete, in screen order.
  std::vector<std::string> Judged() {
    std::vector<std::string> rows;
    Statement st = other_.Prepare(
        "SELECT IFNULL([着順], ''), IFNULL([記録], ''), IFNULL([備考], '')"
        " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [レーン] IS NOT NULL"
        " ORDER BY [組], [画面表示順]");
    st.BindAll(kEvent);
    while (st.Step()) rows.push_back(st.Text(0) + "|" + st.Text(1) + "|" + st.Text(2));
    return rows;
  }
  // What the results of the event hold, row by row.
  std::vector<std::string> Stored() {
    std::vector<std::string> rows;
    Statement st = other_.Prepare(
        "SELECT [組], [画面表示順], [着順], [レーン], [記録], [記録詳細], [失格棄権]"
        " FROM [マスタ_トラック記録] WHERE [種目ID] = ? ORDER BY [組], [画面表示順]");
    st.BindAll(kEvent);
    while (st.Step()) {
      std::string row;
      for (int i = 0; i < st.ColumnCount(); ++i) row += "|" + st.Text(i);
      rows.push_back(row);
    }
    return rows;
  }
};

// Every change of the event dialog that alters what the digits of the times mean: what the
// operator is asked, then what the grid shows and the results CSV writes, which read back into the
// meet change nothing. A change answered no changes nothing at all.
TEST_F(TimeFormChangeTest, TheEventDialogConvertsTheTimesOrDeletesThemAfterItsQuestion) {
  const struct Case {
    const char* what;
    int display, unit;  // before
    std::optional<int64_t> t1, d1, t2;
    EventClass to_class;
    int to_format, to_unit;
    const char* question;  // "" when nothing is asked
    bool yes;
    const char *rec1, *rec2_1, *rec2;  // the grid afterwards: row 1's time and finer time, row 2
    const char *csv1, *csv2;           // the results CSV's marks of 101 and 102
    const char* status;                // the round's received and recorded marks
  } cases[] = {
      {"minutes form to road: whole seconds, rounded up", 1, 0, 1023005, 10230048, 295999,
       EventClass::Road, setup::kFormatSeconds, 0,
       "タイム表示または計測単位の変更により、入力済みのタイム2件が新しい単位に切り上げられます"
       "（例: 1:02:30.05 → 1:02:31）。\rよろしいですか？",
       true, "1:02:31", "1:02:30.1", "0:30:00", "1時間02分31秒", "30分00秒", "3"},
      {"road to minutes form: the seconds cannot be made hundredths", 3, 0, 21023, 210234, 5959,
       EventClass::TrackIndividual, setup::kFormatMinutes, 0,
       "タイム表示または計測単位の変更により、入力済みのタイム2件が削除されます"
       "（より細かい単位のタイムには直せません）。\rよろしいですか？",
       true, "", "", "", "", "", "0"},
      {"seconds form to minutes form: the same times, nothing asked", 0, 0, 6512, 65118, 14012,
       EventClass::TrackIndividual, setup::kFormatMinutes, 0, "", true, "1:05.12", "1:05.118",
       "1:40.12", "1分05秒12", "1分40秒12", "3"},
      {"minutes form to seconds form", 1, 0, 10512, 105118, 14012, EventClass::TrackIndividual,
       setup::kFormatSeconds, 0, "", true, "65.12", "65.118", "100.12", "65秒12", "100秒12", "3"},
      {"electronic to hand timing: tenths, rounded up", 0, 0, 1034, 10338, 1100,
       EventClass::TrackIndividual, setup::kFormatSeconds, 1,
       "タイム表示または計測単位の変更により、入力済みのタイム2件が新しい単位に切り上げられます"
       "（例: 10.34 → 10.4）。\rよろしいですか？",
       true, "10.4", "10.34", "11.0", "10秒4", "11秒0", "3"},
      {"hand to electronic timing: tenths cannot be made hundredths", 0, 1, 103, 1032, 110,
       EventClass::TrackIndividual, setup::kFormatSeconds, 0,
       "タイム表示または計測単位の変更により、入力済みのタイム2件が削除されます"
       "（より細かい単位のタイムには直せません）。\rよろしいですか？",
       true, "", "", "", "", "", "0"},
      {"electronic to hand timing answered no", 0, 0, 1034, 10338, 1100,
       EventClass::TrackIndividual, setup::kFormatSeconds, 1,
       "タイム表示または計測単位の変更により、入力済みのタイム2件が新しい単位に切り上げられます"
       "（例: 10.34 → 10.4）。\rよろしいですか？",
       false, "10.34", "10.338", "11.00", "10秒34", "11秒00", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeRound(c.display, c.unit, c.t1, c.d1, c.t2);
    setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
    ASSERT_TRUE(m.Form_Load());
    m.optTorF_Click(c.to_class);
    m.optFormat_Click(c.to_format);
    m.form().chkHand[2] = c.to_unit == 1;
    prompter_.message_answers = {c.yes ? MsgAnswer::kYes : MsgAnswer::kNo};
    m.cmdOK_Click();
    if (*c.question) {
      ASSERT_EQ(prompter_.messages.size(), 1u);
      EXPECT_EQ(prompter_.messages[0].text, c.question);
    } else {
      EXPECT_TRUE(prompter_.messages.empty());
    }
    prompter_.messages.clear();
    prompter_.message_answers.clear();

    ShowTrack();
    EXPECT_EQ(T(5, rc::kRec), c.rec1);
    EXPECT_EQ(T(5, rc::kRec2), c.rec2_1);
    EXPECT_EQ(T(6, rc::kRec), c.rec2);
    EXPECT_EQ(T(5, rc::kNumber), "101") << "the athletes stay in their rows";
    EXPECT_EQ(other_.QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ?"
                               " AND [ラウンド] = 2",
                               kEvent),
              c.status);

    const std::filesystem::path csv = WriteCsv("results.csv");
    const std::map<std::string, std::string> marks = CsvMarks(csv);
    EXPECT_EQ(marks.count("101") ? marks.at("101") : "(no line)", c.csv1);
    EXPECT_EQ(marks.count("102") ? marks.at("102") : "(no line)", c.csv2);
    // The file read back into the meet reads every time as the time it wrote.
    const std::vector<std::string> before = Stored();
    {
      exchange::CsvImport imp(db_);
      ASSERT_TRUE(imp.Data_ImportFile(csv));
      EXPECT_EQ(imp.ImportErrorText(), "");
    }
    EXPECT_EQ(Stored(), before);
    prompter_.messages.clear();
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// The question counts what it deletes or rounds together with what the new heat counts delete.
TEST_F(TimeFormChangeTest, OneQuestionCountsTheRowsOfEveryChange) {
  MakeRound(0, 0, 1034, std::nullopt, 1100);
  setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
  ASSERT_TRUE(m.Form_Load());
  m.form().chkHand[2] = true;
  m.form().txtLanes[2] = "1";
  prompter_.message_answers = {MsgAnswer::kYes};
  EXPECT_TRUE(m.cmdOK_Click().close);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "組数、レーン数または種類の変更により、入力済みのエントリーや記録が削除されます。\r"
            "削除される競技者（2人）:\r　決勝 1組 2レーン 102 選手102\r"
            "　決勝 1組 3レーン 103 選手103\r"
            "タイム表示または計測単位の変更により、入力済みのタイム1件が新しい単位に切り上げられ"
            "ます（例: 10.34 → 10.4）。\rよろしいですか？");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"|1|1|1|1|104||"}));
}

// A time another user types into the round while the question is open is asked about too: the
// save refuses to round or delete what the operator was not asked about.
TEST_F(TimeFormChangeTest, ATimeTypedWhileTheQuestionIsOpenIsAskedAbout) {
  MakeRound(0, 0, 1034, std::nullopt, std::nullopt);
  setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
  ASSERT_TRUE(m.Form_Load());
  m.form().chkHand[2] = true;
  prompter_.on_message = [&](const ScriptedPrompter::Shown&) {
    if (prompter_.messages.size() == 1) {
      other_.Execute(
          "UPDATE [マスタ_トラック記録] SET [記録] = 1107 WHERE [種目ID] = ? AND [画面表示順] = 2",
          kEvent);
    }
  };
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
  EXPECT_TRUE(m.cmdOK_Click().close);
  ASSERT_EQ(prompter_.messages.size(), 2u);
  EXPECT_EQ(prompter_.messages[1].text,
            "前回の確認の後に、削除または切り上げられる記録へさらに入力されました。\r"
            "タイム表示または計測単位の変更により、入力済みのタイム2件が新しい単位に切り上げられ"
            "ます（例: 10.34 → 10.4）。\rよろしいですか？");
  ShowTrack();
  EXPECT_EQ(T(5, rc::kRec), "10.4");
  EXPECT_EQ(T(6, rc::kRec), "11.1");
}

// A field event made a combined-points event (or back) keeps its entrants; their marks are no
// points and go after the question.
TEST_F(TimeFormChangeTest, MarksAreNoPoints) {
  for (const auto& [from, to] : {std::pair{EventClass::Field, EventClass::CombinedPoints},
                                 std::pair{EventClass::CombinedPoints, EventClass::Field}}) {
    SCOPED_TRACE(static_cast<int>(to));
    schema::DeleteEvent(db_, kEvent);
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [使用マスタID], [組数2], [レーン数2], [ラウンド呼称2], [記録済状況]) VALUES (?, 1,"
        " '男子', '走幅跳', 2, ?, ?, 0, 2, '決勝', '6')",
        kEvent, from == EventClass::Field ? 0 : 2, kMaster);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", kEvent);
    ASSERT_TRUE(Mod0120::Entry_Add1(db_, kEvent, 2, 2));
    db_.Execute(
        "UPDATE [マスタ_フィールド] SET [ナンバー] = 200 + [試技順], [競技者名] = '選手',"
        " [マスタ外] = 1, [記録] = 700 + [試技順], [順位] = 3 - [試技順], [推定順位] = 3 - [試技順]"
        " WHERE [種目ID] = ?",
        kEvent);
    setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
    ASSERT_TRUE(m.Form_Load());
    m.optTorF_Click(to);
    prompter_.message_answers = {MsgAnswer::kYes};
    EXPECT_TRUE(m.cmdOK_Click().close);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text,
              "フィールドと混成得点の切り替えにより、入力済みの記録2件が削除されます。\r"
              "よろしいですか？");
    prompter_.messages.clear();
    EXPECT_EQ(other_.QueryText(
                  "SELECT GROUP_CONCAT(IFNULL([ナンバー], '-') || ':' || IFNULL([記録], '-') ||"
                  " ':' || IFNULL([順位], '-'), ' ') FROM [マスタ_フィールド] WHERE [種目ID] = ?",
                  kEvent),
              "201:-:- 202:-:-");
    EXPECT_EQ(other_.QueryText("SELECT [記録済状況] FROM [マスタ_実施競技] WHERE [ID] = ?", kEvent),
              "4")
        << "the entries stay done; nothing is recorded";
  }
}

// The meet-record master's timing unit: what the operator is asked, then what the view shows.
// A timed record is rounded up to tenths, or deleted on the way back after the question; the
// long jump's mark and the half marathon's time mean the same whatever the unit.
TEST_F(TimeFormChangeTest, TheMeetRecordMastersUnitConvertsItsTimesOrDeletesThem) {
  constexpr int kRecMaster = 12;
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [種目名], [種目種類], [タイム表示]) VALUES"
      " (1, '100m', 0, 0), (2, '1500m', 0, 1), (3, '走幅跳', 2, 0), (4, 'ハーフマラソン', 0, 3)");
  db_.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [計測単位]) VALUES (?,"
      " '大会記録', 1, 0)",
      kRecMaster);
  auto add = [&](const char* event, int64_t mark) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録]) VALUES (?,"
        " '男子', ?, ?)",
        kRecMaster, event, mark);
  };
  add("100m", 1034);
  add("1500m", 35999);
  add("走幅跳", 785);
  add("ハーフマラソン", 10231);
  add("200m", 2104);  // a name the meet does not run, offered as a track event
  const struct {
    bool hand;
    const char* question;
    std::vector<std::string> shown;  // the record column of the five rows
  } cases[] = {
      {true,
       "計測単位の変更により、入力済みの大会記録3件が1/10秒単位に切り上げられます"
       "（例: 10.34 → 10.4）。\rよろしいですか？",
       {"10.4", "4:00.0", "7.85", "1:02:31", "211"}},
      {false,
       "計測単位の変更により、入力済みの大会記録3件が削除されます"
       "（1/10秒単位の記録は1/100秒単位に直せません）。\rよろしいですか？",
       {"", "", "7.85", "1:02:31", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hand);
    setup::MeetRecordMasterForm f(db_, nullptr, kRecMaster);
    f.Form_Load();
    f.chkHand = c.hand;
    prompter_.message_answers = {MsgAnswer::kYes};
    EXPECT_TRUE(f.Apply());
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, c.question);
    prompter_.messages.clear();
    node_ = "C7" + Id6(kRecMaster);
    editor_->view.CurrentNodeKey = node_;
    views_->meet_records().Redraw_GameRec(node_, false);
    std::vector<std::string> shown;
    for (int r = 5; r < 10; ++r) shown.push_back(T(r, gc::kRecord));
    EXPECT_EQ(shown, c.shown);
  }
  // A record another user types while the question is open is asked about before it is rounded.
  db_.Execute("UPDATE [マスタ_大会記録本体] SET [記録] = 1034 WHERE [種目名] = '100m'");
  {
    setup::MeetRecordMasterForm f(db_, nullptr, kRecMaster);
    f.Form_Load();
    f.chkHand = true;
    prompter_.on_message = [&](const ScriptedPrompter::Shown&) {
      if (prompter_.messages.size() == 1) {
        other_.Execute("UPDATE [マスタ_大会記録本体] SET [記録] = 2045 WHERE [種目名] = '200m'");
      }
    };
    prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
    EXPECT_TRUE(f.Apply());
    prompter_.on_message = nullptr;
    ASSERT_EQ(prompter_.messages.size(), 2u);
    EXPECT_EQ(prompter_.messages[1].text,
              "前回の確認の後に、変更される大会記録がさらに入力されました。\r"
              "計測単位の変更により、入力済みの大会記録2件が1/10秒単位に切り上げられます"
              "（例: 10.34 → 10.4）。\rよろしいですか？");
    prompter_.messages.clear();
    EXPECT_EQ(other_.QueryInt("SELECT [記録] FROM [マスタ_大会記録本体] WHERE [種目名] = '200m'"),
              205);
    // And back to hundredths for what follows.
    setup::MeetRecordMasterForm back(db_, nullptr, kRecMaster);
    back.Form_Load();
    back.chkHand = false;
    prompter_.message_answers = {MsgAnswer::kYes};
    EXPECT_TRUE(back.Apply());
    prompter_.messages.clear();
  }
  // Answered no: the unit and the records stay.
  setup::MeetRecordMasterForm f(db_, nullptr, kRecMaster);
  f.Form_Load();
  f.chkHand = true;
  db_.Execute("UPDATE [マスタ_大会記録本体] SET [記録] = 1034 WHERE [種目名] = '100m'");
  prompter_.message_answers = {MsgAnswer::kNo};
  EXPECT_FALSE(f.Apply());
  EXPECT_EQ(
      other_.QueryInt("SELECT [計測単位] FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?", kRecMaster),
      0);
  EXPECT_EQ(other_.QueryInt("SELECT [記録] FROM [マスタ_大会記録本体] WHERE [種目名] = '100m'"),
            1034);
}

// A remark says 大会新 or 大会タイ exactly when the time beats or equals the record as both now
// stand. A change of timing or of time form judges every remark of the event again from its
// times as converted (a deleted time taking its place and remark with it) and writes the
// event's records in its new form, so that what the master shows and a time typed afterwards
// mean what they say. Judged by the stored rows, the record and the results CSV written
// afterwards; what the operator wrote beside the remark words stays.
TEST_F(TimeFormChangeTest, TheRemarksAreJudgedAgainFromTheTimesAsTheyNowStand) {
  const struct Case {
    const char* what;
    int display, unit;  // before
    int64_t t1;
    const char* remark1;
    int64_t t2;
    const char* remark2;
    int64_t record;
    EventClass to_class;
    int to_format, to_unit;
    const char* typed;                // a time typed into row 2 afterwards; "" none
    std::vector<std::string> judged;  // place|time|remark of rows 1 and 2 afterwards
    const char* record_after;         // the record as stored afterwards
    const char *csv1, *csv2;          // place|mark|remark of 101 and 102 in the results CSV
    const char* asked;                // a line the question holds about the records; "" none
  } cases[] = {
      {"electronic to hand: 10.34 and a tie of 10.38 are 10.4, no record of 10.38", 0, 0, 1034,
       "PB 大会新", 1038, "大会タイ", 1038, EventClass::TrackIndividual, setup::kFormatSeconds, 1,
       "", {"1|104|PB", "2|104|"}, "1038", "1|10秒4|PB", "2|10秒4|", ""},
      {"hand to electronic: a deleted time takes its place and remark with it; one typed again "
       "takes the place it gives",
       0, 1, 103, "大会新", 105, "", 1038, EventClass::TrackIndividual, setup::kFormatSeconds, 0,
       "10.52", {"||", "1|1052|"}, "1038", "||", "1|10秒52|", ""},
      {"minutes to road: the record 29:00.00 is 29:00, and 1:35:00 typed breaks none", 1, 0,
       285950, "大会新", 300000, "", 290000, EventClass::Road, setup::kFormatSeconds, 0,
       "1:35:00", {"1|2900|大会タイ", "2|13500|"}, "2900", "1|29分00秒|大会タイ",
       "2|1時間35分00秒|", "この種目の大会記録1件が新しい単位に切り上げられます"},
      {"seconds to minutes: 1:01.20 typed beats a record of 61.50", 0, 0, 6200, "", 6300, "",
       6150, EventClass::TrackIndividual, setup::kFormatMinutes, 0, "1:01.20",
       {"1|10200|", "2|10120|大会新"}, "10150", "1|1分02秒00|", "2|1分01秒20|大会新", ""},
      {"minutes to seconds: 62.00 typed breaks no record of 1:01.50", 1, 0, 10120, "大会新",
       10300, "", 10150, EventClass::TrackIndividual, setup::kFormatSeconds, 0, "62.00",
       {"1|6120|大会新", "2|6200|"}, "6150", "1|61秒20|大会新", "2|62秒00|", ""},
      {"road to minutes: the whole seconds can be neither times nor records", 3, 0, 2900,
       "大会タイ", 3000, "", 2900, EventClass::TrackIndividual, setup::kFormatMinutes, 0, "",
       {"||", "||"}, "", "||", "||", "この種目の大会記録1件が削除されます"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_.Execute("DELETE FROM [マスタ_大会記録本体]");
    MakeRound(c.display, c.unit, c.t1, std::nullopt, c.t2);
    Remark(1, c.remark1);
    Remark(2, c.remark2);
    const int64_t record = AddRecord(c.record);
    setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
    ASSERT_TRUE(m.Form_Load());
    m.optTorF_Click(c.to_class);
    m.optFormat_Click(c.to_format);
    m.form().chkHand[2] = c.to_unit == 1;
    prompter_.message_answers = {MsgAnswer::kYes};
    EXPECT_TRUE(m.cmdOK_Click().close);
    if (*c.asked) {
      ASSERT_EQ(prompter_.messages.size(), 1u);
      EXPECT_NE(prompter_.messages[0].text.find(c.asked), std::string::npos)
          << prompter_.messages[0].text;
    }
    prompter_.messages.clear();
    prompter_.message_answers.clear();
    if (*c.typed) {
      ShowTrack();
      ASSERT_TRUE(Type(6, rc::kRec, c.typed));
    }
    EXPECT_EQ(Judged(), c.judged);
    EXPECT_EQ(ViewsTest::Stored("マスタ_大会記録本体", "記録", record), *c.record_after ? c.record_after : "(null)");
    const std::map<std::string, std::string> csv = CsvResults(WriteCsv("results.csv"));
    EXPECT_EQ(csv.count("101") ? csv.at("101") : "(no line)", c.csv1);
    EXPECT_EQ(csv.count("102") ? csv.at("102") : "(no line)", c.csv2);
    EXPECT_TRUE(prompter_.messages.empty());
    prompter_.messages.clear();
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A MARK5 export read again that gives an event the minutes form writes the times it holds in
// rounds the file does not fill in that form, as the event dialog does: a time typed afterwards
// ranks among them and the heat prints one form.
TEST_F(TimeFormChangeTest, AMark5FileThatGivesAnotherFormWritesTheStoredTimesInIt) {
  schema::DeleteEvent(db_, kEvent);
  AddTrackEvent(0, "400mH", 1, 8, 0, kEvent);
  db_.Execute(
      "UPDATE [マスタ_実施競技] SET [組数2] = 1, [レーン数2] = 8, [ラウンド呼称2] = '決勝'"
      " WHERE [ID] = ?",
      kEvent);
  ASSERT_TRUE(Mod0120::Entry_Add0(db_, kEvent, 2, 0, 1, 8));
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = 100 + [レーン],"
      " [競技者名] = '選手' || (100 + [レーン]) WHERE [種目ID] = ? AND [ラウンド] = 0"
      " AND [レーン] BETWEEN 3 AND 5",
      kEvent);
  // 61.20 and 61.50 in lanes 3 and 4 of the 予選, in xx秒xx; lane 5 runs without a time yet.
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順] + 2, [着順] = [画面表示順],"
      " [記録] = IIF([画面表示順] = 1, 6120, 6150) WHERE [種目ID] = ? AND [ラウンド] = 0"
      " AND [画面表示順] <= 2",
      kEvent);
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [レーン] = 5 WHERE [種目ID] = ? AND [ラウンド] = 0"
      " AND [画面表示順] = 3",
      kEvent);
  test::Mark5Export files = test::SampleExport();
  files["クラス.txt"] = {"クラスコード,クラス名", "1,男子"};
  files["種目.txt"] = {"種目コード,種目名,種目種類,記録最大", "034,400mH,2,9:59.99"};
  files["スケジュール.txt"] = {files["スケジュール.txt"][0],
                               "2009/05/03,1,034,1,予選,1,8,,,10:00,09:40",
                               "2009/05/04,1,034,4,決勝,1,8,,,14:00,13:40"};
  files["記録.txt"] = {files["記録.txt"][0], "1,034,4,1,4,A1,,,,1:00.90,1,10090,,,"};
  files["幅投詳細.txt"].resize(1);
  files["リレー詳細.txt"].resize(1);
  ASSERT_TRUE(exchange::Mark5Import(db_).Data_Import(SourceOf(files)));
  EXPECT_EQ(db_.QueryInt("SELECT [タイム表示] FROM [マスタ_実施競技] WHERE [ID] = ?", kEvent),
            ryvale::time_display::kMinutes);

  ShowTrack();
  ASSERT_TRUE(Type(7, rc::kRec, "1:01.30"));
  const std::map<std::string, std::string> csv = CsvMarks(WriteCsv("results.csv"));
  // The round's overall ranks, as the results CSV ranked it, by lane.
  std::vector<std::string> heat;
  Statement st = other_.Prepare(
      "SELECT IFNULL([総合順位], ''), IFNULL([記録], '') FROM [マスタ_トラック記録] WHERE"
      " [種目ID] = ? AND [ラウンド] = 0 AND [レーン] IS NOT NULL ORDER BY [レーン]");
  st.BindAll(kEvent);
  while (st.Step()) heat.push_back(st.Text(0) + "|" + st.Text(1));
  EXPECT_EQ(heat, (std::vector<std::string>{"1|10120", "3|10150", "2|10130"}));
  EXPECT_EQ(
      csv,
      (std::map<std::string, std::string>{
          {"101", "1分00秒90"}, {"103", "1分01秒20"}, {"104", "1分01秒50"}, {"105", "1分01秒30"}}));
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A record typed, changed or deleted in the meet-record master, or the master's words changed,
// judges again the remarks of the rounds its event name runs in; the remark words of a record
// that went go with it, what the operator wrote stays.
TEST_F(TimeFormChangeTest, TheMeetRecordMasterJudgesTheRemarksOfItsEventsAgain) {
  MakeRound(0, 0, 1034, std::nullopt, 1050);
  Remark(1, "PB");
  const int64_t record = AddRecord(1100);
  db_.Execute("DELETE FROM [マスタ_大会記録本体] WHERE [ID] = ?", record);
  node_ = "C7" + Id6(kRecMaster);
  editor_->view.CurrentNodeKey = node_;
  views_->meet_records().Redraw_GameRec(node_, false);
  const int row = 5;  // the blank row of the empty master
  const struct {
    const char* what;
    int col;
    const char* typed;
    std::vector<std::string> judged;
  } steps[] = {
      {"the event named", gc::kEvent, "10000m", {"1|1034|PB", "2|1050|"}},
      {"its division", gc::kDivision, "男子", {"1|1034|PB", "2|1050|"}},
      {"a record of 10.50 typed", gc::kRecord, "10.50", {"1|1034|PB 大会新", "2|1050|大会タイ"}},
      {"changed to 10.40", gc::kRecord, "10.40", {"1|1034|PB 大会新", "2|1050|"}},
      {"its value cleared", gc::kRecord, "", {"1|1034|PB", "2|1050|"}},
      {"typed again as 10.34", gc::kRecord, "10.34", {"1|1034|PB 大会タイ", "2|1050|"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(Type(row, step.col, step.typed));
    EXPECT_EQ(Judged(), step.judged);
  }
  // The master's words changed: the old ones go, the new ones come.
  {
    setup::MeetRecordMasterForm f(db_, nullptr, kRecMaster);
    f.Form_Load();
    f.txtBikoTie = "GRタイ";
    EXPECT_TRUE(f.Apply());
    EXPECT_EQ(Judged(), (std::vector<std::string>{"1|1034|PB GRタイ", "2|1050|"}));
  }
  // The record row deleted.
  views_->meet_records().Redraw_GameRec(node_, false);
  G().Select(row, gc::kEvent, row, gc::kEvent);
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_TRUE(views::mnuEditDelRow_Click(views_->context()));
  EXPECT_EQ(Judged(), (std::vector<std::string>{"1|1034|PB", "2|1050|"}));
  const std::map<std::string, std::string> csv = CsvResults(WriteCsv("results.csv"));
  EXPECT_EQ(csv.at("101"), "1|10秒34|PB");
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

}  // namespace
}  // namespace ryvale::test
