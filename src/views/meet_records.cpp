#include "views/meet_records.h"

#include <algorithm>

#include "core/error_handling.h"
#include "core/fault_plant.h"
#include "core/result_values.h"

namespace ryvale::views {
namespace {

// One code point from UTF-8 at i, advancing i; a stray byte counts as itself.
char32_t NextChar(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + len > s.size()) len = 1;
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return c;
}

std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out += NextChar(s, i);
  return out;
}

char32_t Fold(char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; }

bool Match(const std::u32string& t, size_t ti, const std::u32string& p, size_t pi) {
  while (pi < p.size()) {
    const char32_t pc = p[pi];
    if (pc == U'*' || pc == U'%') {
      while (pi < p.size() && (p[pi] == U'*' || p[pi] == U'%')) ++pi;
      if (pi == p.size()) return true;
      for (size_t k = ti; k <= t.size(); ++k) {
        if (Match(t, k, p, pi)) return true;
      }
      return false;
    }
    if (ti >= t.size()) return false;
    const char32_t tc = t[ti];
    if (pc == U'?' || pc == U'_') {
    } else if (pc == U'#') {
      if (tc < U'0' || tc > U'9') return false;
    } else if (pc == U'[') {
      size_t close = p.find(U']', pi + 1);
      if (close == std::u32string::npos) {
        if (Fold(tc) != U'[') return false;
      } else {
        size_t k = pi + 1;
        const bool negate = k < close && p[k] == U'!';
        if (negate) ++k;
        bool in = false;
        for (; k < close; ++k) {
          if (k + 2 < close && p[k + 1] == U'-') {
            in = in || (Fold(tc) >= Fold(p[k]) && Fold(tc) <= Fold(p[k + 2]));
            k += 2;
          } else {
            in = in || Fold(tc) == Fold(p[k]);
          }
        }
        if (in == negate) return false;
        pi = close;
      }
    } else if (Fold(pc) != Fold(tc)) {
      return false;
    }
    ++pi;
    ++ti;
  }
  return ti == t.size();
}

void EraseAll(std::string& text, const std::string& word) {
  if (word.empty()) return;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
    text.erase(at, word.size());
  }
}

std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// A time in seconds and hundredths, whether written with minutes or without (61.50, 1:01.50).
int64_t InSeconds(int64_t mark) {
  if (mark < 0 || mark > INT32_MAX / 10) return mark;
  return Mod0000::MinutesToSecondsForm(static_cast<int32_t>(mark), 2);
}

}  // namespace

bool TimedEvent(int kind, int time_display) {
  return (kind == 0 || kind == 1) &&
         (time_display == time_display::kSeconds || time_display == time_display::kMinutes);
}

int64_t RecordMarkOfTime(int64_t stored, int time_display, int timing_unit) {
  const bool shown_as_time =
      time_display == time_display::kSeconds || time_display == time_display::kMinutes;
  return shown_as_time && timing_unit == 1 ? stored * 10 : stored;
}

int64_t RecordMarkOfMaster(int64_t record, int master_unit, bool timed) {
  return timed && master_unit != 0 ? record * 10 : record;
}

RecordStanding StandingAgainst(int64_t mark, int64_t record, bool timed, bool field) {
  if (mark == 0) return RecordStanding::kShort;
  const int64_t judged = timed ? InSeconds(mark) : mark;
  const int64_t against = timed ? InSeconds(record) : record;
  if (judged == against) return RecordStanding::kTie;
  return (judged < against) != field ? RecordStanding::kNew : RecordStanding::kShort;
}

bool AccessLike(std::string_view text, std::string_view pattern) {
  return Match(Decode(text), 0, Decode(pattern), 0);
}

void MeetRecords::GetNewRecs(Database& db, int32_t event_id, int16_t kind,
                             std::string_view schema_version) {
  TracedVoid("Frm0000.GetNewRecs", [&] {
    entries_.clear();
    event_records_.clear();
    timed_ = false;
    if (schema_version <= "2007/01/02") return;
    Statement event = db.Prepare(
        "SELECT [部門名], [種目名], [種目種類] IN (0, 1) AND [タイム表示] IN (0, 1)"
        " FROM [マスタ_実施競技] WHERE [ID] = ?");
    event.BindAll(event_id);
    if (!event.Step()) return;
    CurrentDivisionName = event.Text(0);
    const std::string event_name = event.Text(1);
    // A hand-timed master's tenths compare as hundredths; marks, points and road times are the
    // same whatever its unit.
    const bool timed = event.OptInt64(2).value_or(0) != 0;
    timed_ = timed && kind != 2;
    event = Statement();
    Statement recs = db.Prepare(
        "SELECT b.[記録], h.[計測単位], h.[新記録備考表示], h.[タイ記録備考表示], h.[風力考慮なし],"
        " b.[適用部門]"
        "  FROM [マスタ_大会記録ヘッダ] AS h INNER JOIN [マスタ_大会記録本体] AS b"
        "    ON h.[ID] = b.[マスタID]"
        " WHERE b.[種目名] = ? AND b.[記録] IS NOT NULL ORDER BY b.[ID]");
    recs.BindAll(event_name);
    while (recs.Step()) {
      if (recs.IsNull(5)) continue;
      const int64_t mark = RecordMarkOfMaster(recs.Int64(0), recs.Int(1), timed);
      event_records_.push_back({recs.Text(5), NewRecEntry{"", mark, recs.Text(2), recs.Text(3),
                                                          recs.OptInt64(4).value_or(0) != 0}});
    }
    // The best record first: a remark's words follow the records' order.
    std::stable_sort(event_records_.begin(), event_records_.end(),
                     [&](const EventRecord& a, const EventRecord& b) {
                       return kind == 2 ? a.Entry.Mark > b.Entry.Mark : a.Entry.Mark < b.Entry.Mark;
                     });
    // No record of the event: no group earns a word, and its entries need not be read.
    if (event_records_.empty()) return;
    const char* table = kind == 1   ? "[マスタ_Rエントリー]"
                        : kind == 2 ? "[マスタ_フィールド]"
                                    : "[マスタ_エントリー]";
    Statement groups = db.Prepare(std::string("SELECT DISTINCT [集計部門] FROM ") + table +
                                  " WHERE [種目ID] = ?");
    groups.BindAll(event_id);
    while (groups.Step()) {
      std::string key = groups.Text(0);
      if (key.empty()) key = CurrentDivisionName;
      for (const EventRecord& rec : event_records_) {
        if (!AccessLike(key, rec.Pattern)) continue;
        entries_.push_back(rec.Entry);
        entries_.back().GroupKey = key;
      }
    }
  });
}

