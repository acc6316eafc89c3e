#include "devices/send_simulation.h"

#include <charconv>

#include "core/settings_keys.h"
#include "devices/serial_port.h"

namespace ryvale::devices {

std::string FormatBlock(const std::string& wind, const std::vector<SimulatedRecord>& records) {
  std::string out = "S\r\n";
  if (!wind.empty()) out += "W," + wind + "\r\n";
  for (const SimulatedRecord& r : records) {
    out += "R," + r.place + "," + r.lane + "," + r.bib + "," + r.time + "\r\n";
  }
  out += "E," + std::to_string(records.size()) + "\r\n";
  return out;
}

std::string BlockBytes(std::string_view typed) {
  std::string out;
  std::string line;
  auto end_line = [&] {
    if (!line.empty()) out += line + "\r\n";
    line.clear();
  };
  for (size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == '\r' || c == '\n') {
      end_line();
      if (c == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  end_line();
  return out;
}

SendTarget SendTargetOf(const clsIniIO& settings) {
  SendTarget t;
  t.com_port = settings.GetIni(settings::kSlitVideo, "ComPort", "1");
  const std::string model = settings.GetIni(settings::kSlitVideo, "SlitVideo", "0");
  int v = 0;
  const auto r = std::from_chars(model.data(), model.data() + model.size(), v);
  t.model = r.ec == std::errc() && r.ptr == model.data() + model.size() ? v : -1;
  return t;
}

std::string SendToPort(const SendTarget& target, std::string_view bytes) {
  const std::optional<SerialSettings> line = SerialSettingsOfModel(target.model);
  if (!line) return "判定機の機種の設定が正しくありません。";
  const std::string device = PortDevicePath(target.com_port);
  if (device.empty()) return "通信ポートの設定が正しくありません: " + target.com_port;
  SerialPort port;
  if (!port.Open(device, *line)) {
    return "通信ポートを開けませんでした: " + device +
           (port.Refused().empty() ? "" : "（" + port.Refused() + "を受け付けません）");
  }
  if (!port.WriteAll(bytes)) return "送信できませんでした: " + device;
  return "";
}

}  // namespace ryvale::devices
