#include "setup/about_box.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

#include "core/office_probes.h"
#include "core/version.h"

namespace ryvale::setup {

namespace {

constexpr std::array<std::string_view, 10> kHiddenSpecialItems = {
    "mnuSpecialCertif",    "mnuSpecialBar0",      "mnuSpecialBar4",  "mnuSpecialAutoPG",
    "mnuSpecialRanking",   "mnuSpecialBar5",      "mnuSpetialHoshu", "mnuSpecialProgOld",
    "mnuSpecialRankMatch", "mnuSpecialTimeTable",
};

}  // namespace

std::string TitleYearLabel() { return std::to_string(RYVALE_VERSION_MAJOR) + "年度版"; }

std::string VersionLabel() { return "バージョン " + VersionText(); }

std::string DescriptionLabel() {
  return std::string("アプリケーションの説明") + "\r\n" + kAboutDescription;
}

std::string OfficeVersionLine(int steps, std::string_view word, std::string_view excel,
                              std::string_view access) {
  std::string line;
  if (steps >= 1) line += "Word Ver:" + std::string(word);
  if (steps >= 2) line += "  Excel Ver:" + std::string(excel);
  if (steps >= 3) line += "  Access Ver:" + std::string(access);
  return line;
}

std::span<const std::string_view> HiddenSpecialItems() { return kHiddenSpecialItems; }

struct OfficeProbes::State {
  std::array<Probe, 3> probes;
  std::atomic<bool> closed{false};
  mutable std::mutex mutex;
  int steps = 0;
  std::array<std::string, 3> versions;
};

OfficeProbes::OfficeProbes(Probe word, Probe excel, Probe access)
    : state_(std::make_shared<State>()) {
  state_->probes = {word ? std::move(word) : Probe(&Mod0190::WordVersion),
                    excel ? std::move(excel) : Probe(&Mod0200::ExcelVersion),
                    access ? std::move(access) : Probe(&Mod0200::AccessVersion)};
}

OfficeProbes::~OfficeProbes() { Close(); }

void OfficeProbes::Start() {
  if (started_) return;
  started_ = true;
  // The worker owns the state with the box: a probe may outlive a box closed in the meantime.
  std::thread([state = state_] {
    for (int i = 0; i < 3; ++i) {
      if (state->closed) return;
      std::string version;
      try {
        version = state->probes[i]();
      } catch (...) {
        version.clear();  // a probe that fails reports a missing program
      }
      std::lock_guard<std::mutex> lock(state->mutex);
      state->versions[i] = std::move(version);
      state->steps = i + 1;
    }
  }).detach();
}

void OfficeProbes::Close() { state_->closed = true; }

int OfficeProbes::Steps() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->steps;
}

std::string OfficeProbes::Line() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return OfficeVersionLine(state_->steps, state_->versions[0], state_->versions[1],
                           state_->versions[2]);
}

}  // namespace ryvale::setup
