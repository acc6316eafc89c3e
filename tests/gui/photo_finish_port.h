#pragma once
// The photo-finish device for the main window tests: a pseudo-terminal made its port, and blocks
// written to it and polled for until what they store is there.

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "gui/app/main_window.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/window_test_support.h"

namespace ryvale::test {

// A pseudo-terminal made the photo-finish port of the settings file `ini` (8: the slit video).
inline void PhotoFinishPort(const std::filesystem::path& ini, int& master, int& slave) {
  char port[128] = {};
  ASSERT_EQ(openpty(&master, &slave, port, nullptr, nullptr), 0);
  std::ofstream(ini, std::ios::binary | std::ios::app)
      << "[SlitVideo]\r\nComPort=" << port << "\r\nSlitVideo=8\r\n";
}

// The frames sent to the port and polled for until `stored` holds (about two seconds at the
// most); whether it came to hold.
inline bool Receive(Frm0000& w, int master, const std::string& frames,
                    const std::function<bool()>& stored) {
  EXPECT_EQ(write(master, frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
  for (int i = 0; i < 200; ++i) {
    usleep(10000);
    w.PhotoFinish().receiver().Poll();
    Settle();
    if (stored()) return true;
  }
  return false;
}

}  // namespace ryvale::test
