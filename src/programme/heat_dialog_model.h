#pragma once
// What the heat-building dialog Frm4010 shows and does, without its window: the building steps
// an event offers, the proposed lane-draw rule, and the build with its checks and questions.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.h"

namespace Mod4000 {

// The rule-list index of the last successful build whose rule differed from the one proposed;
// kept until the program ends.
extern int16_t LastLaneRule;

// Frm4010.Change_cboRule: the rule proposed for an event name and the lane count of its last
// round with heats. A name without digits reads as 0 (a straight).
int ChangeCboRule(std::string_view eventName, int32_t lanes);

// One building step (optRound(i) and lblQualify(i)).
struct HeatStep {
  bool visible = false;
  bool qualify_visible = false;
  std::string caption;
  std::string qualify;
  int16_t target = 0;  // the round it builds (9: the prefecture-meet list)
  int32_t lanes = 0;   // lanes of that round
};

// Frm4010.cboShumoku_Click: the event as the dialog shows it.
struct HeatDialogEvent {
  int32_t event_id = 0;
  int16_t kind = 0;       // [種目種類]
  int32_t master_id = 0;  // [使用マスタID]
  std::string name;       // [種目名]
  bool b_final = false;
  HeatStep steps[2];
  int proposed_rule = 3;
};

// Reads the event; nullopt when it does not exist.
std::optional<HeatDialogEvent> LoadHeatDialogEvent(ryvale::Database& db, int32_t eventId);

// The operator's choices at "番編実行(&E)".
struct HeatBuildChoice {
  int step = -1;  // 0 or 1; -1 none selected
  bool seed_checked = false;
  std::string seed_text;  // txtLaneSeed
  int rule_index = 3;     // cboRule
};

struct HeatBuildOutcome {
  bool close = false;       // the dialog closes (a build ran)
  int16_t next_round = -1;  // NextRound
};

// Frm4010.cmdOK_Click: checks, asks, hides the dialog (hide) and builds. A stop leaves the
// dialog open and NextRound at -1.
HeatBuildOutcome BuildNextRound(ryvale::Database& db, const HeatDialogEvent* event,
                                const HeatBuildChoice& choice, const std::function<void()>& hide);

// What the main window hands the dialog: the event of an entries or track-results node and the
// round of its tab ("K1" -> 1); 0 for any other node or tab.
struct HeatDialogStart {
  int32_t sel_id = 0;
  int32_t sel_round = 0;
};
HeatDialogStart HeatDialogStartFor(std::string_view nodeKey, std::string_view roundTabKey);

// The event and round the Special menu's first draw ("自動プログラム編成") works on: the entries
// view on screen and its round tab, rounds 0 to 2 only.
std::optional<HeatDialogStart> FirstDrawTarget(std::string_view nodeKey,
                                               std::string_view roundTabKey);

// The entries node of an event ("C2" and the ID in six digits), shown after a build.
std::string EntriesNodeKey(int32_t eventId);

}  // namespace Mod4000
