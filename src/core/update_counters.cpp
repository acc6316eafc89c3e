#include "core/update_counters.h"

#include <charconv>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/properties.h"

namespace Mod0130 {
namespace {

using ryvale::Database;
using ryvale::Error;

constexpr int32_t kObjectNotSet = 91;
constexpr int32_t kInvalidUseOfNull = 94;
constexpr int32_t kNoCurrentRecord = 3021;

// Both lock procedures have always been logged under this one name.
constexpr const char* kTraceName = "Mod0130.Lock_Check";

struct LockTarget {
  const char* table;
  const char* counter;
};

// Table and column names cannot be bound; only these fixed pairs ever reach the SQL text.
constexpr LockTarget kTargets[] = {
    {kCompetitorMasterTable, kCounterColumn},    {kEventCounterTable, "エントリー更新回数0"},
    {kEventCounterTable, "エントリー更新回数1"}, {kEventCounterTable, "エントリー更新回数2"},
    {kEventCounterTable, "エントリー更新回数9"}, {kEventCounterTable, "記録更新回数0"},
    {kEventCounterTable, "記録更新回数1"},       {kEventCounterTable, "記録更新回数2"},
    {kTimeTableCounterTable, kCounterColumn},    {kMeetRecordMasterTable, kCounterColumn},
};

const LockTarget& FindTarget(std::string_view table, std::string_view counter) {
  for (const LockTarget& t : kTargets) {
    if (table == t.table && counter == t.counter) return t;
  }
  throw Error(ryvale::errnum::kDbGeneral, "更新回数の列ではありません: [" + std::string(table) +
                                              "].[" + std::string(counter) + "]");
}

// The record ID of a node key: everything after the kind letter and the view digit.
int64_t KeyRecordId(std::string_view node_key) {
  std::string_view digits = node_key.size() > 2 ? node_key.substr(2) : std::string_view();
  int64_t id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
    throw Error(ryvale::errnum::kTypeMismatch, "型が一致しません。(" + std::string(node_key) + ")");
  }
  return id;
}

std::string Bracket(const char* name) { return std::string("[") + name + "]"; }

// The round of a result counter ("記録更新回数1" -> 1); -1 for any other counter.
int ResultRound(const Lock& lock) {
  const std::string prefix = ResultCounterColumn(0).substr(0, ResultCounterColumn(0).size() - 1);
  if (lock.table != kEventCounterTable || lock.counter.size() != prefix.size() + 1 ||
      lock.counter.compare(0, prefix.size(), prefix) != 0) {
    return -1;
  }
  return lock.counter.back() - '0';
}

// What tells that a heat of the lock's round was received: the round's photo-finish marks, and
// the last check-date log line of a reception (a heat received again after its mark was cleared;
// a file of a schema without the log has none). Empty and 0 when they cannot be read.
std::pair<std::string, int64_t> ReceptionSigns(Database& db, const Lock& lock) {
  const int round = ResultRound(lock);
  std::pair<std::string, int64_t> signs;
  if (round < 0) return signs;
  try {
    signs.first = db.QueryText(
                        "SELECT IFNULL([状況], '') FROM [マスタ_写真判定状況]"
                        " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [ID]",
                        lock.id, round)
                      .value_or("");
    signs.second = db.QueryInt(
                         "SELECT MAX([ID]) FROM [ログ_チェック日時] WHERE [種目ID] = ? AND"
                         " [ラウンド] = ? AND [チェック種類] = ?",
                         lock.id, round, static_cast<int>(ryvale::CheckKind::Received))
                       .value_or(0);
  } catch (const std::exception&) {
  }
  return signs;
}

}  // namespace

std::string EntryCounterColumn(int round) { return "エントリー更新回数" + std::to_string(round); }
std::string ResultCounterColumn(int round) { return "記録更新回数" + std::to_string(round); }

std::string RefusalText(int view_digit, int16_t status) {
  // What the view on screen shows, as the operator calls it.
  std::string text = view_digit == 1   ? "この競技者マスタ"
                     : view_digit == 6 ? "このタイムテーブル"
                     : view_digit == 7 ? "この大会記録マスタ"
                     : view_digit == 8 ? "このグラウンドコンディション"
                                       : "この種目";
  text += status == kLockChanged ? "のデータはほかのユーザによって更新されました"
                                 : "はほかのユーザによって削除されました";
  return text;
}

Lock& ProgramLock() {
  static Lock lock;
  return lock;
}

