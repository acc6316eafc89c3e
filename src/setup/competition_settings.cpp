#include "setup/competition_settings.h"

#include <array>
#include <cstdlib>

#include "core/competition_files.h"
#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "setup/date_shift.h"
#include "views/round_settle.h"

namespace ryvale::setup {

namespace {

using C = PropertyControl;
using P = PropertyPlace;

constexpr std::array<PropertyKey, 36> kKeys = {{
    {"競技会名", C::kText, 0, P::kTop, "競技会名", 50, ""},
    {"期日1", C::kText, 13, P::kTop, "期日", 10, ""},
    {"期日2", C::kText, 14, P::kTop, "から", 10, ""},
    {"大会コード", C::kText, 1, P::kTop, "競技会コード", 10, ""},
    {"競技場名", C::kText, 2, P::kListInfo, "競技場名", 50, ""},
    {"競技場コード", C::kText, 3, P::kListInfo, "競技場コード", 6, ""},
    {"陸協名", C::kText, 4, P::kListInfo, "陸協名", 50, ""},
    {"陸協コード", C::kText, 5, P::kListInfo, "陸協コード", 2, ""},
    {"主催団体", C::kText, 10, P::kListInfo, "主催団体", 50, ""},
    {"主管", C::kText, 16, P::kListInfo, "主管", 50, ""},
    {"審判長", C::kText, 11, P::kListInfo, "審判長", 50, ""},
    {"記録主任", C::kText, 12, P::kListInfo, "記録主任", 50, ""},
    {"測定区分", C::kCombo, 0, P::kListInfo, "測定区分", 1, ""},
    {"入賞順位", C::kText, 6, P::kBehaviour, "総合結果出力順位", 2, "8"},
    {"第1ラウンド呼称", C::kText, 7, P::kBehaviour, "第1ラウンド呼称", 10, "予選"},
    {"第2ラウンド呼称", C::kText, 8, P::kBehaviour, "第2ラウンド呼称", 10, "準決勝"},
    {"第3ラウンド呼称", C::kText, 9, P::kBehaviour, "第3ラウンド呼称", 10, "決勝"},
    {"集計除外部門", C::kText, 15, P::kBehaviour, "集計除外部門名称", 20, "オープン"},
    {"県大会出場表記変更", C::kText, 17, P::kBehaviour, "県大会出場表記変更", 16, "県大会出場"},
    {"県出場表記変更", C::kText, 18, P::kBehaviour, "県出場　　表記変更", 10, "県出場"},
    {"非公認競技会", C::kCheck, 5, P::kBehaviour, "非公認競技会", 0, "0"},
    {"総合順位全出力", C::kCheck, 0, P::kBehaviour, "最終ラウンドでなくても総合順位を出力", 0, "0"},
    {"自動切り上げ", C::kCheck, 2, P::kBehaviour, "自動切り上げ処理", 0, "0"},
    {"ラウンド通過表示", C::kCheck, 1, P::kOutputDefaults, "ラウンド通過表示(Q、q)", 0, "0"},
    {"氏名カナ", C::kCheck, 3, P::kOutputDefaults, "氏名カナ", 0, "0"},
    {"所属カナ", C::kCheck, 4, P::kOutputDefaults, "所属カナ", 0, "0"},
    {"ラウンド表示分割", C::kCheck, 6, P::kOutputDefaults, "ラウンド表示を分割", 0, "0"},
    {"大会記録表示", C::kCheck, 7, P::kOutputDefaults, "大会記録を表示", 0, "0"},
    {"競技開始時刻表示", C::kCheck, 8, P::kOutputDefaults, "競技開始時刻表示", 0, "0"},
    {"都道府県分割", C::kCheck, 9, P::kOutputDefaults, "都道府県のスペースをつくる", 0, "0"},
    {"都道府県前置", C::kCheck, 10, P::kOutputDefaults, "所属の都道府県を前にする", 0, "0"},
    {"ＴＲ上位枠出力", C::kCheck, 11, P::kOutputDefaults, "タイムレース、フィールド上位書き込み欄",
     0, "0"},
    {"リレー5列", C::kCheck, 12, P::kOutputDefaults, "リレーを5列にする", 0, "0"},
    {"フィールド詳細欄", C::kCheck, 13, P::kOutputDefaults, "フィールド詳細入力欄", 0, "0"},
    {"オープン着順除外", C::kCheck, 14, P::kOutputDefaults, "オープンを着順に入れない", 0, "0"},
    {"種目改ページ", C::kCheck, 15, P::kOutputDefaults, "種目ごとに改ページする", 0, "0"},
}};

bool IsDateKey(std::string_view key) { return key.find("期日") != std::string_view::npos; }

// A check box takes the numeric value of the stored text; only 1 checks it.
bool ReadsAsOne(std::string_view text) {
  std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str()) return false;
  while (*end == ' ') ++end;
  return *end == '\0' && v == 1.0;
}

constexpr const char* kFirstRowOfKey =
    "SELECT rowid FROM [マスタ_プロパティ] WHERE [プロパティ名] = ? ORDER BY rowid LIMIT 1";

}  // namespace

std::span<const PropertyKey> PropertyKeys() { return kKeys; }

const PropertyKey* FindPropertyKey(std::string_view key) {
  for (const PropertyKey& k : kKeys) {
    if (k.key == key) return &k;
  }
  return nullptr;
}

PropertyValues DefaultPropertyValues() {
  PropertyValues values;
  for (const PropertyKey& k : kKeys) values.emplace(k.key, k.default_value);
  return values;
}

