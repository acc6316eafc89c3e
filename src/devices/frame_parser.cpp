#include "devices/frame_parser.h"

namespace ryvale::devices {
namespace {

std::vector<std::string_view> SplitCommas(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = s.find(',', start);
    if (comma == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, comma - start));
    start = comma + 1;
  }
}

int16_t FractionDigits(std::string_view time) {
  const size_t dot = time.rfind('.');
  if (dot == std::string_view::npos) return 0;
  int16_t n = 0;
  for (size_t i = dot + 1; i < time.size() && time[i] >= '0' && time[i] <= '9'; ++i) ++n;
  return n;
}

}  // namespace

void LineFrameParser::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\n') {
      if (!overlong_) {
        std::string_view line = line_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Line(line);
      }
      line_.clear();
      overlong_ = false;
    } else if (!overlong_) {
      if (line_.size() >= kMaxLine) {
        overlong_ = true;
        line_.clear();
      } else {
        line_.push_back(c);
      }
    }
  }
}

void LineFrameParser::Line(std::string_view line) {
  if (line == "S") {
    in_block_ = true;
    current_ = {};
    return;
  }
  if (!in_block_) return;
  if (line == "E") {
    in_block_ = false;
    if (done_.size() >= kMaxQueued) done_.pop_front();
    done_.push_back(std::move(current_));
    current_ = {};
    return;
  }
  if (line.substr(0, 2) == "W,") {
    current_.Wind = std::string(line.substr(2));
    return;
  }
  if (line.substr(0, 2) == "R,") {
    const auto f = SplitCommas(line.substr(2));
    if (f.size() != 4 || current_.records.size() >= kMaxRecords) return;
    current_.records.push_back(ReceivedRecord{std::string(f[0]), std::string(f[1]),
                                              std::string(f[2]), std::string(f[3]),
                                              FractionDigits(f[3])});
  }
}

bool LineFrameParser::TakeBlock(ReceivedBlock& out) {
  if (done_.empty()) return false;
  out = std::move(done_.front());
  done_.pop_front();
  return true;
}

std::unique_ptr<FrameParser> MakeFrameParser(int /*model*/) {
  return std::make_unique<LineFrameParser>();
}

}  // namespace ryvale::devices
