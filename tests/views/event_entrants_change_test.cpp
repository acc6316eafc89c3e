// Settings of the event dialog that take athletes away or make them other people: fewer lanes or
// heats delete the athletes of the lanes and heats cut, whatever places their results show, and
// the question names them; another competitor master is asked first, counting the entrants whose
// names it would change. Judged by the stored rows, the results CSV written afterwards and the
// question's text.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/selection_helpers.h"
#include "exchange/import_fixture.h"
#include "output/results_csv.h"
#include "setup/event_dialog_model.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

class EventEntrantsChangeTest : public ViewsTest {
 protected:
  // The results CSV of every event: for each result line its athlete (bib, or a relay's team)
  // and "place mark".
  std::map<std::string, std::string> CsvResults() {
    const std::filesystem::path file = dir_.path() / "results.csv";
    SelectedEvents = {0};
    EXPECT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file, 0, -1, {}));
    std::map<std::string, std::string> out;
    const std::string text = cp932::Decode(ReadBytes(file));
    size_t from = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
      const std::string line = text.substr(from, at - from);
      from = at + 2;
      std::vector<std::string> f;
      size_t a = 0;
      for (size_t c = line.find(','); c != std::string::npos; c = line.find(',', a)) {
        f.push_back(line.substr(a, c - a));
        a = c + 1;
      }
      f.push_back(line.substr(a));
      if (f.size() < 14 || f[13].empty()) continue;
      const std::string who = !f[6].empty() ? f[6] + " " + f[7] : f[10];
      out[who.empty() ? "(nobody)" : who] = f[4] + " " + f[13];
    }
    return out;
  }
  // The result rows of round 0: "heat:screen order:place:lane:time".
  std::vector<std::string> ResultRows() {
    std::vector<std::string> rows;
    Statement st = other_.Prepare(
        "SELECT [組], [画面表示順], [着順], [レーン], [記録] FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = ? AND [ラウンド] = 0 ORDER BY [組], [画面表示順]");
    st.BindAll(kEvent);
    while (st.Step()) {
      std::string row;
      for (int i = 0; i < st.ColumnCount(); ++i) row += (i ? ":" : "") + st.Text(i);
      rows.push_back(row);
    }
    return rows;
  }
  bool Save(const std::function<void(setup::EventForm&)>& change, MsgAnswer answer) {
    setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
    EXPECT_TRUE(m.Form_Load());
    change(m.form());
    prompter_.messages.clear();
    prompter_.message_answers = {answer};
    return m.cmdOK_Click().close;
  }
};

