#include "core/schema_limits.h"

#include <functional>
#include <unordered_map>
#include <utility>

#include "core/globals.h"
#include "core/text_utils.h"

namespace ryvale::schema {

namespace {

// Names, readings, affiliations, team names and meet-record texts grew from 20 to 30 bytes with
// "2010/01/01"; prefectures from 6 to 12 bytes with "2009/01/01".
constexpr std::string_view kNamesGrew = "2010/01/01";
constexpr std::string_view kPrefectureGrew = "2009/01/01";

struct Compact {
  const char* table;
  const char* column;
  int bytes;
  int older_bytes = 0;  // 0: unchanged
  std::string_view older_before = {};
  // The digits that follow the column stem; empty for a single column.
  std::string_view suffixes = {};
};

constexpr const char* kEvents = "マスタ_実施競技";
constexpr const char* kEntries = "マスタ_エントリー";
constexpr const char* kRelays = "マスタ_Rエントリー";
constexpr const char* kTrack = "マスタ_トラック記録";
constexpr const char* kField = "マスタ_フィールド";
constexpr const char* kCompetitors = "マスタ_競技者詳細";
constexpr const char* kRecordHeads = "マスタ_大会記録ヘッダ";
constexpr const char* kRecords = "マスタ_大会記録本体";

constexpr Compact kLimits[] = {
    {kEvents, "部門名", 20},
    {kEvents, "種目名", 20},
    {kEvents, "規格", 20},
    {kEvents, "番編対象部門", 20},
    {kEvents, "記録済状況", 1},
    {kEvents, "ラウンド呼称", 10, 0, {}, "012"},
    {kEvents, "日付", 5, 0, {}, "012"},
    {kEvents, "開始時刻", 5, 0, {}, "012"},
    {kEvents, "招集時刻", 5, 0, {}, "012"},

    {kEntries, "競技者名", 30, 20, kNamesGrew},
    {kEntries, "競技者名カナ", 30, 20, kNamesGrew},
    {kEntries, "学年", 4},
    {kEntries, "所属", 30, 20, kNamesGrew},
    {kEntries, "所属カナ", 30, 20, kNamesGrew},
    {kEntries, "都道府県", 12, 6, kPrefectureGrew},
    {kEntries, "集計部門", 20},
    {kEntries, "参考記録", 10},

    {kRelays, "チーム名", 30, 20, kNamesGrew},
    {kRelays, "チーム名カナ", 30, 20, kNamesGrew},
    {kRelays, "都道府県", 12, 6, kPrefectureGrew},
    {kRelays, "集計部門", 20},
    // A prefix of the team name, so never longer than it.
    {kRelays, "集計所属名", 30, 20, kNamesGrew},
    {kRelays, "参考記録", 10},
    {kRelays, "競技者名", 30, 20, kNamesGrew, "12345678"},
    {kRelays, "競技者名カナ", 30, 20, kNamesGrew, "12345678"},
    {kRelays, "学年", 4, 0, {}, "12345678"},

    {kTrack, "失格棄権", 8},
    {kTrack, "備考", 30},
    {kTrack, "順位集計部門", 20},

    {kField, "競技者名", 30, 20, kNamesGrew},
    {kField, "競技者名カナ", 30, 20, kNamesGrew},
    {kField, "学年", 4},
    {kField, "所属", 30, 20, kNamesGrew},
    {kField, "所属カナ", 30, 20, kNamesGrew},
    {kField, "都道府県", 12, 6, kPrefectureGrew},
    {kField, "集計部門", 20},
    {kField, "失格棄権", 8},
    {kField, "備考", 30},

    // One status digit per heat, up to 99 heats.
    {"マスタ_写真判定状況", "状況", 99},
    {"マスタ_失格棄権", "失格棄権コード", 8},

    {"マスタ_競技者M名称", "マスタ名称", 50},
    {kCompetitors, "競技者名", 30, 20, kNamesGrew},
    {kCompetitors, "競技者名カナ", 30, 20, kNamesGrew},
    {kCompetitors, "学年", 4},
    {kCompetitors, "所属", 30, 20, kNamesGrew},
    {kCompetitors, "所属カナ", 30, 20, kNamesGrew},
    {kCompetitors, "都道府県", 12, 6, kPrefectureGrew},

    {kRecordHeads, "マスタ名称", 50},
    {kRecordHeads, "新記録備考表示", 10},
    {kRecordHeads, "タイ記録備考表示", 10},

    {kRecords, "適用部門", 30, 20, kNamesGrew},
    {kRecords, "種目名", 30, 20, kNamesGrew},
    {kRecords, "樹立日", 16},
    {kRecords, "競技者名", 30, 20, kNamesGrew},
    {kRecords, "所属", 30, 20, kNamesGrew},
    {kRecords, "都道府県", 12, 6, kPrefectureGrew},
    {kRecords, "リレーオーダー", 30, 20, kNamesGrew, "1234"},

    // An athlete's key: a team name widened, with its slot where two teams share it.
    {"保留_組外選手", "選手", 80},
    {"保留_組外選手", "失格棄権", 8},
    {"保留_組外選手", "備考", 30},

    {"マスタ_グラウンドコンディション", "天候", 6},
    {"マスタ_グラウンドコンディション", "風向", 6},
    {"マスタ_グラウンドコンディション", "備考", 20},

    // "所属別選択" and a number is the longest key the program writes. The values carry whole
    // saved selections of affiliations and have no limit.
    {"マスタ_プロパティ", "プロパティ名", 50},

    // As long as the dialog boxes they fill.
    {"マスタ_種目", "種目名称", 20},
    {"マスタ_部門", "部門名称", 20},
    {"更新日", "更新日", 10},
};

std::vector<TextLimit> Expand() {
  std::vector<TextLimit> out;
  for (const Compact& c : kLimits) {
    const int older = c.older_bytes ? c.older_bytes : c.bytes;
    if (c.suffixes.empty()) {
      out.push_back({c.table, c.column, c.bytes, older, c.older_before});
      continue;
    }
    for (char digit : c.suffixes) {
      out.push_back({c.table, std::string(c.column) + digit, c.bytes, older, c.older_before});
    }
  }
  return out;
}

// A table and column as the index finds them: views of the limits' own names, or of the names
// asked for, so that a look-up builds no string (imports ask for every text they write).
using Names = std::pair<std::string_view, std::string_view>;
struct NamesHash {
  size_t operator()(const Names& n) const {
    const size_t h = std::hash<std::string_view>()(n.first);
    return h ^
           (std::hash<std::string_view>()(n.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

const std::unordered_map<Names, const TextLimit*, NamesHash>& Index() {
  static const std::unordered_map<Names, const TextLimit*, NamesHash> index = [] {
    std::unordered_map<Names, const TextLimit*, NamesHash> m;
    for (const TextLimit& limit : TextLimits()) m.emplace(Names(limit.table, limit.column), &limit);
    return m;
  }();
  return index;
}

}  // namespace

const std::vector<TextLimit>& TextLimits() {
  static const std::vector<TextLimit> limits = Expand();
  return limits;
}

int TextByteLimit(std::string_view table, std::string_view column, std::string_view schema_date) {
  const auto& index = Index();
  auto it = index.find(Names(table, column));
  if (it == index.end()) return 0;
  const TextLimit& limit = *it->second;
  if (!limit.older_before.empty() && schema_date < limit.older_before) return limit.older_bytes;
  return limit.bytes;
}

std::optional<std::string> FitToColumn(std::string_view table, std::string_view column,
                                       std::string_view text) {
  const std::string_view schema =
      SchemaVersion.empty() ? std::string_view(kCurrentSchemaDate) : SchemaVersion;
  const int limit = TextByteLimit(table, column, schema);
  // A CP932 form is never longer than the UTF-8 form: a text that fits in UTF-8 needs no cut.
  std::string v = (limit > 0 && text.size() > static_cast<size_t>(limit))
                      ? Mod0000::LeftAnsi(text, limit)
                      : std::string(text);
  if (v.empty()) return std::nullopt;
  return v;
}

}  // namespace ryvale::schema
