#include "devices/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace ryvale::devices {

std::optional<SerialSettings> SerialSettingsOfModel(int model) {
  if (model < 0 || model > 10) return std::nullopt;
  if (model <= 6) return SerialSettings{9600, 'E', 8, 1};
  if (model == 7) return SerialSettings{9600, 'N', 8, 2};
  return SerialSettings{9600, 'N', 8, 1};
}

std::string PortDevicePath(std::string_view com_port) {
  while (!com_port.empty() && com_port.front() == ' ') com_port.remove_prefix(1);
  while (!com_port.empty() && com_port.back() == ' ') com_port.remove_suffix(1);
  if (com_port.empty()) return {};
  int n = 0;
  const auto [end, ec] = std::from_chars(com_port.data(), com_port.data() + com_port.size(), n);
  if (ec == std::errc() && end == com_port.data() + com_port.size()) {
    if (n < 1) return {};
    return "/dev/ttyS" + std::to_string(n - 1);
  }
  if (com_port.substr(0, 5) != "/dev/" || com_port.find("/../") != std::string_view::npos ||
      com_port.ends_with("/.."))
    return {};
  return std::string(com_port);
}

void ApplySerialSettings(termios& t, const SerialSettings& s) {
  ::cfmakeraw(&t);
  speed_t speed = B9600;
  switch (s.baud) {
    case 4800:
      speed = B4800;
      break;
    case 19200:
      speed = B19200;
      break;
    case 38400:
      speed = B38400;
      break;
    default:
      speed = B9600;
      break;
  }
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag |= s.data_bits == 7 ? CS7 : CS8;
  if (s.parity == 'E') t.c_cflag |= PARENB;
  if (s.parity == 'O') t.c_cflag |= PARENB | PARODD;
  // A byte that fails the parity check arrives as NUL, which refuses its block; dropping or
  // stripping it would change a time without a trace.
  t.c_iflag &= ~(IGNPAR | PARMRK | ISTRIP | INPCK);
  if (t.c_cflag & PARENB) t.c_iflag |= INPCK;
  if (s.stop_bits == 2) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

std::string RefusedSetting(const termios& wanted, const termios& got, const SerialSettings& s) {
  if (::cfgetispeed(&got) != ::cfgetispeed(&wanted) ||
      ::cfgetospeed(&got) != ::cfgetospeed(&wanted)) {
    return "通信速度：" + std::to_string(s.baud);
  }
  if ((got.c_cflag & CSIZE) != (wanted.c_cflag & CSIZE)) {
    return "データビット：" + std::to_string(s.data_bits);
  }
  if ((got.c_cflag & (PARENB | PARODD)) != (wanted.c_cflag & (PARENB | PARODD)) ||
      (got.c_iflag & INPCK) != (wanted.c_iflag & INPCK)) {
    return std::string("パリティ：") + (s.parity == 'E'   ? "偶数"
                                        : s.parity == 'O' ? "奇数"
                                                          : "なし");
  }
  if ((got.c_cflag & CSTOPB) != (wanted.c_cflag & CSTOPB)) {
    return "ストップビット：" + std::to_string(s.stop_bits);
  }
  return {};
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& device, const SerialSettings& s) {
  Close();
  refused_.clear();
  if (device.empty()) return false;
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios t{};
  if (::isatty(fd) == 0 || ::tcgetattr(fd, &t) != 0) {
    ::close(fd);
    return false;
  }
  ApplySerialSettings(t, s);
  // tcsetattr succeeds when any of the settings took; a line that kept another speed, parity or
  // framing would deliver bytes that read as damaged blocks, so every setting is read back.
  termios got{};
  if (::tcsetattr(fd, TCSANOW, &t) != 0 || ::tcgetattr(fd, &got) != 0) {
    ::close(fd);
    return false;
  }
  refused_ = RefusedSetting(t, got, s);
  if (!refused_.empty()) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void SerialPort::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string SerialPort::ReadAvailable(bool& failed) {
  failed = false;
  std::string out;
  if (fd_ < 0) {
    failed = true;
    return out;
  }
  char buf[512];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) failed = true;
    break;
  }
  return out;
}

bool SerialPort::WriteAll(std::string_view bytes, int timeout_ms) {
  if (fd_ < 0) return false;
  int waited = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waited < timeout_ms) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 10);
      waited += 10;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace ryvale::devices
