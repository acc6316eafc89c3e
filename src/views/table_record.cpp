#include "views/table_record.h"

#include <charconv>

#include "core/error.h"

namespace ryvale::views {

const TableLayout& CompetitorTable() {
  static const TableLayout layout{"マスタ_競技者詳細",
                                  {{"マスタID", true},
                                   {"ナンバー", true},
                                   {"競技者名", false},
                                   {"競技者名カナ", false},
                                   {"学年", false},
                                   {"所属", false},
                                   {"所属カナ", false},
                                   {"都道府県", false},
                                   {"無効", true}}};
  return layout;
}

const TableLayout& EntryTable() {
  static const TableLayout layout{"マスタ_エントリー",
                                  {{"種目ID", true},
                                   {"ラウンド", true},
                                   {"組", true},
                                   {"レーン", true},
                                   {"ナンバー", true},
                                   {"競技者名", false},
                                   {"競技者名カナ", false},
                                   {"学年", false},
                                   {"所属", false},
                                   {"所属カナ", false},
                                   {"都道府県", false},
                                   {"マスタ外", true},
                                   {"集計部門", false},
                                   {"参考記録", false},
                                   {"順位", true}}};
  return layout;
}

namespace {

std::string ColumnList(const TableLayout& layout, const char* sep, const char* suffix) {
  std::string out;
  for (size_t i = 0; i < layout.columns.size(); ++i) {
    if (i) out += sep;
    out += std::string("[") + layout.columns[i].name + "]" + suffix;
  }
  return out;
}

}  // namespace

RecordStatements::RecordStatements(Database& db, const TableLayout& layout)
    : db_(db), layout_(layout) {
  const std::string table = std::string("[") + layout.table + "]";
  select_ =
      db.Prepare("SELECT " + ColumnList(layout, ", ", "") + " FROM " + table + " WHERE [ID] = ?");
  update_ = db.Prepare("UPDATE " + table + " SET " + ColumnList(layout, ", ", " = ?") +
                       " WHERE [ID] = ?");
  std::string marks;
  for (size_t i = 0; i < layout.columns.size(); ++i) marks += i ? ", ?" : "?";
  insert_ = db.Prepare("INSERT INTO " + table + " (" + ColumnList(layout, ", ", "") + ") VALUES (" +
                       marks + ")");
}

TableRecord::TableRecord(RecordStatements& st) : st_(st), values_(st.layout().columns.size()) {}

bool TableRecord::Load(int64_t id) {
  Statement& s = st_.select_;
  s.Reset();
  s.BindAll(id);
  if (!s.Step()) {
    s.Reset();
    return false;
  }
  for (size_t i = 0; i < values_.size(); ++i) values_[i] = s.Value(static_cast<int>(i));
  s.Reset();
  id_ = id;
  return true;
}

void TableRecord::New() {
  id_ = 0;
  for (DbValue& v : values_) v = kNull;
}

int TableRecord::Index(std::string_view field) const {
  const auto& cols = st_.layout().columns;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (field == cols[i].name) return static_cast<int>(i);
  }
  throw Error(errnum::kDbGeneral, "項目が見つかりません: " + std::string(field));
}

const DbValue& TableRecord::Get(std::string_view field) const { return values_[Index(field)]; }

std::optional<int64_t> TableRecord::GetInt(std::string_view field) const {
  const DbValue& v = Get(field);
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  if (const auto* s = std::get_if<std::string>(&v)) {
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), n);
    if (ec == std::errc() && end == s->data() + s->size()) return n;
  }
  return std::nullopt;
}

void TableRecord::Set(std::string_view field, DbValue value) {
  values_[Index(field)] = std::move(value);
}

void TableRecord::SetText(std::string_view field, const std::optional<std::string>& text) {
  const int i = Index(field);
  if (!text) {
    values_[i] = kNull;
    return;
  }
  if (!st_.layout().columns[i].numeric) {
    values_[i] = *text;
    return;
  }
  int64_t n = 0;
  const std::string& s = *text;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) {
    throw Error(errnum::kTypeMismatch, "型が一致しません。");
  }
  values_[i] = n;
}

bool TableRecord::SameText(std::string_view field, const std::optional<std::string>& text) const {
  const DbValue& v = Get(field);
  const auto* held = std::get_if<std::string>(&v);
  return text && held && *held == *text;
}

void LoadOrFail(TableRecord& rec, const std::string& id_text) {
  int64_t id = 0;
  try {
    id = id_text.empty() ? 0 : std::stoll(id_text);
  } catch (const std::exception&) {
    id = 0;
  }
  if (id <= 0 || !rec.Load(id)) throw Error(errnum::kDbGeneral, "カレント レコードがありません。");
}

void TableRecord::Store() {
  Statement& s = id_ == 0 ? st_.insert_ : st_.update_;
  s.Reset();
  int i = 0;
  for (const DbValue& v : values_) s.Bind(++i, v);
  if (id_ != 0) s.Bind(++i, id_);
  s.Run();
  s.Reset();
  if (id_ == 0) id_ = st_.db_.LastInsertId();
}

}  // namespace ryvale::views
