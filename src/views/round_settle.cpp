// The settle of a track round and the settler of the commit path; see round_settle.h.

#include "views/round_settle.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "core/update_counters.h"
#include "programme/heat_building.h"
#include "ranking/overall_ranking.h"
#include "views/record_remarks.h"
#include "views/track_result_save_athletes.h"

namespace ryvale::views {
namespace {

using round_marks::RoundKey;
using round_marks::What;

// A change of who goes on from a round into a round built from it, waiting to be told.
struct Due {
  RoundKey round;
  std::shared_ptr<Mod4000::BuiltRoundWatch> before;  // who went on before the save
};
using DueList = std::vector<Due>;

std::optional<int64_t> KindOf(Database& db, int32_t event_id) {
  return db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", event_id);
}

// Views of a round drawn before a change of the meet records alone learn that its remarks
// changed: nothing else of theirs raised its counter (a field event's view locks on its entries'
// counter).
void RaiseCounterForRecords(Database& db, int32_t event_id, int16_t round, int64_t kind) {
  const std::string counter =
      kind == 2 ? Mod0130::EntryCounterColumn(2) : Mod0130::ResultCounterColumn(round);
  db.Execute("UPDATE [マスタ_実施競技_更新回数] SET [" + counter + "] = [" + counter +
                 "] + 1 WHERE [ID] = ?",
             event_id);
}

// Whether every change marked is one of `whats` (a round settled by hand has none: everything).
bool MarkedOnly(const round_marks::Mark& m, std::initializer_list<What> whats) {
  return !m.what.empty() && std::all_of(m.what.begin(), m.what.end(), [&](What w) {
    return std::find(whats.begin(), whats.end(), w) != whats.end();
  });
}

void SettleMarks(Database& db, const std::vector<round_marks::Mark>& marks,
                 const std::vector<std::string>& former_words) {
  std::vector<Mod0110::TrackRound> track;
  std::vector<Mod0110::TrackRound> rows_changed;
  std::set<int32_t> field_done;
  for (const round_marks::Mark& m : marks) {
    const std::optional<int64_t> kind = KindOf(db, m.event_id);
    if (!kind || *kind < 0 || *kind > 2) continue;
    if (*kind == 2 && !field_done.insert(m.event_id).second) continue;
    // A round without result rows has nothing to work out: no remark, no place, nobody aside on
    // a row.
    if (*kind < 2 && !db.QueryInt("SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
                                  " [ラウンド] = ? LIMIT 1",
                                  m.event_id, m.round)) {
      continue;
    }
    // Only what the marked facts can change is worked out: the records change remarks alone;
    // 通過着・通過プラス and the excluded group change who goes on and the ranks alone.
    const bool records_alone = MarkedOnly(m, {round_marks::kRecords});
    const bool ranks_alone = MarkedOnly(m, {round_marks::kQualifying, round_marks::kExcluded});
    if (!ranks_alone) {
      const int written =
          WorkOutRecordRemarks(db, m.event_id, *kind == 2 ? int16_t{2} : m.round, former_words);
      if (written > 0 && records_alone) RaiseCounterForRecords(db, m.event_id, m.round, *kind);
    }
    if (*kind < 2 && !records_alone) {
      track.push_back({m.event_id, m.round});
      if (!ranks_alone) rows_changed.push_back({m.event_id, m.round});
    }
  }
  // A failure goes to the writer whose commit this is, and the meet stays as it was.
  // A few rounds at a time: the ranking reads its rounds' rows up front, and a large import marks
  // every round of the meet.
  constexpr size_t kRoundsAtOnce = 32;
  for (size_t at = 0; at < track.size(); at += kRoundsAtOnce) {
    const auto end =
        track.begin() + static_cast<std::ptrdiff_t>(std::min(track.size(), at + kRoundsAtOnce));
    Mod0110::RankRounds(db, {track.begin() + static_cast<std::ptrdiff_t>(at), end});
  }
  for (const Mod0110::TrackRound& r : rows_changed) EndHeldAsideOnRows(db, r.eventId, r.round);
}

class CommitSettle final : public round_marks::Settler {
 public:
  std::any Before(Database& db, const RoundKey& round) override {
    auto watch = std::make_shared<Mod4000::BuiltRoundWatch>(db, round.first, round.second);
    if (!watch->Watching()) return {};
    return watch;
  }

  std::any Settle(Database& db, std::map<RoundKey, std::any> before) override {
    for (int pass = 0; pass < 3 && !round_marks::Marked(db).empty(); ++pass) SettleMarkedRounds(db);
    round_marks::UnmarkAll(db);
    DueList due;
    for (auto& [key, seen] : before) {
      auto* watch = std::any_cast<std::shared_ptr<Mod4000::BuiltRoundWatch>>(&seen);
      if (watch && (*watch)->Changed()) due.push_back({key, *watch});
    }
    return due;
  }

  void Committed(Database& db, std::any settled) override {
    DueList* due = std::any_cast<DueList>(&settled);
    std::any* notes = round_marks::Notes(db);
    if (!due || due->empty() || !notes) return;
    if (!notes->has_value()) *notes = DueList{};
    DueList& kept = std::any_cast<DueList&>(*notes);
    for (Due& d : *due) {
      // Told against who went on before the first save of them not told yet.
      auto same =
          std::find_if(kept.begin(), kept.end(), [&](const Due& k) { return k.round == d.round; });
      if (same == kept.end()) kept.push_back(std::move(d));
    }
  }
};

}  // namespace

void InstallRoundSettle() {
  static CommitSettle settle;
  round_marks::SetSettler(&settle);
}

void SettleRound(Database& db, int32_t event_id, int16_t round) {
  const std::optional<int64_t> kind = KindOf(db, event_id);
  if (!kind || *kind > 1) return;
  SettleRounds(db, {{event_id, round}});
}

void SettleRounds(Database& db, const std::vector<RoundKey>& rounds,
                  const std::vector<std::string>& former_words) {
  std::vector<round_marks::Mark> marks;
  for (const RoundKey& r : rounds) marks.push_back({r.first, r.second, {}});
  Transaction tx(db);
  SettleMarks(db, marks, former_words);
  for (const RoundKey& r : rounds) round_marks::Unmark(db, r);
  tx.Commit();
}

void SettleMarkedRounds(Database& db, const std::vector<RoundKey>& also) {
  std::vector<round_marks::Mark> marks = round_marks::Marked(db);
  for (const RoundKey& r : also) {
    if (std::none_of(marks.begin(), marks.end(), [&](const round_marks::Mark& m) {
          return m.event_id == r.first && m.round == r.second;
        })) {
      marks.push_back({r.first, r.second, {}});
    }
  }
  // A settle writes only the rounds it settles, which it marks again: settled, they are not
  // settled again unless a later write marks them.
  SettleMarks(db, marks, round_marks::FormerWords(db));
  for (const round_marks::Mark& m : marks) round_marks::Unmark(db, {m.event_id, m.round});
}

void TellNextRound(Database& db) {
  std::any* notes = round_marks::Notes(db);
  if (!notes || !notes->has_value() || db.InTransaction()) return;
  DueList due = std::move(std::any_cast<DueList&>(*notes));
  notes->reset();
  DueList waiting;
  for (Due& d : due) {
    if (!d.before->Tell()) waiting.push_back(std::move(d));
  }
  if (waiting.empty()) return;
  // A rebuild the notice ran may have left notes of its own; those waiting come first.
  if (notes->has_value()) {
    for (Due& d : std::any_cast<DueList&>(*notes)) waiting.push_back(std::move(d));
  }
  *notes = std::move(waiting);
}

}  // namespace ryvale::views
