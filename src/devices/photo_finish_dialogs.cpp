#include "devices/photo_finish_dialogs.h"

#include <algorithm>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/schema.h"
#include "core/update_counters.h"
#include "views/grid_layout.h"

namespace ryvale::devices {
namespace {

constexpr const char* kStraightOfRound =
    "IIF(s.[ラウンド] = 0, e.[バック0], IIF(s.[ラウンド] = 1, e.[バック1], e.[バック2]))";

int RoundColumnIndex(int64_t round) { return round == 0 ? 0 : round == 1 ? 1 : 2; }

// The last five characters of five spaces and the text.
std::string Right5(const std::string& text) {
  std::u32string s = cp932::ToU32("     " + text);
  return cp932::ToUtf8(std::u32string_view(s).substr(s.size() - 5));
}

// One line per heat digit of `flags`; `marker` before the heats whose digit has `bit`.
void AppendHeatLines(std::vector<HeatLine>& out, int64_t id, std::string_view flags,
                     const std::string& name, int bit, const char* marker) {
  for (size_t h = 1; h <= flags.size(); ++h) {
    const char c = flags[h - 1];
    const int digit = (c >= '0' && c <= '9') ? c - '0' : 0;
    std::string label = name + std::to_string(h) + "組";
    out.push_back(
        {std::string((digit & bit) != 0 ? marker : ReceptionStatus::kPendingMarker) + label, id,
         static_cast<int>(h), std::move(label)});
  }
}

void SetMarker(HeatLine& line, bool marked, const char* marker) {
  line.text = (marked ? marker : ReceptionStatus::kPendingMarker) + line.label;
}

std::u32string SortKey(const std::string& text) {
  std::u32string s = cp932::ToU32(text);
  return s.substr(0, std::min<size_t>(11, s.size()));
}

}  // namespace

void RunningOrder::ListRefresh(int tab) {
  TracedVoid("Frm5010.ListRefresh", [&] {
    items_.clear();
    Statement st = db_.Prepare(
        std::string(
            "SELECT s.[ID], s.[ラウンド], IFNULL(e.[部門名], ''), IFNULL(e.[種目名], ''),"
            " IFNULL(e.[日付0], ''), IFNULL(e.[日付1], ''), IFNULL(e.[日付2], ''),"
            " IFNULL(e.[開始時刻0], ''), IFNULL(e.[開始時刻1], ''), IFNULL(e.[開始時刻2], ''),"
            " IFNULL(e.[ラウンド呼称0], ''), IFNULL(e.[ラウンド呼称1], ''),"
            " IFNULL(e.[ラウンド呼称2], '')"
            "  FROM [マスタ_実施競技] AS e INNER JOIN [マスタ_写真判定状況] AS s"
            "    ON e.[ID] = s.[種目ID] WHERE ") +
        kStraightOfRound + " = ? ORDER BY s.[順序], s.[ID]");
    st.BindAll(tab);
    while (st.Step()) {
      const int c = RoundColumnIndex(st.Int64(1));
      items_.push_back({Right5(st.Text(4 + c)) + " " + Right5(st.Text(7 + c)) + " " + st.Text(2) +
                            " " + st.Text(3) + " " + st.Text(10 + c),
                        st.Int64(0)});
    }
  });
}

RunningOrder::Buttons RunningOrder::ButtonsFor(int k) const {
  const int n = static_cast<int>(items_.size());
  if (k < 0 || k >= n) return {};
  return {k > 0, k < n - 1};
}

int RunningOrder::MoveUp(int k) {
  if (k <= 0 || k >= static_cast<int>(items_.size())) return k;
  std::swap(items_[k], items_[k - 1]);
  return k - 1;
}

int RunningOrder::MoveDown(int k) {
  if (k < 0 || k + 1 >= static_cast<int>(items_.size())) return k;
  std::swap(items_[k], items_[k + 1]);
  return k + 1;
}

void RunningOrder::AutoSort() {
  const size_t n = items_.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t a = i + 1; a < n; ++a)
      if (SortKey(items_[i].text) > SortKey(items_[a].text)) std::swap(items_[i], items_[a]);
}

void RunningOrder::Apply() {
  TracedVoid("Frm5010.cmdApply_Click", [&] {
    Transaction tx(db_);
    for (size_t k = 0; k < items_.size(); ++k)
      db_.Execute("UPDATE [マスタ_写真判定状況] SET [順序] = ? WHERE [ID] = ?",
                  static_cast<int64_t>(k), items_[k].id);
    tx.Commit();
  });
}

std::vector<StraightRound> StraightRounds(Database& db, int straight) {
  std::vector<StraightRound> rounds;
  Statement st = db.Prepare(
      std::string("SELECT s.[ID], s.[種目ID], s.[ラウンド], IFNULL(s.[状況], ''),"
                  " IFNULL(e.[部門名], ''), IFNULL(e.[種目名], ''), IFNULL(e.[ラウンド呼称0], ''),"
                  " IFNULL(e.[ラウンド呼称1], ''), IFNULL(e.[ラウンド呼称2], '')"
                  "  FROM [マスタ_実施競技] AS e INNER JOIN [マスタ_写真判定状況] AS s"
                  "    ON e.[ID] = s.[種目ID]"
                  " WHERE e.[種目種類] IN (0, 1) AND ") +
      kStraightOfRound + " = ? ORDER BY s.[順序], s.[ID]");
  st.BindAll(straight);
  while (st.Step()) {
    const int round = static_cast<int>(st.Int64(2));
    rounds.push_back(
        {st.Int64(0), static_cast<int32_t>(st.Int64(1)), round, st.Text(3),
         st.Text(4) + " " + st.Text(5) + " " + st.Text(6 + RoundColumnIndex(round)) + " "});
  }
  return rounds;
}

