#pragma once
// ctlSlitVideo: the photo-finish receiver. The owner drives Poll() every 100 ms while Enabled();
// each block the device completes is parsed and handed to the DataGet handler, during which the
// members below describe it.

#include <functional>
#include <memory>
#include <string>

#include "devices/frame_parser.h"
#include "devices/serial_port.h"

namespace ryvale::devices {

inline constexpr int kPollIntervalMs = 100;

class ctlSlitVideo {
 public:
  ctlSlitVideo();

  // Device model 0..10: its serial settings and frame layout; other values are ignored.
  void SetSlitVideo(int model);
  int SlitVideo() const { return model_; }
  // The ComPort setting: a number n (/dev/ttyS{n-1}) or a device path.
  void SetCommPort(std::string port) { port_ = std::move(port); }
  const std::string& CommPort() const { return port_; }

  // Switches the poll and the port together; a port that cannot be opened does not stop the
  // poll from starting: the first poll reports it.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  // True while the port is open.
  bool PortOpen() const { return port_handle_.IsOpen(); }
  // The line setting the port did not take when it was last opened ("" when none).
  const std::string& PortRefused() const { return port_handle_.Refused(); }

  // One tick of the poll timer: reads what arrived and raises DataGet once per completed block.
  // A poll started while one runs (from a message box's event loop) does nothing.
  void Poll();

  // The block being handed out.
  int32_t UBoundRec() const { return block_.UBoundRec(); }
  const std::string& Chaku(int i) const { return block_.records.at(i).Chaku; }
  const std::string& Lane(int i) const { return block_.records.at(i).Lane; }
  const std::string& Number(int i) const { return block_.records.at(i).Number; }
  const std::string& Record(int i) const { return block_.records.at(i).Record; }
  int16_t Unit(int i) const { return block_.records.at(i).Unit; }
  const std::string& Wind() const { return block_.Wind; }
  const ReceivedBlock& Block() const { return block_; }

  // "" while receiving, "受信不可" after a poll found the port unusable.
  const std::string& StatusText() const { return status_; }

  // The DataGet handler kept the operator with a box: the blocks sent meanwhile, handed out once
  // it is answered, are told so (SentBehindABox).
  void HeldUp() { held_up_ = true; }
  // Whether the block being handed out was sent, or begun, while a block before it held the
  // operator up with a box.
  bool SentBehindABox() const { return sent_behind_; }

  std::function<void()> DataGet;
  // Shown with the error icon when a poll finds the port unusable.
  std::function<void(const std::string&)> ReportError;

 private:
  int model_ = 0;
  std::string port_ = "1";
  bool enabled_ = false;
  SerialPort port_handle_;
  std::unique_ptr<FrameParser> parser_;
  ReceivedBlock block_;
  std::string status_;
  bool polling_ = false;
  bool held_up_ = false;
  bool behind_unfinished_ = false;  // a block begun behind a box is not complete yet
  bool sent_behind_ = false;
};

}  // namespace ryvale::devices