bool Lock_Set(Database& db, std::string_view node_key, std::string_view table,
              std::string_view counter, Lock& lock) {
  return ryvale::Traced(kTraceName, false, [&] {
    if (node_key.empty()) {
      lock.LockCounterValue = 0;
      return true;
    }
    // The previous lock is released first: a failed Lock_Set leaves no lock behind.
    ryvale::Step([&] {
      lock.held = false;
      const LockTarget& target = FindTarget(table, counter);
      lock.id = KeyRecordId(node_key);
      lock.table = target.table;
      lock.counter = target.counter;
      lock.held = true;
    });
    ryvale::Step([&] {
      if (!lock.held) throw Error(kObjectNotSet, "オブジェクト変数が設定されていません。");
      ryvale::Statement st = db.Prepare("SELECT " + Bracket(lock.counter.c_str()) + " FROM " +
                                        Bracket(lock.table.c_str()) + " WHERE [ID] = ?");
      st.BindAll(lock.id);
      if (!st.Step()) {
        throw Error(kNoCurrentRecord,
                    "BOF と EOF のいずれかが True になっているか、または現在のレコードが削除されて"
                    "います。要求された操作には、現在のレコードが必要です。");
      }
      if (st.IsNull(0)) throw Error(kInvalidUseOfNull, "Null の使い方が不正です。");
      const int64_t value = st.Int64(0);
      if (value < std::numeric_limits<int32_t>::min() ||
          value > std::numeric_limits<int32_t>::max()) {
        throw Error(ryvale::errnum::kOverflow, "オーバーフローしました。");
      }
      lock.LockCounterValue = static_cast<int32_t>(value);
      std::tie(lock.received_marks, lock.received_log) = ReceptionSigns(db, lock);
    });
    return true;
  });
}

int16_t Lock_Check(Database& db, Lock& lock) {
  return ryvale::Traced(kTraceName, kLockFailed, [&]() -> int16_t {
    if (!lock.held) throw Error(kObjectNotSet, "オブジェクト変数が設定されていません。");
    if (lock.LockCounterValue == std::numeric_limits<int32_t>::max()) {
      throw Error(ryvale::errnum::kOverflow, "オーバーフローしました。");
    }
    const LockTarget& target = FindTarget(lock.table, lock.counter);
    const std::string table = Bracket(target.table);
    const std::string counter = Bracket(target.counter);
    // Check and raise in one statement: of two users checking at once exactly one succeeds.
    const int changed = db.Execute("UPDATE " + table + " SET " + counter + " = " + counter +
                                       " + 1 WHERE [ID] = ? AND " + counter + " = ?",
                                   lock.id, lock.LockCounterValue);
    if (changed > 0) {
      ++lock.LockCounterValue;
      return kLockSaved;
    }
    // An empty counter never equals the remembered value, so it reads as changed.
    const bool exists =
        db.QueryInt("SELECT COUNT(*) FROM " + table + " WHERE [ID] = ?", lock.id).value_or(0) > 0;
    return exists ? kLockChanged : kLockDeleted;
  });
}

int16_t Lock_Peek(Database& db, Lock& lock, bool as_writer) {
  return ryvale::Traced(kTraceName, kLockFailed, [&]() -> int16_t {
    if (!lock.held) throw Error(kObjectNotSet, "オブジェクト変数が設定されていません。");
    std::optional<ryvale::Transaction> probe;  // rolled back: it writes nothing
    if (as_writer) probe.emplace(db);
    const LockTarget& target = FindTarget(lock.table, lock.counter);
    ryvale::Statement st = db.Prepare("SELECT " + Bracket(target.counter) + " FROM " +
                                      Bracket(target.table) + " WHERE [ID] = ?");
    st.BindAll(lock.id);
    if (!st.Step()) return kLockDeleted;
    // An empty counter never equals the remembered value, so it reads as changed.
    return !st.IsNull(0) && st.Int64(0) == lock.LockCounterValue ? kLockSaved : kLockChanged;
  });
}

bool ReceivedSince(Database& db, const Lock& lock) {
  if (ResultRound(lock) < 0) return false;
  const auto [marks, log] = ReceptionSigns(db, lock);
  if (log > lock.received_log) return true;
  const auto received = [](const std::string& m, size_t heat) {
    return heat < m.size() && m[heat] >= '0' && m[heat] <= '9' &&
           ((m[heat] - '0') & ryvale::HeatStatusFlag::Received) != 0;
  };
  for (size_t heat = 0; heat < marks.size(); ++heat) {
    if (received(marks, heat) && !received(lock.received_marks, heat)) return true;
  }
  return false;
}

namespace {

void RaiseEventCounter(Database& db, int64_t event_id, const std::string& column) {
  const std::string c = "[" + column + "]";
  db.Execute("UPDATE [マスタ_実施競技_更新回数] SET " + c + " = " + c + " + 1 WHERE [ID] = ?",
             event_id);
}

}  // namespace

void RaiseEntryCounter(Database& db, int64_t event_id, int round) {
  if ((round >= 0 && round <= 2) || round == 9) {
    RaiseEventCounter(db, event_id, EntryCounterColumn(round));
  }
}

void RaiseResultCounter(Database& db, int64_t event_id, int round) {
  if (round >= 0 && round <= 2) RaiseEventCounter(db, event_id, ResultCounterColumn(round));
}

void RaiseTimeTableCounters(Database& db, std::string_view node_key) {
  int64_t first = 1, last = 3;
  if (node_key == "C6000001" || node_key == "C6000002" || node_key == "C6000003") {
    first = last = KeyRecordId(node_key);
  }
  db.Execute(
      "UPDATE [マスタ_タイムテーブル更新回数] SET [更新回数] = [更新回数] + 1"
      " WHERE [ID] BETWEEN ? AND ?",
      first, last);
}

}  // namespace Mod0130
