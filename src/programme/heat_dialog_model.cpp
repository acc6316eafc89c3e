#include "programme/heat_dialog_model.h"

#include <string>
#include <vector>

#include "core/error_handling.h"
#include "core/master_propagation.h"
#include "core/prompter.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/text_utils.h"
#include "explorer/explorer_tree.h"
#include "programme/entry_clear.h"
#include "programme/heat_building.h"
#include "programme/lane_draw.h"
#include "ranking/result_checks.h"

namespace Mod4000 {

using ryvale::Database;
using ryvale::Statement;

int16_t LastLaneRule = 0;

namespace {
constexpr const char* kSeedOrderError = "レーンシード順指定エラーのため、処理を中止しました";
}  // namespace

int ChangeCboRule(std::string_view eventName, int32_t lanes) {
  if (lanes > 10 || LastLaneRule == kTraditionalRuleIndex) return kTraditionalRuleIndex;
  const std::string digits = Mod0000::DigitsOnly(eventName);
  // "4×100mR" reads 4100; a name without digits reads 0 (no number to convert).
  double d = 0;
  if (!digits.empty()) d = std::stod(digits);
  if (d > 200) return 2;
  if (d > 110) return 1;
  return 0;
}

namespace {

std::string Num(const std::optional<int64_t>& v) { return std::to_string(v.value_or(0)); }

}  // namespace

std::optional<HeatDialogEvent> LoadHeatDialogEvent(Database& db, int32_t eventId) {
  return ryvale::Traced("Frm4010.cboShumoku_Click", std::optional<HeatDialogEvent>(), [&] {
    Statement st = db.Prepare(
        "SELECT [種目種類], [使用マスタID], [種目名], [ラウンド呼称0], [ラウンド呼称1],"
        " [ラウンド呼称2], [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2],"
        " [通過着0], [通過着1], [通過プラス0], [通過プラス1] FROM [マスタ_実施競技] WHERE [ID] = "
        "?");
    st.BindAll(eventId);
    if (!st.Step()) return std::optional<HeatDialogEvent>();
    HeatDialogEvent ev;
    ev.event_id = eventId;
    ev.kind = static_cast<int16_t>(st.OptInt64(0).value_or(0));
    ev.master_id = static_cast<int32_t>(st.OptInt64(1).value_or(0));
    ev.name = st.Text(2);
    std::string name[3];
    std::optional<int64_t> heats[3], lanes[3];
    for (int r = 0; r < 3; ++r) {
      name[r] = ShownRoundName(st.Text(3 + r), r);
      if (const auto v = st.OptInt64(6 + r)) heats[r] = ryvale::rounds::HeatCount(v);
      if (const auto v = st.OptInt64(9 + r)) lanes[r] = ryvale::rounds::LaneCount(v, r);
    }
    const std::optional<int64_t> place[2] = {st.OptInt64(12), st.OptInt64(13)};
    const std::optional<int64_t> plus[2] = {st.OptInt64(14), st.OptInt64(15)};
    auto has_heats = [&](int r) { return heats[r].value_or(0) * lanes[r].value_or(0) > 0; };

    ev.b_final = Mod0000::IsBFinal(st.Text(4)) && has_heats(1) && has_heats(2);
    if (ev.b_final) {
      HeatStep& s0 = ev.steps[0];
      s0.visible = s0.qualify_visible = true;
      s0.caption = name[0] + "→" + name[2] + "+" + name[1];
      s0.qualify = Num(heats[0]) + "組 " + Num(place[0]) + "着+" + Num(plus[0]);
      if (place[1].value_or(0) > 0) s0.qualify += "+" + Num(place[1]) + "着";
      s0.qualify += "+" + Num(plus[1]) + " → " + Num(heats[2]) + "組+" + Num(heats[1]) + "組";
      s0.target = 2;
      s0.lanes = static_cast<int32_t>(lanes[2].value_or(0));
      HeatStep& s1 = ev.steps[1];
      s1.visible = true;
      s1.qualify_visible = false;
      s1.caption = name[1] + " から県大会出場者抽出";
      s1.target = 9;  // the list of round 9 from the B final's results
      s1.lanes = 0;
    } else {
      for (int r = 0; r < 2; ++r) {
        HeatStep& s = ev.steps[r];
        int next = -1;
        if (has_heats(r)) {
          if (has_heats(r + 1)) {
            next = r + 1;
          } else if (has_heats(2)) {
            next = 2;
          }
        }
        if (next < 0) continue;
        s.visible = s.qualify_visible = true;
        s.caption = name[r] + "→" + name[next];
        s.qualify = Num(heats[r]) + "組 " + Num(place[r]) + "着＋" + Num(plus[r]) + " → " +
                    Num(heats[next]) + "組";
        s.target = static_cast<int16_t>(next);
        s.lanes = static_cast<int32_t>(lanes[next].value_or(0));
      }
    }
    int32_t last_lanes = 0;
    for (int r = 0; r < 3; ++r) {
      if (has_heats(r)) last_lanes = static_cast<int32_t>(lanes[r].value_or(0));
    }
    ev.proposed_rule = ChangeCboRule(ev.name, last_lanes);
    return std::optional<HeatDialogEvent>(ev);
  });
}

HeatBuildOutcome BuildNextRound(Database& db, const HeatDialogEvent* event,
                                const HeatBuildChoice& choice, const std::function<void()>& hide) {
  return ryvale::Traced("Frm4010.cmdOK_Click", HeatBuildOutcome{}, [&] {
    HeatBuildOutcome out;
    if (!event || !event->steps[0].visible) {
      ryvale::MsgBox("１ラウンドしかないため、自動番組編成はできません", ryvale::MsgButtons::kOk,
                     ryvale::MsgIcon::kCritical, "自動番組編成");
      return out;
    }
    // A step the event does not offer counts as none chosen.
    if (choice.step < 0 || choice.step > 1 || !event->steps[choice.step].visible) {
      ryvale::MsgBox("自動番組編成するラウンドを選択してください", ryvale::MsgButtons::kOk,
                     ryvale::MsgIcon::kCritical, "自動番組編成");
      return out;
    }
    const auto s = static_cast<int16_t>(choice.step);
    const HeatStep& step = event->steps[s];
    const int32_t id = event->event_id;
    // A seed order that would leave a qualifier out is refused before anything is asked, and the
    // dialog stays open for it to be put right.
    if (choice.seed_checked) {
      if (const auto fault = SeedOrderFault(db, id, s, choice.seed_text)) {
        ryvale::MsgBox(std::string(kSeedOrderError) + "\r\n" + *fault, ryvale::MsgButtons::kOk,
                       ryvale::MsgIcon::kCritical);
        return out;
      }
    }
    if (!Mod4060::RankCheck(db, {id}, {s}, {})) return out;
    // A build that would place nobody would only empty the next round: the operator is told why
    // instead, and nothing changes.
    if (step.target != 9 && TellsNobodyPlaced(db, id, s)) return out;

    Mod0190::EntryCmptUpdate(db, id, step.target, event->master_id, event->kind);
    if (event->b_final) Mod0190::EntryCmptUpdate(db, id, 1, event->master_id, event->kind);

    std::vector<int16_t> target_rounds = {step.target};
    if (event->b_final && s == 0) target_rounds = {1, 2};
    std::string seed_text = choice.seed_checked ? choice.seed_text : "";
    if (seed_text.empty() && choice.rule_index >= 0 && choice.rule_index <= 3) {
      const char* caption = kLaneRuleCaptions[choice.rule_index];
      if (!LaneRuleTable(caption, step.lanes).empty()) seed_text = caption;
    }
    // Entries and results typed into the rounds built are overwritten: they are named, also
    // when another user typed them while the question was open (the dialog is still up then).
    int16_t built = -1;
    if (!AskAndWriteOver(
            db, id, target_rounds,
            [&](const Overwritten& held) {
              return "上書きしますか？" + AbsentNamed(db, id, held.rounds);
            },
            [&](const Overwritten& agreed) {
              built = Banhen(db, id, s, seed_text, &agreed, hide);
              return built != kBuildMoreTyped;
            })) {
      return out;
    }
    out.close = true;
    out.next_round = built;
    if (out.next_round < 0) {
      ryvale::MsgBox(kSeedOrderError, ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical);
    } else if (choice.rule_index != event->proposed_rule) {
      LastLaneRule = static_cast<int16_t>(choice.rule_index);
    }
    return out;
  });
}

HeatDialogStart HeatDialogStartFor(std::string_view nodeKey, std::string_view roundTabKey) {
  HeatDialogStart start;
  const int view = ryvale::explorer::ViewDigit(nodeKey);
  if (view != static_cast<int>(ryvale::explorer::ViewKind::TrackEntry) &&
      view != static_cast<int>(ryvale::explorer::ViewKind::TrackResult)) {
    return start;
  }
  start.sel_id = static_cast<int32_t>(ryvale::explorer::RecordId(nodeKey).value_or(0));
  if (roundTabKey.size() >= 2) {
    const std::string digits = Mod0000::DigitsOnly(roundTabKey.substr(1));
    if (!digits.empty() && digits.size() < 4) start.sel_round = std::stoi(digits);
  }
  return start;
}

std::optional<HeatDialogStart> FirstDrawTarget(std::string_view nodeKey,
                                               std::string_view roundTabKey) {
  if (ryvale::explorer::ViewDigit(nodeKey) !=
          static_cast<int>(ryvale::explorer::ViewKind::TrackEntry) ||
      roundTabKey.size() < 2 || roundTabKey[0] != 'K') {
    return std::nullopt;
  }
  const HeatDialogStart start = HeatDialogStartFor(nodeKey, roundTabKey);
  if (start.sel_id <= 0 || start.sel_round < 0 || start.sel_round > 2) return std::nullopt;
  return start;
}

std::string EntriesNodeKey(int32_t eventId) {
  std::string digits = std::to_string(eventId);
  if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
  return "C2" + digits;
}

}  // namespace Mod4000