ComparedMark MarkComparedBy(const FieldMarks& marks, bool master_ignores_wind,
                            bool wind_measured) {
  const bool legal_best = master_ignores_wind || !wind_measured || !marks.best_wind ||
                          *marks.best_wind <= WindLimit;
  // Plant 3: the legal mark taken whenever one is stored, whatever the master.
  if (fault_plant::Planted(3) && wind_measured && marks.legal > 0) return {marks.legal, true};
  if (legal_best) return {marks.best, false};
  return {marks.legal, true};
}

std::string MeetRecords::NewRecRemark(std::string_view group_key, int64_t mark, int64_t wind,
                                      int16_t kind) const {
  if (mark == 0) return {};
  return Earned(
      group_key, [&](const NewRecEntry&) { return std::pair{mark, wind}; }, kind == 2);
}

std::string MeetRecords::FieldRemark(std::string_view group_key, const FieldMarks& marks,
                                     bool wind_measured) const {
  // The mark compared is one its master takes whatever its wind.
  return Earned(
      group_key,
      [&](const NewRecEntry& e) {
        return std::pair{MarkComparedBy(marks, e.IgnoreWind, wind_measured).mark, int64_t{0}};
      },
      true);
}

std::string MeetRecords::Earned(
    std::string_view group_key,
    const std::function<std::pair<int64_t, int64_t>(const NewRecEntry&)>& mark_of,
    bool field) const {
  std::string r;
  const auto judge = [&](const NewRecEntry& e) {
    const auto [mark, wind] = mark_of(e);
    const std::string* candidate = nullptr;
    switch (StandingAgainst(mark, e.Mark, timed_, field)) {
      case RecordStanding::kTie:
        candidate = &e.TieRemark;
        break;
      case RecordStanding::kNew:
        candidate = &e.NewRemark;
        break;
      case RecordStanding::kShort:
        break;
    }
    if (!candidate || (!e.IgnoreWind && wind > WindLimit) || candidate->empty()) return;
    EraseAll(r, *candidate);
    r = Trim(r) + " " + *candidate;
  };
  bool known = false;
  for (const NewRecEntry& e : entries_) {
    if (e.GroupKey != group_key) continue;
    known = true;
    judge(e);
  }
  // A group the rows did not hold at the redraw: the event's records that apply to it.
  if (!known) {
    for (const EventRecord& rec : event_records_) {
      if (AccessLike(group_key, rec.Pattern)) judge(rec.Entry);
    }
  }
  if (!r.empty() && r[0] != ' ') return " " + r;
  return r;
}

std::string MeetRecords::StripNewRecRemarks(std::string_view text) const {
  std::string out(text);
  for (const NewRecEntry& e : entries_) {
    EraseAll(out, e.NewRemark);
    EraseAll(out, e.TieRemark);
  }
  for (const EventRecord& rec : event_records_) {
    EraseAll(out, rec.Entry.NewRemark);
    EraseAll(out, rec.Entry.TieRemark);
  }
  for (const std::string& word : former_words_) EraseAll(out, word);
  return out;
}

std::string MeetRecords::Rebuilt(std::string_view old_text, const std::string& earned) const {
  std::string kept = StripNewRecRemarks(old_text);
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return Trim(kept + earned);
}

std::string MeetRecords::RebuildRemark(std::string_view old_text, std::string_view group_key,
                                       int64_t mark, int64_t wind, int16_t kind) const {
  return Rebuilt(old_text, NewRecRemark(group_key, mark, wind, kind));
}

std::string MeetRecords::RebuildFieldRemark(std::string_view old_text, std::string_view group_key,
                                            const FieldMarks& marks, bool wind_measured) const {
  return Rebuilt(old_text, FieldRemark(group_key, marks, wind_measured));
}

}  // namespace ryvale::views
