#pragma once
// A competition with one event of each kind for the NANS result import, and NANS lines built
// from the few fields a case sets.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "exchange/file_lines.h"
#include "exchange/import_fixture.h"
#include "exchange/nans_import.h"

namespace ryvale::test {

// A time or mark as MARK5 and NANS write it: "10秒40" and " 6m98" as 10.40 and 6.98; a wind
// without its unit.
inline std::string PlainMark(std::string text) {
  for (const std::string unit : {"秒", "m"}) {
    if (const size_t u = text.find(unit); u != std::string::npos) {
      text.replace(u, unit.size(), u + unit.size() == text.size() ? "" : ".");
    }
  }
  const size_t from = text.find_first_not_of(' ');
  return from == std::string::npos ? "" : text.substr(from);
}

// The fields of the NANS line of a results CSV's line of an event (a runner, or a team with its
// first runner's fields still to be put in their place).
inline std::map<int, std::string> NansFieldsOf(const FileLines& lines,
                                               const std::vector<std::string>& f) {
  const auto get = [&](const char* column) { return lines.Get(f, column); };
  const std::string wind = PlainMark(get("風力"));
  const std::string place = get("着順");
  const bool status = place.find_first_not_of("0123456789") != std::string::npos;
  return {{4, get("組")},
          {5, get("レーン")},
          {9, get("ナンバー")},
          {10, get("競技者名")},
          {11, get("競技者カナ")},
          {13, get("学年")},
          {16, get("所属")},
          {20, get("都道府県")},
          {22, PlainMark(get("記録"))},
          {23, wind.empty() ? "0" : wind},
          {24, status ? "" : place},
          {25, get("備考")},
          {26, status ? "DQ" : ""}};
}

// A NANS line of `size` fields, the given ones set.
inline std::string NansCsv(const std::map<int, std::string>& set, int size = 27) {
  std::vector<std::string> f(size);
  for (const auto& [i, v] : set) f.at(i) = v;
  return Csv(f);
}

class NansTest : public ImportTest {
 protected:
  static constexpr int64_t kMaster = 7;

  void SetUp() override {
    ImportTest::SetUp();
    AddMaster(kMaster, {});
  }

  int64_t AddEvent(int kind, bool wind = false, const std::string& division = "一般男子",
                   const std::string& name = "100m", const std::string& kikaku = "") {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [規格], [種目種類], "
        "[風計測], "
        "[使用マスタID], [組数0], [レーン数0], [組数2], [レーン数2]) VALUES ((SELECT "
        "IFNULL(MAX([表示順]), 0) + 1 FROM [マスタ_実施競技]), ?, ?, ?, ?, ?, ?, 2, 8, 1, 8)",
        division, name, kikaku, kind, wind, kMaster);
    const int64_t id = db_.LastInsertId();
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    return id;
  }

  // Slots (individual or relay), result rows and wind rows of heats 1 and 2, 8 lanes each.
  void AddRound(int64_t event, int round, bool relay) {
    for (int heat = 1; heat <= 2; ++heat) {
      for (int lane = 1; lane <= 8; ++lane) {
        db_.Execute(std::string("INSERT INTO [") +
                        (relay ? "マスタ_Rエントリー" : "マスタ_エントリー") +
                        "] ([種目ID], [ラウンド], [組], [レーン]) VALUES (?, ?, ?, ?)",
                    event, round, heat, lane);
        db_.Execute(
            "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順]) "
            "VALUES (?, ?, ?, ?, ?)",
            event, round, heat, lane, lane);
      }
      db_.Execute("INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組]) VALUES (?, ?, ?)",
                  event, round, heat);
    }
  }

  void AddFieldRows(int64_t event, int rows) {
    for (int o = 1; o <= rows; ++o) {
      db_.Execute("INSERT INTO [マスタ_フィールド] ([種目ID], [試技順]) VALUES (?, ?)", event, o);
    }
  }

  void AddCompetitor(int bib, const std::string& name, const std::string& kana = "",
                     const std::string& grade = "", const std::string& aff = "",
                     const std::string& pref = "", bool invalid = false) {
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ], "
        "[学年], [所属], [都道府県], [無効]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        kMaster, bib, name, kana, grade, aff, pref, invalid);
  }

  // The file: a header line and the lines, in CP932.
  std::filesystem::path NansFile(const std::vector<std::string>& lines,
                                 const std::string& name = "nans.csv") {
    std::vector<std::string> all = {"header"};
    all.insert(all.end(), lines.begin(), lines.end());
    const std::filesystem::path p = dir_.path() / name;
    std::ofstream(p, std::ios::binary) << Sjis(all);
    return p;
  }

  bool Import(int64_t event, int round, const std::vector<std::string>& lines,
              const exchange::NansOptions& options) {
    const std::optional<exchange::NansEvent> ev = exchange::ReadNansEvent(db_, event);
    return exchange::ImportNans(db_, NansFile(lines), event, round, ev.value(), options);
  }

  // Column values of a heat's result rows by screen position, "|"-joined.
  std::vector<std::string> Results(int64_t event, int round, int heat, int upto) {
    std::vector<std::string> out;
    for (int pos = 1; pos <= upto; ++pos) {
      Statement st = db_.Prepare(
          "SELECT IFNULL([着順], 'N'), IFNULL([レーン], 'N'), IFNULL([記録], 'N'), "
          "IFNULL([失格棄権], 'N'), IFNULL([備考], 'N') FROM [マスタ_トラック記録] WHERE "
          "[種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [画面表示順] = ?");
      st.BindAll(event, round, heat, pos);
      EXPECT_TRUE(st.Step());
      out.push_back(st.Text(0) + "|" + st.Text(1) + "|" + st.Text(2) + "|" + st.Text(3) + "|" +
                    st.Text(4));
    }
    return out;
  }

  int64_t Counter(int64_t event, const std::string& column) {
    return db_
        .QueryInt("SELECT [" + column + "] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?", event)
        .value_or(-1);
  }
};

}  // namespace ryvale::test
