#include "soak/soak_step_support.h"
namespace ryvale::soak {

bool IsFileStep(const std::string& k) {
  return k == "csv" || k == "federation" || k == "mark5" || k == "nans" || k == "sheet" ||
         k == "output" || k == "readback" || k == "reopen" || k == "rank";
}

void RunFileStep(StepRun& run) { run.expect.applied = false; }
void RunSettingStep(StepRun& run) { run.expect.applied = false; }

std::optional<Step> DrawFileStep(Rng&, const World&, const MeetState&, const std::string&) {
  return std::nullopt;
}
std::optional<Step> DrawSettingStep(Rng&, const World&, const MeetState&, const std::string&) {
  return std::nullopt;
}
}  // namespace ryvale::soak
