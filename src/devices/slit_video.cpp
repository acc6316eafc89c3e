#include "devices/slit_video.h"

#include <utility>

#include "devices/photo_finish_commands.h"

namespace ryvale::devices {

ctlSlitVideo::ctlSlitVideo() : parser_(MakeFrameParser(0)) {}

void ctlSlitVideo::SetSlitVideo(int model) {
  if (!SerialSettingsOfModel(model)) return;
  model_ = model;
  parser_ = MakeFrameParser(model);
}

void ctlSlitVideo::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on) {
    status_.clear();
    parser_ = MakeFrameParser(model_);
    port_handle_.Open(PortDevicePath(port_), *SerialSettingsOfModel(model_));
  } else {
    port_handle_.Close();
  }
}

void ctlSlitVideo::Poll() {
  // A message box shown while a block is handed out runs the poll timer again; that poll waits
  // for the next tick, and what arrived stays in the port until then.
  if (!enabled_ || polling_) return;
  polling_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{polling_};
  // What arrives while a handed-out block holds the operator up waits in the port: it is read
  // here, once the box is answered.
  bool behind = std::exchange(held_up_, false) || behind_unfinished_;
  bool failed = false;
  const std::string bytes = port_handle_.ReadAvailable(failed);
  if (failed) {
    enabled_ = false;
    port_handle_.Close();
    status_ = "受信不可";
    if (ReportError) ReportError(PortFailureText(port_, port_handle_.Refused()));
    return;
  }
  // Fed in pieces too short to complete more blocks than the parser queues (a line of two
  // bytes at least completes one at most), so that no block of a long read is dropped.
  constexpr size_t kPiece = 2 * LineFrameParser::kMaxQueued;
  for (size_t at = 0; at < bytes.size() && enabled_; at += kPiece) {
    parser_->Feed(std::string_view(bytes).substr(at, kPiece));
    while (parser_->TakeBlock(block_)) {
      sent_behind_ = behind;
      if (DataGet) DataGet();
      sent_behind_ = false;
      // The blocks queued behind a box are handed out as it closes.
      behind = behind || held_up_;
      if (!enabled_) break;
    }
  }
  behind_unfinished_ = behind && !parser_->Between();
}

}  // namespace ryvale::devices
