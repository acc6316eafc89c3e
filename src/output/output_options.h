#pragma once
// The check boxes of the programme and print dialogs whose first tick comes from the
// competition's defaults (the properties of the settings tab "プロ出力既定値"): caption, property
// and the writer parameter each one sets.

#include <array>
#include <map>
#include <vector>

#include "core/database.h"
#include "output/programme_docx.h"

namespace ryvale::output {

enum class Option {
  kKaiPage,   // pmblnKaiPage
  kBest8,     // pmblnBest8
  kKenDisp,   // pmblnKenDisp
  kRubyName,  // pmbytRubyName
  kRubyTeam,  // pmbytRubyTeam
  kDistOpen,  // pmbytDistOpen
  kKenMae,    // pmbytKenMae
  kPrtGR,     // pmblnPrtGR
  kSepRound,  // pmblnSepRound
  kDspTime,   // pmblnDspTime
  kField,     // pmblnField
  kPassDisp,  // pmblnPassDisp
  kRetsu5,    // pmintRetsu 5, else 4
};

struct OptionBox {
  Option option;
  const char* control;   // the check box's name
  const char* property;  // its default in [マスタ_プロパティ]
  const char* caption;
};

// Every such box, in the order the programme dialog shows them.
extern const std::array<OptionBox, 13> kOptionBoxes;
const OptionBox& Box(Option option);

// The boxes of the programme dialog (all of them) and of the print dialog.
std::vector<Option> ProgrammeDialogOptions();
std::vector<Option> PrintDialogOptions();

using OptionTicks = std::map<Option, bool>;

// The first tick of each box: its property is "1" (any other value, none or no row: not ticked).
OptionTicks DefaultTicks(ryvale::Database& db, const std::vector<Option>& options);

// Sets the writer parameter of every box in ticks; parameters of other boxes stay as they are.
void ApplyTicks(const OptionTicks& ticks, Frm9460::Params& p);

}  // namespace ryvale::output
