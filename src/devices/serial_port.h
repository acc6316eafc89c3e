#pragma once
// The serial port of the photo-finish device: POSIX termios, raw, non-blocking reads.

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

namespace ryvale::devices {

struct SerialSettings {
  int baud = 9600;
  char parity = 'E';  // 'E' even, 'N' none
  int data_bits = 8;
  int stop_bits = 1;
  bool operator==(const SerialSettings&) const = default;
};

// Settings of device model 0..10: "9600,E,8,1" for 0 to 6, "9600,N,8,2" for 7, "9600,N,8,1" for
// 8 to 10. A model outside 0..10 is refused.
std::optional<SerialSettings> SerialSettingsOfModel(int model);

// The device a ComPort setting names: a plain number n is /dev/ttyS{n-1}; anything else must be
// an absolute path under /dev (so a settings file cannot make the receiver open an arbitrary
// file). Empty when the setting names no usable device.
std::string PortDevicePath(std::string_view com_port);

// Raw mode with the settings' speed, parity, data and stop bits, no flow control, reads that
// return at once. With parity the input is checked: a byte that fails arrives as NUL.
void ApplySerialSettings(termios& t, const SerialSettings& settings);

// The setting of s that the line read back as `got` did not take ("パリティ：偶数"), after
// `wanted` was set; "" when all took.
std::string RefusedSetting(const termios& wanted, const termios& got, const SerialSettings& s);

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens and configures the device; false (and closed) when either fails, or when the device
  // did not take one of the settings (Refused() names it).
  bool Open(const std::string& device, const SerialSettings& settings);
  // The setting the last Open found refused ("" when none was).
  const std::string& Refused() const { return refused_; }
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // What has arrived since the last read, without waiting. Sets `failed` on a read error.
  std::string ReadAvailable(bool& failed);
  // Writes every byte, waiting (at most timeout_ms in all) while the port's buffer is full;
  // false when the port is closed, fails or stays full.
  bool WriteAll(std::string_view bytes, int timeout_ms = 5000);
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string refused_;
};

}  // namespace ryvale::devices