// Lane 8 won heat 1; 107 in lane 7 crossed the line last. Fewer lanes take lane 8's athlete, his
// entry and his result, and leave every other athlete his row; fewer heats take the athletes of
// the heats cut. The question names whom it deletes.
TEST_F(EventEntrantsChangeTest, FewerLanesOrHeatsDeleteTheAthletesOfTheLanesAndHeatsCut) {
  const struct Case {
    const char* what;
    bool relay;
    int heats_to, lanes_to;
    std::vector<std::string> named;          // the question's lines of the athletes it deletes
    std::vector<std::string> rows;           // result rows afterwards
    std::map<std::string, std::string> csv;  // the results CSV afterwards
  } cases[] = {
      {"fewer lanes",
       false,
       2,
       7,
       {"予選 1組 8レーン 108 選手108", "予選 2組 8レーン 208 選手208"},
       {"1:1:2:1:1040", "1:2:3:2:1041", "1:3:4:3:1042", "1:4:5:4:1043", "1:5:6:5:1044",
        "1:6:7:6:1045", "1:7:8:7:1046", "2:1:2:1:1040", "2:2:3:2:1041", "2:3:4:3:1042",
        "2:4:5:4:1043", "2:5:6:5:1044", "2:6:7:6:1045", "2:7:8:7:1046"},
       {{"101 選手101", "2 10秒40"},
        {"107 選手107", "8 10秒46"},
        {"201 選手201", "2 10秒40"},
        {"207 選手207", "8 10秒46"}}},
      {"fewer heats",
       false,
       1,
       8,
       {"予選 2組 1レーン 201 選手201", "予選 2組 2レーン 202 選手202",
        "予選 2組 3レーン 203 選手203", "予選 2組 4レーン 204 選手204",
        "予選 2組 5レーン 205 選手205", "予選 2組 6レーン 206 選手206",
        "予選 2組 7レーン 207 選手207", "予選 2組 8レーン 208 選手208"},
       {"1:1:1:8:1034", "1:2:2:1:1040", "1:3:3:2:1041", "1:4:4:3:1042", "1:5:5:4:1043",
        "1:6:6:5:1044", "1:7:7:6:1045", "1:8:8:7:1046"},
       {{"108 選手108", "1 10秒34"}, {"101 選手101", "2 10秒40"}, {"107 選手107", "8 10秒46"}}},
      {"fewer lanes of a relay",
       true,
       2,
       7,
       {"予選 1組 8レーン チーム18", "予選 2組 8レーン チーム28"},
       {"1:1:2:1:1040", "1:2:3:2:1041", "1:3:4:3:1042", "1:4:5:4:1043", "1:5:6:5:1044",
        "1:6:7:6:1045", "1:7:8:7:1046", "2:1:2:1:1040", "2:2:3:2:1041", "2:3:4:3:1042",
        "2:4:5:4:1043", "2:5:6:5:1044", "2:6:7:6:1045", "2:7:8:7:1046"},
       {{"チーム11", "2 10秒40"},
        {"チーム17", "8 10秒46"},
        {"チーム21", "2 10秒40"},
        {"チーム27", "8 10秒46"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    schema::DeleteEvent(db_, kEvent);
    if (c.relay) {
      AddRelayEvent(2, 8, 0);
      db_.Execute(
          "UPDATE [マスタ_Rエントリー] SET [チーム名] = 'チーム' || ([組] * 10 + [レーン])"
          " WHERE [種目ID] = ?",
          kEvent);
    } else {
      AddEvent(2, 8, 0);
      db_.Execute(
          "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = [組] * 100 + [レーン],"
          " [競技者名] = '選手' || ([組] * 100 + [レーン]) WHERE [種目ID] = ?",
          kEvent);
    }
    // Across the line: lane 8 first in 10.34, then lanes 1 to 7 in 10.40 to 10.46.
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = IIF([画面表示順] = 1, 8, [画面表示順] - 1),"
        " [着順] = [画面表示順], [記録] = IIF([画面表示順] = 1, 1034, 1038 + [画面表示順])"
        " WHERE [種目ID] = ?",
        kEvent);
    std::map<std::string, std::string> before = CsvResults();
    ASSERT_EQ(before.count(c.relay ? "チーム18" : "108 選手108"), 1u);

    ASSERT_TRUE(Save(
        [&](setup::EventForm& f) {
          f.txtKumi[0] = std::to_string(c.heats_to);
          f.txtLanes[0] = std::to_string(c.lanes_to);
        },
        MsgAnswer::kYes));
    std::string question =
        "組数、レーン数または種類の変更により、入力済みのエントリーや記録が削除されます。\r"
        "削除される競技者（" +
        std::to_string(c.named.size()) + "人）:";
    for (const std::string& n : c.named) question += "\r　" + n;
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, question + "\rよろしいですか？");

    EXPECT_EQ(ResultRows(), c.rows);
    const std::map<std::string, std::string> after = CsvResults();
    EXPECT_EQ(after.size(), c.rows.size()) << "a line for each athlete left, none for nobody";
    for (const auto& [who, result] : c.csv) {
      EXPECT_EQ(after.count(who) ? after.at(who) : "(no line)", result) << who;
    }
    EXPECT_EQ(after.count("(nobody)"), 0u);
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// 101 is 山田太郎 of 東高 in the event's master and 佐藤次郎 of 西中 in another: the change is
// asked, counting him; no keeps him, yes makes the change the operator agreed to. A master that
// holds the same people asks nothing.
TEST_F(EventEntrantsChangeTest, AnotherCompetitorMasterIsAskedCountingTheEntrantsItChanges) {
  constexpr int kOther = 4, kSame = 5;
  db_.Execute(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (?, '中学', 2),"
      " (?, '高校(写し)', 3)",
      kOther, kSame);
  const Person yamada{101, "山田　太郎", "ヤマダ　タロウ", "2", "東高", "ヒガシコウ", "東京"};
  const Person sato{101, "佐藤　次郎", "サトウ　ジロウ", "1", "西中", "ニシチュウ", "東京"};
  const struct Case {
    const char* what;
    int to;
    MsgAnswer answer;
    bool asked;
    int master;  // stored afterwards
    const char* csv;
  } cases[] = {
      {"answered no", kOther, MsgAnswer::kNo, true, kMaster, "101 山田　太郎"},
      {"answered yes", kOther, MsgAnswer::kYes, true, kOther, "101 佐藤　次郎"},
      {"a master of the same people", kSame, MsgAnswer::kYes, false, kSame, "101 山田　太郎"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    schema::DeleteEvent(db_, kEvent);
    db_.Execute("DELETE FROM [マスタ_競技者詳細]");
    AddPerson(yamada);
    AddPerson(sato, kOther);
    AddPerson(yamada, kSame);
    AddEvent(1, 8, 0);
    // The entry's copy as the master gave it.
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 101, [競技者名] = ?, [競技者名カナ] = ?,"
        " [学年] = ?, [所属] = ?, [所属カナ] = ?, [都道府県] = ? WHERE [種目ID] = ?"
        " AND [レーン] = 1",
        yamada.name, yamada.kana, yamada.grade, yamada.team, yamada.team_kana, yamada.pref, kEvent);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = 1, [記録] = 1050 WHERE [種目ID] = ?"
        " AND [画面表示順] = 1",
        kEvent);
    ASSERT_EQ(CsvResults(), (std::map<std::string, std::string>{{"101 山田　太郎", "1 10秒50"}}));

    Save([&](setup::EventForm& f) { f.cboCmpt = c.to; }, c.answer);
    if (c.asked) {
      ASSERT_EQ(prompter_.messages.size(), 1u);
      EXPECT_EQ(prompter_.messages[0].text,
                "使用する競技者マスタの変更により、エントリー済みの競技者1人の氏名や所属が、"
                "新しいマスタで同じナンバーを持つ競技者のものに置き換わります。\r"
                "よろしいですか？");
    } else {
      EXPECT_TRUE(prompter_.messages.empty());
    }
    EXPECT_EQ(
        other_.QueryInt("SELECT [使用マスタID] FROM [マスタ_実施競技] WHERE [ID] = ?", kEvent),
        c.master);
    EXPECT_EQ(CsvResults(), (std::map<std::string, std::string>{{c.csv, "1 10秒50"}}));
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

}  // namespace
}  // namespace ryvale::test