void ReceptionStatus::RefreshScreen(int tab) {
  TracedVoid("Frm5020.RefreshScreen", [&] {
    lines_.clear();
    for (const StraightRound& r : StraightRounds(db_, tab)) {
      AppendHeatLines(lines_, r.status_id, r.flags, r.name, HeatStatusFlag::Received,
                      kReceivedMarker);
    }
  });
}

void ReceptionStatus::JokyoSet(const std::vector<int>& selected, int flag) {
  TracedVoid("Frm5020.JokyoSet", [&] {
    Transaction tx(db_);
    std::vector<size_t> changed;
    for (const int i : selected) {
      if (i < 0 || static_cast<size_t>(i) >= lines_.size()) continue;
      const HeatLine& line = lines_[static_cast<size_t>(i)];
      std::optional<std::string> flags = db_.QueryText(
          "SELECT IFNULL([状況], '') FROM [マスタ_写真判定状況] WHERE [ID] = ?", line.id);
      if (!flags || !ChangeHeatStatusBit(*flags, line.heat, HeatStatusFlag::Received, flag == 1))
        continue;
      db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ? WHERE [ID] = ?", *flags, line.id);
      changed.push_back(static_cast<size_t>(i));
    }
    tx.Commit();
    for (const size_t i : changed) SetMarker(lines_[i], flag == 1, kReceivedMarker);
  });
}

ItemList HeatMarkSetting::Rounds(int32_t event_id, int32_t round) {
  return Mod3000::EventRoundItems(db_, EventRoundCode(event_id, round));
}

void HeatMarkSetting::RefreshHeats(int32_t code) {
  TracedVoid("Frm5040.RefreshHeats", [&] {
    lines_.clear();
    event_id_ = EventOfCode(code);
    round_ = RoundOfCode(code);
    const std::optional<int64_t> kind =
        db_.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", event_id_);
    if (!kind) return;
    field_ = *kind == 2;
    if (field_) {
      // A file of an older schema keeps no mark for a field event: nothing to list.
      if (!schema::Keeps(db_, schema::LaterPart::kRecordedMark)) return;
      const std::string digit = std::to_string(views::LeadingNumber(
          db_.QueryText("SELECT IFNULL([記録済状況], '') FROM [マスタ_実施競技] WHERE [ID] = ?",
                        event_id_)
              .value_or("")));
      AppendHeatLines(lines_, event_id_, digit, "", Bit(), Marker());
      return;
    }
    Statement st = db_.Prepare(
        "SELECT [ID], IFNULL([状況], '') FROM [マスタ_写真判定状況]"
        " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [ID]");
    st.BindAll(event_id_, round_);
    if (st.Step()) AppendHeatLines(lines_, st.Int64(0), st.Text(1), "", Bit(), Marker());
  });
}

void HeatMarkSetting::Mark(const std::vector<int>& selected, bool on) {
  TracedVoid("Frm5040.JokyoSet", [&] {
    const CheckKind kind = flag_ == 1 ? CheckKind::EntryDone : CheckKind::Recorded;
    Transaction tx(db_);
    std::vector<size_t> changed;
    for (const int i : selected) {
      if (i < 0 || static_cast<size_t>(i) >= lines_.size()) continue;
      const HeatLine& line = lines_[static_cast<size_t>(i)];
      if (field_) {
        const std::optional<std::string> stored = db_.QueryText(
            "SELECT IFNULL([記録済状況], '') FROM [マスタ_実施競技] WHERE [ID] = ?", line.id);
        if (!stored) continue;
        std::string digit = std::to_string(views::LeadingNumber(*stored) & 7);
        const int before = *ChangeHeatStatusBit(digit, 1, Bit(), on);
        db_.Execute("UPDATE [マスタ_実施競技] SET [記録済状況] = ? WHERE [ID] = ?", digit, line.id);
        // A field event is logged as heat 1 of its round 2.
        if (on && (before & Bit()) == 0) Mod5000::CheckDateInsert(db_, event_id_, 2, 1, kind);
      } else {
        std::optional<std::string> flags = db_.QueryText(
            "SELECT IFNULL([状況], '') FROM [マスタ_写真判定状況] WHERE [ID] = ?", line.id);
        if (!flags) continue;
        const std::optional<int> before = ChangeHeatStatusBit(*flags, line.heat, Bit(), on);
        if (!before) continue;
        db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ? WHERE [ID] = ?", *flags, line.id);
        if (on && (*before & Bit()) == 0) {
          Mod5000::CheckDateInsert(db_, event_id_, round_, line.heat, kind);
        }
      }
      changed.push_back(static_cast<size_t>(i));
    }
    // As the marks of the grid's pop-up and the batch: a view drawn before the mark refuses its
    // next save and shows the heats marked. The field view locks on its entry counter.
    const int round = field_ ? 2 : round_;
    if (!changed.empty()) {
      if (flag_ == 1 || field_) {
        Mod0130::RaiseEntryCounter(db_, event_id_, round);
      } else {
        Mod0130::RaiseResultCounter(db_, event_id_, round);
      }
    }
    tx.Commit();
    for (const size_t i : changed) SetMarker(lines_[i], on, Marker());
  });
}

}  // namespace ryvale::devices
