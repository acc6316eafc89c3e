// The ranking record matching over ranking databases made from the input by the Jet fixture
// writer (substitutions, current and past marks of any kind, hand timing, categories), sometimes
// with bytes of the file changed afterwards. Properties: a run that completes leaves every
// reference mark of the round Null or the text of a mark some row of the chosen event holds;
// an entry without a name gets Null; other rounds are never touched; the round's entry counter
// is raised once when a mark changed and not otherwise; a run that does not complete changes
// nothing, and a damaged file is reported, never followed into a crash.
//
// Input: byte 0 chooses the mark column's kind (bits 0-1: Long, Double, Text), the category
// (bits 2-3) and whether bytes of the file are changed (bit 4); then records, each a kind byte
// (0 substitution, 1 current mark, 2 past mark) and its fields: texts as a count byte and that
// many token bytes, a mark as four bytes (or Null when the hand byte's bit 1 is set), a hand
// byte.

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/schema.h"
#include "core/table_source.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "exchange/ranking_matching.h"
#include "fuzz_support.h"
#include "support/jet_writer.h"

namespace {

using namespace ryvale;
using test::JetColumn;
using test::JetTable;
using test::JetType;
using test::JetValue;

// Pieces of names and categories, so that fuzzed names meet the entrants' names.
const char* const kTokens[] = {"山田", " ",  "　",     "太郎",   "花子", "A",    "B", "'",
                               "高",   "髙", "中学生", "高校生", "一般", "100m", "",  "ｱ"};
constexpr size_t kTokenCount = sizeof kTokens / sizeof kTokens[0];

const char* const kEntrants[] = {"山田 太郎", "山田　花子", "A山田",  "山田'太郎", "髙 太郎",
                                 "  ",        nullptr,      "高太郎", "ｱ 花子"};
const char* const kCategories[] = {"", "中学生", "高校生", "一般"};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool More() const { return p_ < end_; }
  uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
  std::string Text() {
    std::string s;
    const int n = Byte() % 6;
    for (int i = 0; i < n; ++i) s += kTokens[Byte() % kTokenCount];
    return s;
  }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    int32_t out;
    std::memcpy(&out, &v, 4);
    return out;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

Database& Meet() {
  static Database db = [] {
    Database d(":memory:", Database::Mode::kCreate);
    schema::CreateTables(d);
    schema::FillTemplateRows(d);
    d.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [組数0],"
        " [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2]) VALUES (1, 1, '一般', '100m',"
        " 0, 1, 9, 1, 9, 0, 0)");
    d.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (1)");
    for (int round : {0, 1}) {
      int lane = 0;
      for (const char* name : kEntrants) {
        d.Execute(
            "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名],"
            " [参考記録]) VALUES (1, ?, 1, ?, ?, '出場')",
            round, ++lane, name ? std::optional<std::string>(name) : std::nullopt);
      }
    }
    return d;
  }();
  return db;
}

std::vector<std::string> Rows(Database& db, int round) {
  std::vector<std::string> out;
  Statement st = db.Prepare(
      "SELECT [競技者名], [参考記録] FROM [マスタ_エントリー] WHERE [ラウンド] = ? ORDER BY "
      "[レーン]");
  st.BindAll(round);
  while (st.Step()) out.push_back(st.Text(0) + "\x1f" + (st.IsNull(1) ? "<null>" : st.Text(1)));
  return out;
}

