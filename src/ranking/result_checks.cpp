#include "ranking/result_checks.h"

#include <iostream>

#include "core/error.h"
#include "core/width_kana.h"
#include "ranking/check_support.h"

namespace ryvale {

std::string CheckMessages;
int16_t WarningAnswer = 0;

namespace {

// Without a window nobody can say "continue", so the run stops.
class ConsoleCheckDialogs : public CheckDialogs {
 public:
  int16_t Warning(const std::string& messages) override {
    std::cerr << "警告\n" << messages << std::flush;
    return 1;
  }
  void DataCheck(const std::string& message, int32_t type) override {
    std::cerr << "データチェック (" << type << ")\n" << message << std::endl;
  }
};

ConsoleCheckDialogs g_console;
CheckDialogs* g_dialogs = nullptr;

}  // namespace

CheckDialogs& CurrentCheckDialogs() { return g_dialogs ? *g_dialogs : g_console; }

CheckDialogs* SetCheckDialogs(CheckDialogs* b) {
  CheckDialogs* previous = g_dialogs;
  g_dialogs = b;
  return previous;
}

void ShowWarningBox() { WarningAnswer = CurrentCheckDialogs().Warning(CheckMessages); }

void ShowDataCheckBox(const std::string& message, int32_t type) {
  CurrentCheckDialogs().DataCheck(message, type);
}

}  // namespace ryvale

namespace ryvale::checks {

Query& Query::Bind(DbValue value) {
  sql_ += '?';
  values_.push_back(std::move(value));
  return *this;
}

Query& Query::InList(std::string_view column, const Mod4060::IdList& ids) {
  if (ids.empty()) return *this;
  sql_ += "   AND ";
  sql_ += column;
  sql_ += " IN (";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) sql_ += ',';
    Bind(int64_t{ids[i]});
  }
  sql_ += ')';
  return *this;
}

Query& Query::Filters(const Mod4060::IdList& events, const Mod4060::IdList& rounds,
                      const Mod4060::IdList& heats) {
  return InList("[種目ID]", events).InList("[ラウンド]", rounds).InList("[組]", heats);
}

Statement Query::Prepare(Database& db) const {
  Statement st = db.Prepare(sql_);
  for (size_t i = 0; i < values_.size(); ++i) st.Bind(static_cast<int>(i + 1), values_[i]);
  return st;
}

std::string EventNames::RoundName(int64_t round) const {
  if (round < 0 || round > 2) return std::string();
  return round_names[round];
}

EventNames ReadEvent(Database& db, int64_t event_id) {
  Statement st = db.Prepare(
      "SELECT [部門名], [種目名], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [種目種類]"
      "  FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(event_id);
  if (!st.Step()) {
    throw Error(errnum::kDbGeneral,
                "種目が見つかりません。(種目ID " + std::to_string(event_id) + ")");
  }
  EventNames e;
  e.division = st.Text(0);
  e.name = st.Text(1);
  for (int r = 0; r < 3; ++r) e.round_names[r] = st.Text(2 + r);
  e.kind = st.IsNull(5) ? 0 : st.Int64(5);
  return e;
}

int64_t Small(const Statement& st, int col, int64_t null_value) {
  if (st.IsNull(col)) return null_value;
  int64_t v = st.Int64(col);
  if (v < -32768 || v > 32767) throw Error(errnum::kOverflow, "オーバーフローしました。");
  return v;
}

bool BadName(const std::string& name) {
  return name.empty() || widthkana::ToNarrow(name).find('?') != std::string::npos;
}

void Block::Add(const std::string& location) {
  if (!found_) CheckMessages += header_ + kCrLf;
  found_ = true;
  CheckMessages += location + kCrLf;
}

void Block::AddWithHeader(const std::string& location) {
  found_ = true;
  CheckMessages += header_ + kCrLf + location + kCrLf;
}

}  // namespace ryvale::checks
