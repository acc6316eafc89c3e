#include "devices/photo_finish_commands.h"

#include "core/error_handling.h"
#include "core/ini_file.h"
#include "core/prompter.h"
#include "core/settings_keys.h"
#include "views/grid_layout.h"

namespace ryvale::devices {
namespace {

int ModelSetting() {
  const std::string v = SettingsFile.GetIni(settings::kSlitVideo, "SlitVideo", "0");
  try {
    size_t used = 0;
    const int m = std::stoi(v, &used);
    if (used == v.size()) return m;
  } catch (...) {
  }
  throw Error(errnum::kTypeMismatch, "判定機の機種 '" + v + "' は数値ではありません");
}

}  // namespace

std::string PortFailureText(std::string_view port, std::string_view refused) {
  std::string text = "シリアルポート '" + std::string(port) + "' が無効です\r";
  if (!refused.empty()) {
    text += "ポートが設定（" + std::string(refused) + "）を受け付けませんでした\r";
  }
  return text + "判定機からの受信ができません";
}

MarkingPreset MarkingDialogPreset(std::string_view node_key, std::string_view tab_key, int flag) {
  MarkingPreset p;
  p.pmlngEventID = views::NodeRecordId(node_key);
  p.pmintFlag = static_cast<int16_t>(flag);
  const char kind = node_key.size() > 1 ? node_key[1] : ' ';
  if (kind == '2' || kind == '4') {
    // As the recolouring reads the tab: no tab stands for the final.
    p.pmlngRound = tab_key.empty() ? 2 : views::LeadingNumber(tab_key.substr(1));
  } else if (kind == '5') {
    p.pmlngRound = 2;
  }
  return p;
}

void PhotoFinishCommands::SetSlitVideo() {
  TracedVoid("Frm0000.SetSlitVideo",
             [&] { rx_.SetCommPort(SettingsFile.GetIni(settings::kSlitVideo, "ComPort", "1")); });
}

bool PhotoFinishCommands::mnuHanteiOnline_Click() {
  return Traced("Frm0000.mnuHanteiOnline_Click", false, [&] {
    rx_.SetSlitVideo(ModelSetting());
    rx_.SetEnabled(true);
    if (!rx_.PortOpen()) {
      rx_.SetEnabled(false);
      MsgBox(PortFailureText(rx_.CommPort(), rx_.PortRefused()), MsgButtons::kOk,
             MsgIcon::kCritical);
      return false;
    }
    link_.GetNextShumoku();
    window_.ShowStrip(true);
    window_.SizeControls();
    window_.SetCommandEnabled("mnuHanteiOnline", false);
    window_.SetCommandEnabled("mnuHanteiOffline", true);
    window_.SetCommandEnabled("mnuHanteiSetting", false);
    connected_ = true;
    link_.WriteHanteiLog("接続");
    return true;
  });
}

void PhotoFinishCommands::mnuHanteiOffline_Click() {
  TracedVoid("Frm0000.mnuHanteiOffline_Click", [&] {
    window_.ShowStrip(false);
    rx_.SetEnabled(false);
    window_.SizeControls();
    window_.SetCommandEnabled("mnuHanteiOnline", true);
    window_.SetCommandEnabled("mnuHanteiOffline", false);
    window_.SetCommandEnabled("mnuHanteiSetting", true);
    connected_ = false;
  });
}

void PhotoFinishCommands::mnuHanteiJokyo_Click(const std::function<void()>& show_dialog) {
  TracedVoid("Frm0000.mnuHanteiJokyo_Click", [&] {
    const bool was = rx_.Enabled();
    rx_.SetEnabled(false);
    show_dialog();
    link_.GetNextShumoku();
    link_.WriteHanteiLog("データ取得状況照会更新");
    rx_.SetEnabled(was);
    window_.RecolourHeatStatus();
  });
}

void PhotoFinishCommands::mnuHanteiTime_Click(const std::function<void()>& show_dialog) {
  TracedVoid("Frm0000.mnuHanteiTime_Click", [&] {
    const bool was = rx_.Enabled();
    show_dialog();
    link_.GetNextShumoku();
    link_.WriteHanteiLog("順序設定");
    rx_.SetEnabled(was);
  });
}

void PhotoFinishCommands::mnuHanteiChecked_Click(
    int flag, std::string_view node_key, std::string_view tab_key,
    const std::function<void(const MarkingPreset&)>& show_dialog) {
  TracedVoid("Frm0000.mnuHanteiChecked_Click", [&] {
    show_dialog(MarkingDialogPreset(node_key, tab_key, flag));
    window_.RecolourHeatStatus();
  });
}

void PhotoFinishCommands::mnuHanteiSetting_Click(const std::function<void()>& show_dialog) {
  TracedVoid("Frm0000.mnuHanteiSetting_Click", [&] {
    const bool was = rx_.Enabled();
    show_dialog();
    SetSlitVideo();
    rx_.SetEnabled(was);
  });
}

}  // namespace ryvale::devices
