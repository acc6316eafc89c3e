#include "devices/slit_video.h"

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
  if (!enabled_) return;
  bool failed = false;
  const std::string bytes = port_handle_.ReadAvailable(failed);
  if (failed) {
    enabled_ = false;
    port_handle_.Close();
    status_ = "受信不可";
    if (ReportError)
      ReportError("シリアルポート '" + port_ + "' が無効です\r判定機からの受信ができません");
    return;
  }
  parser_->Feed(bytes);
  while (parser_->TakeBlock(block_)) {
    if (DataGet) DataGet();
    if (!enabled_) break;
  }
}

}  // namespace ryvale::devices
