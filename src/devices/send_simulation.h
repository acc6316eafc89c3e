#pragma once
// Frm9340 without its window: the photo-finish send simulation. It sends a race block, typed by
// the operator in the line format the receiver reads (devices/frame_parser.h), to the serial port
// of the settings, so that a second machine (or this one through a null-modem cable) can try the
// reception without a device.

#include <string>
#include <string_view>
#include <vector>

#include "core/ini_file.h"

namespace ryvale::devices {

// One record line of a block: place, lane, bib and time as they are sent.
struct SimulatedRecord {
  std::string place;
  std::string lane;
  std::string bib;
  std::string time;
};

// A whole block: "S", the wind line when wind is not empty, the record lines and "E,<count>",
// each line ended by CR LF.
std::string FormatBlock(const std::string& wind, const std::vector<SimulatedRecord>& records);

// What the operator typed, as it goes out: every line ended by CR LF (CR, LF or CR LF typed),
// blank lines dropped.
std::string BlockBytes(std::string_view typed);

// The port and device model of the settings: [SlitVideo] ComPort (default "1") and SlitVideo
// (default "0").
struct SendTarget {
  std::string com_port;  // as the settings give it
  int model = 0;
};
SendTarget SendTargetOf(const clsIniIO& settings);

// Sends bytes on the target's port with the model's line settings. "" when all went out, else
// what the operator is told.
std::string SendToPort(const SendTarget& target, std::string_view bytes);

}  // namespace ryvale::devices
