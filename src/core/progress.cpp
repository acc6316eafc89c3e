#include "core/progress.h"

namespace ryvale {

void ProgressPanel::Changed() noexcept {
  if (!display_) return;
  try {
    display_->ProgressChanged();
  } catch (...) {
  }
}

void ProgressPanel::SetProgressValue(int value) noexcept {
  if (value < kMin || value > max_ || value == value_) return;
  value_ = value;
  Changed();
}

void ProgressPanel::SetMax(int max) noexcept {
  if (max <= kMin || max == max_) return;
  max_ = max;
  if (value_ > max_) value_ = max_;
  Changed();
}

void ProgressPanel::SetMsg(const std::string& text) noexcept {
  try {
    msg_ = text;
  } catch (...) {
    return;
  }
  Changed();
}

void ProgressPanel::SetFileName(const std::string& text) noexcept {
  try {
    file_name_ = text;
  } catch (...) {
    return;
  }
  Changed();
}

void ProgressPanel::Refresh() noexcept {
  if (!display_) return;
  try {
    display_->PaintNow();
  } catch (...) {
  }
}

void ProgressPanel::Reset() noexcept {
  msg_.clear();
  file_name_.clear();
  value_ = kMin;
  Changed();
}

void ProgressPanel::SetBusy(bool busy) noexcept {
  if (busy == busy_) return;
  busy_ = busy;
  Changed();
}

ProgramProgress::ProgramProgress(ProgressPanel* panel, std::string message,
                                 std::function<void()> waiting)
    : panel_(panel), message_(std::move(message)), waiting_(std::move(waiting)) {
  if (!panel_) return;
  panel_->SetBusy(true);
  Tick();
}

ProgramProgress::~ProgramProgress() {
  if (panel_) panel_->SetBusy(false);
}

std::function<void()> ProgramProgress::Hook() {
  return [this] {
    Tick();
    if (waiting_) waiting_();
  };
}

void ProgramProgress::Tick() {
  if (!panel_) return;
  const long long seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_)
          .count();
  if (seconds == shown_seconds_) return;
  shown_seconds_ = seconds;
  try {
    panel_->SetMsg(message_ + "（" + std::to_string(seconds) + "秒）");
  } catch (...) {
  }
  panel_->Refresh();
}

int16_t SyncOwnerProgress(const ProgressPanel& own, ProgressPanel* owner) noexcept {
  if (!owner) return 1;
  if (owner == &own) {
    owner->Refresh();
    return 0;
  }
  owner->SetMsg(own.Msg());
  owner->SetFileName(own.FileName());
  // The maximum first, or a value above the owner's old maximum would be refused.
  owner->SetMax(own.Max());
  owner->SetProgressValue(own.ProgressValue());
  owner->Refresh();
  return 0;
}

void WriterProgress::Start() noexcept {
  own_.Refresh();
  if (Sync() == 1) pmOwnerProgress = &own_;
}

void WriterProgress::Msg(const std::string& text) noexcept {
  own_.SetMsg(text);
  Sync();
}

void WriterProgress::FileName(const std::string& text) noexcept {
  own_.SetFileName(text);
  Sync();
}

void WriterProgress::Max(int max) noexcept {
  own_.SetMax(max);
  Sync();
}

void WriterProgress::Value(int value) noexcept {
  own_.SetProgressValue(value);
  Sync();
}

void WriterProgress::Step() noexcept { Value(own_.ProgressValue() + 1); }

}  // namespace ryvale