PropertyValues LoadProperties(const Database& db) {
  PropertyValues values = DefaultPropertyValues();
  Statement st = db.Prepare("SELECT [値] FROM [マスタ_プロパティ] WHERE rowid = (" +
                            std::string(kFirstRowOfKey) + ")");
  for (const PropertyKey& k : kKeys) {
    st.Reset();
    st.Bind(1, k.key);
    if (!st.Step()) continue;
    const std::string stored = st.Text(0);
    values[std::string(k.key)] =
        k.control == PropertyControl::kCheck ? (ReadsAsOne(stored) ? "1" : "0") : stored;
  }
  return values;
}

std::optional<std::string> StoredForm(const PropertyKey& key, std::string_view shown) {
  switch (key.control) {
    case PropertyControl::kCheck:
      return std::string(shown == "1" ? "1" : "0");
    case PropertyControl::kCombo:
      if (shown.empty()) return std::nullopt;
      return std::string(shown);
    case PropertyControl::kText:
      break;
  }
  if (shown.empty()) return std::nullopt;
  return Mod0000::StripLineBreaks(shown);
}

bool SaveProperties(Database& db, const PropertyValues& values, const PropertyValues* as_read) {
  Transaction tx(db);
  // Compared under the write lock: no other save can come between this and the writes.
  if (as_read && LoadProperties(db) != *as_read) {
    tx.Rollback();
    return false;
  }
  Statement update = db.Prepare("UPDATE [マスタ_プロパティ] SET [値] = ? WHERE rowid = (" +
                                std::string(kFirstRowOfKey) + ")");
  Statement insert =
      db.Prepare("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)");
  for (const PropertyKey& k : kKeys) {
    auto it = values.find(k.key);
    const std::optional<std::string> stored =
        StoredForm(k, it != values.end() ? std::string_view(it->second) : k.default_value);
    update.Reset();
    update.BindAll(stored, k.key);
    if (update.Run() > 0) continue;
    insert.Reset();
    insert.BindAll(k.key, stored);
    insert.Run();
  }
  tx.Commit();
  return true;
}

bool CompetitionSettingsForm::Form_Load() {
  return Traced("Frm0020.Form_Load", false, [&] {
    values_ = LoadProperties(db_);
    as_read_ = values_;
    old_first_day_ = values_[std::string(kFirstDayKey)];
    return true;
  });
}

const std::string& CompetitionSettingsForm::Value(std::string_view key) const {
  static const std::string kNone;
  auto it = values_.find(key);
  return it != values_.end() ? it->second : kNone;
}

void CompetitionSettingsForm::SetValue(std::string_view key, std::string value) {
  auto it = values_.find(key);
  if (it != values_.end()) it->second = std::move(value);
}

bool CompetitionSettingsForm::DateCheck(std::string_view key) {
  if (!IsDateKey(key)) return true;
  auto it = values_.find(key);
  if (it == values_.end() || Mod0000::TrimSpaces(it->second).empty()) return true;
  auto day = ReadDate(it->second, current_year_.value_or(CurrentYear()));
  if (!day) {
    MsgBox(kPropertyDateError, MsgButtons::kOk, MsgIcon::kCritical, kPropertyDateErrorTitle);
    return false;
  }
  it->second = FormatDate(*day);
  return true;
}

bool CompetitionSettingsForm::cmdOK_Click() {
  TraceScope trace("Frm0020.cmdOK_Click");
  result_ = {};
  // In the order of the boxes' indexes: 期日1 is box 13, 期日2 box 14. A date that is no date
  // is never stored: the dialog stays open on the first such box, told once.
  for (std::string_view key : {kFirstDayKey, kLastDayKey}) {
    if (!DateCheck(key)) {
      result_.unreadable_date_key = std::string(key);
      return false;
    }
  }

  bool changed = false;
  const bool saved = Traced("Frm0020.UpdateData", false, [&] {
    changed = !SaveProperties(db_, values_, &as_read_);
    if (!changed) as_read_ = LoadProperties(db_);
    return true;
  });
  if (!saved) {
    MsgBox(kPropertySaveFailed, MsgButtons::kOk, MsgIcon::kCritical);
    return false;
  }
  if (changed) {
    result_.changed_by_other = true;
    // Shown again as stored, so that nothing of the other user's save is written over.
    Form_Load();
    MsgBox(std::string(kPropertyChangedByOther) + Mod0130::kSettingsReadAgain, MsgButtons::kOk,
           MsgIcon::kExclamation);
    return false;
  }
  result_.saved = true;

  const std::string& new_first_day = Value(kFirstDayKey);
  // Compared as texts: a first day stored in another notation counts as changed (a shift by 0
  // days then rewrites the round dates in their "MM/DD" form).
  if (!new_first_day.empty() && !old_first_day_.empty() && new_first_day != old_first_day_) {
    if (MsgBox(kPropertyFirstDayChanged, MsgButtons::kYesNo, MsgIcon::kInformation) ==
        MsgAnswer::kYes) {
      result_.dates_shifted = RoundDateAutoUpdate(db_, old_first_day_, new_first_day,
                                                  current_year_.value_or(CurrentYear()));
    }
  }
  // The next OK compares with what is stored now.
  old_first_day_ = new_first_day;
  // 集計除外部門 decides who is ranked, and so who goes on into a round built before.
  views::TellNextRound(db_);

  result_.caption = CaptionFor(Mod0140::Get_Property(db_, kMeetNameKey));
  result_.record_application_enabled = Mod0140::Get_Property(db_, kUncertifiedKey) != "1";
  return true;
}

}  // namespace ryvale::setup
