#pragma once
// The progress panel every long job reports to: a message line, a file-name line and a bar.
// ProgressPanel holds the state; a window shows it through a ProgressDisplay (the ctlProgress
// widget). Long jobs do not return to the event loop, so Refresh paints at once.
//
// A writer reports to its own panel and mirrors it into the panel of the dialog that started it
// (pmOwnerProgress), so the operator sees the writer's progress without the writer's window.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace ryvale {

class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  // A part of the panel changed: show it (painting may wait for the event loop).
  virtual void ProgressChanged() = 0;
  // Paint now, without the event loop.
  virtual void PaintNow() = 0;
};

class ProgressPanel {
 public:
  static constexpr int kMin = 0;
  static constexpr int kInitialMax = 100;
  static constexpr const char* kInitialMsg = "保存しています";
  static constexpr const char* kInitialFileName = "保存ファイル名";

  ProgressPanel() = default;
  ProgressPanel(const ProgressPanel&) = delete;
  ProgressPanel& operator=(const ProgressPanel&) = delete;

  // None of these raises: values the bar cannot take are ignored, as the panel always did.
  int ProgressValue() const noexcept { return value_; }
  // Outside kMin..Max(): ignored, the bar keeps its value.
  void SetProgressValue(int value) noexcept;
  int Max() const noexcept { return max_; }
  // Not above kMin: ignored. A value beyond the new maximum is brought down to it.
  void SetMax(int max) noexcept;
  const std::string& Msg() const noexcept { return msg_; }
  void SetMsg(const std::string& text) noexcept;
  const std::string& FileName() const noexcept { return file_name_; }
  void SetFileName(const std::string& text) noexcept;
  void Refresh() noexcept;
  // Both lines empty and the value 0; the maximum stays.
  void Reset() noexcept;
  // The bar moves on its own, for work that tells nothing of how far it has got.
  bool Busy() const noexcept { return busy_; }
  void SetBusy(bool busy) noexcept;

  // The display told of every change (not owned; nullptr: none).
  void SetDisplay(ProgressDisplay* display) noexcept { display_ = display; }

 private:
  void Changed() noexcept;

  int value_ = kMin;
  int max_ = kInitialMax;
  std::string msg_ = kInitialMsg;
  std::string file_name_ = kInitialFileName;
  bool busy_ = false;
  ProgressDisplay* display_ = nullptr;
};

// A program run for a job that tells nothing of its progress (LibreOffice converting): for as
// long as this lives, the panel's bar moves on its own and its message is `message` followed by
// the seconds taken, counted in the wait hook Hook() gives, which calls `waiting` after.
class ProgramProgress {
 public:
  ProgramProgress(ProgressPanel* panel, std::string message, std::function<void()> waiting);
  ~ProgramProgress();
  ProgramProgress(const ProgramProgress&) = delete;
  ProgramProgress& operator=(const ProgramProgress&) = delete;

  std::function<void()> Hook();

 private:
  void Tick();

  ProgressPanel* panel_;
  std::string message_;
  std::function<void()> waiting_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  long long shown_seconds_ = -1;
};

// Copies own into owner (message, file name, maximum, then value) and refreshes owner.
// 0 done; 1 failed (no owner), the steps after the failing one skipped.
int16_t SyncOwnerProgress(const ProgressPanel& own, ProgressPanel* owner) noexcept;

// The progress side of a writer: its own panel, the panel it mirrors into, and the calls a
// writer makes while it runs. Each change is mirrored at once.
class WriterProgress {
 public:
  explicit WriterProgress(ProgressPanel& own) : own_(own) {}

  ProgressPanel& Own() { return own_; }
  // Set by the starting dialog before the job runs; null when the writer shows its own window.
  ProgressPanel* pmOwnerProgress = nullptr;

  // At the writer's load: paint its own panel and mirror once; with no owner the writer mirrors
  // into its own panel from then on.
  void Start() noexcept;
  int16_t Sync() noexcept { return SyncOwnerProgress(own_, pmOwnerProgress); }

  void Msg(const std::string& text) noexcept;
  void FileName(const std::string& text) noexcept;
  void Max(int max) noexcept;
  void Value(int value) noexcept;
  // Value + 1, when the bar can take it.
  void Step() noexcept;

 private:
  ProgressPanel& own_;
};

}  // namespace ryvale
