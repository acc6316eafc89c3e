#pragma once
// The photo-finish menu commands of the main window: connect, disconnect, and the dialogs shown
// around the receiver (running order, reception status, marks, device settings).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "devices/photo_finish.h"
#include "devices/slit_video.h"

namespace ryvale::devices {

// What the commands change in the main window.
class PhotoFinishWindow {
 public:
  virtual ~PhotoFinishWindow() = default;
  virtual void ShowStrip(bool visible) = 0;
  virtual void SetCommandEnabled(std::string_view item, bool on) = 0;
  virtual void SizeControls() = 0;
  // Frm0000.Redraw_GroupStatus of whatever the window shows.
  virtual void RecolourHeatStatus() = 0;
};

// What the marking dialog Frm5040 opens with.
struct MarkingPreset {
  int32_t pmlngEventID = 0;
  int32_t pmlngRound = 0;
  int16_t pmintFlag = 0;  // 0 recorded marks, 1 entries-done marks
};
// The event of the node; the round of the selected tab on track entries (view 2) and results (4),
// 2 on a field event (5), else 0.
MarkingPreset MarkingDialogPreset(std::string_view node_key, std::string_view tab_key, int flag);

class PhotoFinishCommands {
 public:
  PhotoFinishCommands(ctlSlitVideo& rx, PhotoFinishLink& link, PhotoFinishWindow& window)
      : rx_(rx), link_(link), window_(window) {}

  // Frm0000.SetSlitVideo: the port from SlitVideo / ComPort.
  void SetSlitVideo();
  // Frm0000.mnuHanteiOnline_Click. A port that cannot be opened is reported and nothing shows
  // the link as made; false then.
  bool mnuHanteiOnline_Click();
  // Frm0000.mnuHanteiOffline_Click.
  void mnuHanteiOffline_Click();
  // Frm0000.mnuHanteiJokyo_Click: the receiver is off while the dialog is shown.
  void mnuHanteiJokyo_Click(const std::function<void()>& show_dialog);
  // Frm0000.mnuHanteiTime_Click: the receiver keeps running while the dialog is shown.
  void mnuHanteiTime_Click(const std::function<void()>& show_dialog);
  // Frm0000.mnuHanteiChecked_Click: the marking dialog on what the window shows, then the heat
  // status recoloured. The receiver, the next race and the log are left alone.
  void mnuHanteiChecked_Click(int flag, std::string_view node_key, std::string_view tab_key,
                              const std::function<void(const MarkingPreset&)>& show_dialog);
  // Frm0000.mnuHanteiSetting_Click.
  void mnuHanteiSetting_Click(const std::function<void()>& show_dialog);

  bool Connected() const { return connected_; }

 private:
  ctlSlitVideo& rx_;
  PhotoFinishLink& link_;
  PhotoFinishWindow& window_;
  bool connected_ = false;
};

// The port message of the receiver; refused names the line setting the port did not take.
std::string PortFailureText(std::string_view port, std::string_view refused = {});

}  // namespace ryvale::devices
