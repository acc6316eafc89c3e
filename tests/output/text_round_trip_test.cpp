// Round trip: the program's own CSV import reads the start-list CSV and the results CSV of the
// meet into an empty competition, and the same exports of that competition carry the same
// people, places and marks (the fields the import takes; it stores team names full-width).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "exchange/csv_import.h"
#include "output/results_csv.h"
#include "output/start_list_csv.h"
#include "output/status_meet_fixture.h"
#include "output/text_export_fixture.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::vector<std::string>> Rows(const std::string& cp932Bytes) {
  std::vector<std::vector<std::string>> rows;
  const std::string text = cp932::Decode(cp932Bytes);
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    const std::string line = text.substr(from, at - from);
    from = at + 2;
    std::vector<std::string> fields;
    size_t f = 0;
    for (size_t c = line.find(','); c != std::string::npos; c = line.find(',', f)) {
      fields.push_back(line.substr(f, c - f));
      f = c + 1;
    }
    fields.push_back(line.substr(f));
    rows.push_back(std::move(fields));
  }
  return rows;
}

class TextRoundTrip : public TextExportTest {
 protected:
  void SetUp() override {
    TextExportTest::SetUp();
    BuildMeet();
    schema::CreateTemplateFile(other_path_);
    other_ = Database(other_path_);
  }

  // The file imported into the other competition, which must take every line.
  void Import(const fs::path& file) {
    exchange::CsvImport imp(other_);
    ASSERT_TRUE(imp.Data_ImportFile(file));
    EXPECT_EQ(imp.ImportErrorText(), "");
  }

  const fs::path other_path_ = dir_.path() / "other.qrl";
  Database other_;
};

TEST_F(TextRoundTrip, TheStartListReadsBack) {
  const fs::path first = dir_.path() / "start.csv", again = dir_.path() / "again.csv";
  ASSERT_TRUE(Frm9170::EntryWriter(db_, nullptr).OutputEntryMain(first, 0, false));
  Import(first);
  SelectedEvents = {0};
  ASSERT_TRUE(Frm9170::EntryWriter(other_, nullptr).OutputEntryMain(again, 0, false));
  // Every slot that holds somebody: event, heat, lane (trial order) and the person in it.
  auto people = [](const std::string& bytes) {
    std::multiset<std::vector<std::string>> out;
    for (std::vector<std::string> r : Rows(bytes)) {
      EXPECT_EQ(r.size(), 13u);
      if (r[6].empty()) continue;
      r[10] = widthkana::ToWide(r[10]);
      out.insert(r);
    }
    return out;
  };
  const auto before = people(ReadBytes(first)), after = people(ReadBytes(again));
  EXPECT_EQ(before.size(), 28u);
  EXPECT_EQ(after, before);
}

TEST_F(TextRoundTrip, TheResultsReadBack) {
  const fs::path first = dir_.path() / "results.csv", again = dir_.path() / "again.csv";
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(first, 0, -1, {}));
  Import(first);
  SelectedEvents = {0};
  ASSERT_TRUE(Frm9170::ResultWriter(other_, nullptr).OutputResultMain(again, 0, -1, {}));
  // Every line with a mark: event, heat, place, lane, the athlete or team with the first
  // runner, the mark and the wind (the fields 1 to 15 the import reads, but the round's name).
  auto results = [](const std::string& bytes) {
    std::multiset<std::vector<std::string>> out;
    for (std::vector<std::string> r : Rows(bytes)) {
      EXPECT_EQ(r.size(), 18u);
      if (Mod0000::TrimSpaces(r[13]).empty()) continue;
      r[10] = widthkana::ToWide(r[10]);
      out.insert(
          {r[0], r[1], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[12], r[13], r[14]});
    }
    return out;
  };
  const auto before = results(ReadBytes(first)), after = results(ReadBytes(again));
  EXPECT_EQ(before.size(), 23u);
  EXPECT_EQ(after, before);
}

// With the overall ranking and the prefectural list: the blocks are read as no rounds, so the
// same marks and the same blocks come back, and no round is named after them.
TEST_F(TextRoundTrip, TheResultsWithOverallAndPrefecturalBlocksReadBack) {
  const fs::path first = dir_.path() / "results.csv", again = dir_.path() / "again.csv";
  Frm9170::ResultOptions options;
  options.sogo = true;
  options.ken = true;
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(first, 0, -1, options));
  Import(first);
  // The blocks list the prize places, a property the file does not carry.
  other_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = '入賞順位'");
  other_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('入賞順位', '2')");
  SelectedEvents = {0};
  ASSERT_TRUE(Frm9170::ResultWriter(other_, nullptr).OutputResultMain(again, 0, -1, options));
  EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE"
                            " IFNULL([ラウンド呼称0], '') IN ('総合', '県出場') OR"
                            " IFNULL([ラウンド呼称1], '') IN ('総合', '県出場') OR"
                            " IFNULL([ラウンド呼称2], '') IN ('総合', '県出場')"),
            0);
  // The rounds' lines with a mark (fields 1 to 15 but the round's name), and the people and
  // marks of the overall blocks. The blocks of the one event with two ranking groups (the file
  // does not carry them) and the prefectural lists (the heat building's, not read back) are not
  // compared.
  auto lines = [](const std::string& bytes, bool blocks) {
    std::multiset<std::vector<std::string>> out;
    bool in_block = false, compared = false;
    for (std::vector<std::string> r : Rows(bytes)) {
      EXPECT_EQ(r.size(), 18u);
      if (!r[1].empty()) {
        in_block = r[3].empty() && (r[2] == "総合" || r[2] == "県出場");
        compared = r[2] == "総合" && r[1] != "1500m";
      }
      r[10] = widthkana::ToWide(r[10]);
      if (blocks) {
        if (in_block && compared) out.insert({r[0], r[1], r[2], r[6], r[7], r[10], r[13]});
      } else if (!in_block && !Mod0000::TrimSpaces(r[13]).empty()) {
        out.insert(
            {r[0], r[1], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[12], r[13], r[14]});
      }
    }
    return out;
  };
  const std::string before = ReadBytes(first), after = ReadBytes(again);
  EXPECT_EQ(lines(before, false).size(), 23u);
  EXPECT_EQ(lines(after, false), lines(before, false));
  EXPECT_EQ(lines(before, true).size(), 8u);
  EXPECT_EQ(lines(after, true), lines(before, true));
}