int64_t EntryCounter(Database& db, int round) {
  Statement st = db.Prepare("SELECT [" + Mod0130::EntryCounterColumn(round) +
                            "] FROM [マスタ_実施競技_更新回数] WHERE [ID] = 1");
  return st.Step() ? st.OptInt64(0).value_or(0) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    static fuzz::LeavingOperator silent;
    SetPrompter(&silent);
    WorkFolder = fuzz::TempFolder();
    SchemaVersion = schema::kCurrentSchemaDate;
    Meet();
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  Reader in(data, size);
  const uint8_t flags = in.Byte();
  const JetType mark_type = (flags & 3) == 1   ? JetType::kDouble
                            : (flags & 3) == 2 ? JetType::kText
                                               : JetType::kLong;
  const std::string category = kCategories[(flags >> 2) & 3];
  const bool damage = (flags & 0x10) != 0;

  JetTable pairs{
      "Tbl_文字変換", {{"変換前文字", JetType::kText, 40}, {"変換後文字", JetType::kText, 40}}, {}};
  auto mark_table = [&](const char* name) {
    return JetTable{name,
                    {{"種目", JetType::kText, 40},
                     {"部門", JetType::kText, 40},
                     {"補正氏名", JetType::kText, 60},
                     {"記録", mark_type, 40},
                     {"手動計時", JetType::kBoolean}},
                    {}};
  };
  JetTable current = mark_table("Tbl_記録");
  JetTable past = mark_table("Tbl_記録_過去");
  // The texts of the marks a completed run may write.
  std::set<std::string> usable;
  while (in.More() && pairs.rows.size() + current.rows.size() + past.rows.size() < 400) {
    const uint8_t kind = in.Byte() % 3;
    if (kind == 0) {
      pairs.rows.push_back({JetValue(in.Text()), JetValue(in.Text())});
      continue;
    }
    const std::string event = in.Byte() % 4 == 0 ? std::string("200m") : std::string("100m");
    const std::string division = in.Text();
    const std::string name = in.Text();
    const int32_t raw = in.Int();
    const uint8_t hand = in.Byte();
    JetValue mark;
    if ((hand & 2) == 0) {
      if (mark_type == JetType::kDouble) {
        mark = JetValue(static_cast<double>(raw) / 4.0);
      } else if (mark_type == JetType::kText) {
        mark = JetValue(std::to_string(raw));
      } else {
        mark = JetValue(int64_t{raw});
      }
    }
    // Every mark of the event is a candidate; the property only asks that a written one is one
    // of them, formatted.
    if ((hand & 1) == 0 && event == "100m" && (hand & 2) == 0) {
      for (int64_t m : {int64_t{raw}, int64_t{raw} / 4, int64_t{raw} / 4 + 1}) {
        if (m >= 0 && m < 99999999) usable.insert(exchange::ReferenceMarkText(m));
      }
    }
    (kind == 1 ? current : past)
        .rows.push_back(
            {JetValue(event), JetValue(division), JetValue(name), mark, JetValue((hand & 1) != 0)});
  }
  std::string bytes;
  try {
    bytes = test::JetFileBytes({pairs, current, past});
  } catch (const std::exception&) {
    return 0;  // more than the fixture writer takes
  }
  if (damage) {
    // A few bytes past the file header changed, as a damaged copy would have them.
    for (size_t i = 0; i < 4 && in.More(); ++i) {
      const size_t at = 4096 + (static_cast<size_t>(in.Int()) & 0x7fffffff) % (bytes.size() - 4096);
      bytes[at] = static_cast<char>(in.Byte());
    }
  }

  Database& db = Meet();
  Mod0070::ResetForTesting();
  Transaction tx(db);  // every input starts from the same meet
  const std::vector<std::string> before0 = Rows(db, 0);
  const std::vector<std::string> before1 = Rows(db, 1);
  const int64_t counter0 = EntryCounter(db, 0);
  const int64_t counter1 = EntryCounter(db, 1);
  exchange::MatchingOutcome outcome = exchange::MatchingOutcome::kUnreadable;
  try {
    std::unique_ptr<TableSource> source = OpenJetTableSourceBytes(bytes);
    outcome = exchange::Matching(db, *source, 1, 0, "100m", category);
  } catch (const SourceDamaged&) {
  }
  FUZZ_CHECK(Rows(db, 1) == before1, "another round was changed");
  FUZZ_CHECK(EntryCounter(db, 1) == counter1, "another round's counter was raised");
  const std::vector<std::string> after = Rows(db, 0);
  if (outcome != exchange::MatchingOutcome::kDone) {
    FUZZ_CHECK(after == before0, "a run that did not complete changed the marks");
    FUZZ_CHECK(EntryCounter(db, 0) == counter0, "a run that did not complete raised the counter");
    return 0;
  }
  FUZZ_CHECK(EntryCounter(db, 0) == counter0 + (after != before0 ? 1 : 0),
             "the counter was not raised exactly once for changed marks");
  for (const std::string& row : after) {
    const std::string name = row.substr(0, row.find('\x1f'));
    const std::string mark = row.substr(row.find('\x1f') + 1);
    if (Mod0000::TrimSpaces(name).empty()) {
      FUZZ_CHECK(mark == "<null>", "an entry without a name got a mark");
    }
    if (mark == "<null>") continue;
    FUZZ_CHECK(mark.size() <= 10, "a reference mark longer than its column");
    FUZZ_CHECK(damage || usable.count(mark) == 1, "a reference mark no row of the event holds");
    const bool minutes = mark.find(':') != std::string::npos;
    const size_t dot = mark.find('.');
    FUZZ_CHECK(dot != std::string::npos && dot + 3 == mark.size(), "no hundredths");
    for (size_t i = 0; i < mark.size(); ++i) {
      const char c = mark[i];
      FUZZ_CHECK((c >= '0' && c <= '9') || i == dot || (minutes && c == ':'),
                 "a reference mark that is no time");
    }
    if (minutes) {
      FUZZ_CHECK(mark.rfind(':') + 3 == dot, "minutes without two seconds digits");
      const size_t first = mark.find(':');
      FUZZ_CHECK(first == mark.rfind(':') || first + 3 == mark.rfind(':'),
                 "hours without two minutes digits");
    }
  }
  return 0;
}
