#include "devices/send_simulation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "devices/frame_parser.h"
#include "support/temp_dir.h"

namespace ryvale::devices {
namespace {

// The bytes waiting on the other end of a pseudo-terminal.
std::string Drain(int fd) {
  std::string out;
  char buf[256];
  for (int quiet = 0; quiet < 20;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      quiet = 0;
    } else {
      ++quiet;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return out;
}

class SendSimulationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, name_, nullptr, nullptr), 0);
    // Reads on the master side must not block the drain.
    struct termios t {};
    ASSERT_EQ(tcgetattr(slave_, &t), 0);
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &t), 0);
    ASSERT_EQ(fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK), 0);
    ini_ = clsIniIO(dir_.path() / "QUARLE.ini");
  }
  void TearDown() override {
    close(slave_);
    close(master_);
  }

  test::TempDir dir_;
  int master_ = -1;
  int slave_ = -1;
  char name_[128] = {};
  clsIniIO ini_;
};

TEST_F(SendSimulationTest, ATypedBlockArrivesAsTheReceiverParsesIt) {
  const std::vector<SimulatedRecord> records = {
      {" 1", " 4", "1234", "10.234"}, {" 2", " 7", "", "10.51"}, {" 3", " 2", "88", "DNF"}};
  const std::string block = FormatBlock("+1.2", records);
  EXPECT_EQ(block,
            "S\r\nW,+1.2\r\nR, 1, 4,1234,10.234\r\nR, 2, 7,,10.51\r\nR, 3, 2,88,DNF\r\nE,3\r\n");
  // The operator's box holds LF line ends and maybe a blank line or no final line end.
  std::string typed;
  for (char c : block) {
    if (c != '\r') typed += c;
  }
  typed.insert(typed.find("R, 2"), "\n");
  typed.pop_back();
  EXPECT_EQ(BlockBytes(typed), block);

  ASSERT_TRUE(ini_.SaveIni("SlitVideo", "ComPort", name_));
  ASSERT_TRUE(ini_.SaveIni("SlitVideo", "SlitVideo", "8"));
  const SendTarget target = SendTargetOf(ini_);
  EXPECT_EQ(target.com_port, name_);
  EXPECT_EQ(target.model, 8);
  EXPECT_EQ(SendToPort(target, BlockBytes(typed)), "");

  LineFrameParser parser;
  parser.Feed(Drain(master_));
  ReceivedBlock got;
  ASSERT_TRUE(parser.TakeBlock(got));
  EXPECT_EQ(got.Refused, "");
  EXPECT_EQ(got.Wind, "+1.2");
  ASSERT_EQ(got.records.size(), 3u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(got.records[i].Chaku, records[i].place) << i;
    EXPECT_EQ(got.records[i].Lane, records[i].lane) << i;
    EXPECT_EQ(got.records[i].Number, records[i].bib) << i;
    EXPECT_EQ(got.records[i].Record, records[i].time) << i;
  }
  EXPECT_FALSE(parser.TakeBlock(got));
}

TEST_F(SendSimulationTest, SettingsThatNameNoUsablePortAreToldAndNothingIsSent) {
  struct Case {
    const char* com_port;
    const char* model;
    const char* told;
  };
  const Case cases[] = {
      {"/etc/passwd", "0", "通信ポートの設定が正しくありません: /etc/passwd"},
      {"/dev/ttyRyvaleMissing", "0", "通信ポートを開けませんでした: /dev/ttyRyvaleMissing"},
      {nullptr, "11", "判定機の機種の設定が正しくありません。"},
      {nullptr, "x", "判定機の機種の設定が正しくありません。"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ini_.SaveIni("SlitVideo", "ComPort", c.com_port ? c.com_port : name_));
    ASSERT_TRUE(ini_.SaveIni("SlitVideo", "SlitVideo", c.model));
    EXPECT_EQ(SendToPort(SendTargetOf(ini_), "S\r\nE,0\r\n"), c.told) << c.told;
  }
  // The pseudo-terminal does not take the parity of model 0.
  ASSERT_TRUE(ini_.SaveIni("SlitVideo", "ComPort", name_));
  ASSERT_TRUE(ini_.SaveIni("SlitVideo", "SlitVideo", "0"));
  EXPECT_EQ(
      SendToPort(SendTargetOf(ini_), "S\r\nE,0\r\n"),
      std::string("通信ポートを開けませんでした: ") + name_ + "（パリティ：偶数を受け付けません）");
  EXPECT_EQ(Drain(master_), "");
  // Without settings: port 1 (/dev/ttyS0), model 0.
  const SendTarget fallback = SendTargetOf(clsIniIO(dir_.path() / "none.ini"));
  EXPECT_EQ(fallback.com_port, "1");
  EXPECT_EQ(fallback.model, 0);
}

}  // namespace
}  // namespace ryvale::devices