// Each relay team's four lines, runner by runner: a team whose third leg nobody runs keeps its
// fourth runner on the fourth line, and one whose first leg nobody runs keeps the other three.
TEST_F(TextRoundTrip, RelayRunnersKeepTheirLegs) {
  Team(relay, 2, 2, 1, "ＧＨＩ", "", "乙県",
       {{222, "丑山　二", "", "2", 2}, {223, "寅川　三", "", "2", 3}, {224, "卯野　四", "", "1", 4}});
  db_.Execute(
      "UPDATE [マスタ_トラック記録] SET [着順] = 2, [記録] = 4900 WHERE [種目ID] = ? AND"
      " [ラウンド] = 2 AND [組] = 2 AND [レーン] = 1",
      relay);
  const fs::path first = dir_.path() / "results.csv", again = dir_.path() / "again.csv";
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(first, 0, -1, {}));
  Import(first);
  SelectedEvents = {0};
  ASSERT_TRUE(Frm9170::ResultWriter(other_, nullptr).OutputResultMain(again, 0, -1, {}));
  // Team -> its four lines: bib, name, reading and grade of the runner.
  auto teams = [](const std::string& bytes) {
    std::map<std::string, std::vector<std::string>> out;
    std::string team;
    for (const std::vector<std::string>& r : Rows(bytes)) {
      if (!r[1].empty()) team = r[1] == "4×100mR" ? widthkana::ToWide(r[10]) : "";
      if (team.empty()) continue;
      out[team].push_back(r[6] + "|" + r[7] + "|" + r[8] + "|" + r[9]);
    }
    return out;
  };
  const auto before = teams(ReadBytes(first)), after = teams(ReadBytes(again));
  ASSERT_EQ(before.count("ＤＥＦ中"), 1u);
  EXPECT_EQ(before.at("ＤＥＦ中"),
            (std::vector<std::string>{"211|戊井　五郎||2", "212|己山　六郎||2", "|||",
                                      "214|庚田　七郎||1"}));
  ASSERT_EQ(before.count("ＧＨＩ"), 1u);
  EXPECT_EQ(before.at("ＧＨＩ"), (std::vector<std::string>{"|||", "222|丑山　二||2",
                                                           "223|寅川　三||2", "224|卯野　四||1"}));
  EXPECT_EQ(after, before);
}

// The final with every status word, a disqualified time and control characters in names and
// remarks, exported with the dialog's default options, imported into an empty competition and
// exported again: every status comes back in the place field, every place and mark as it was.
class StatusRoundTrip : public TextExportTest {
 protected:
  void SetUp() override {
    TextExportTest::SetUp();
    BuildStatusMeet(db_);
    schema::CreateTemplateFile(other_path_);
    other_ = Database(other_path_);
  }

  const fs::path other_path_ = dir_.path() / "other.qrl";
  Database other_;
};

TEST_F(StatusRoundTrip, EveryStatusReadsBack) {
  const fs::path first = dir_.path() / "results.csv", again = dir_.path() / "again.csv";
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(first, 0, -1, {}));
  exchange::CsvImport imp(other_);
  ASSERT_TRUE(imp.Data_ImportFile(first));
  // The lines holding control characters were written cleaned, so every line is taken.
  EXPECT_EQ(imp.ImportErrorText(), "");
  SelectedEvents = {0};
  ASSERT_TRUE(Frm9170::ResultWriter(other_, nullptr).OutputResultMain(again, 0, -1, {}));
  // Every line with somebody in it (and every relay runner's line): event, heat, place, lane,
  // the athlete or runner, the mark and the wind.
  auto results = [](const std::string& bytes) {
    std::multiset<std::vector<std::string>> out;
    for (std::vector<std::string> r : Rows(bytes)) {
      EXPECT_EQ(r.size(), 18u);
      if (!r[0].empty() && r[7].empty() && r[10].empty()) continue;
      r[10] = widthkana::ToWide(r[10]);
      out.insert(
          {r[0], r[1], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[12], r[13], r[14]});
    }
    return out;
  };
  const auto before = results(ReadBytes(first)), after = results(ReadBytes(again));
  EXPECT_EQ(after, before);
  int statuses = 0;
  for (const std::vector<std::string>& r : after) {
    if (!Mod0000::ParseStatus(r[3]).empty()) ++statuses;
  }
  EXPECT_EQ(statuses, 11);
  // The disqualified runner keeps his time and takes no rank.
  EXPECT_EQ(other_.QueryText("SELECT IFNULL([総合順位], 'none') || '|' || [記録] FROM"
                             " [マスタ_トラック記録] WHERE [失格棄権] = '失格' AND [記録] < 2000"),
            "none|1040");
}

}  // namespace
}  // namespace ryvale::test
