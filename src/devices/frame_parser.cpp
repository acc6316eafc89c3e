#include "devices/frame_parser.h"

#include <algorithm>
#include <cstdio>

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

bool IsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// The line as the log and the operator can be shown it: printable ASCII as it stands, every
// other byte as <XX>, so that a damaged byte is seen and no stray byte reaches a message or the
// log.
std::string Visible(std::string_view line) {
  std::string out;
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      out += hex;
    }
  }
  return out;
}

// The count of an end line: decimal digits with blanks around them; -1 when it is not that.
int64_t EndCount(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 9) return -1;
  int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

void LineFrameParser::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\n') {
      if (overlong_) {
        if (in_block_) Damage("長すぎる行があります");
      } else {
        std::string_view line = line_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Line(line);
      }
      line_.clear();
      overlong_ = false;
    } else if (!overlong_) {
      // The limit counts the line without the CR that may end it.
      if (line_.size() >= kMaxLine && !(c == '\r' && line_.size() == kMaxLine)) {
        overlong_ = true;
        line_.clear();
      } else {
        line_.push_back(c);
      }
    }
  }
}

void LineFrameParser::Damage(std::string why) {
  if (damage_.empty()) damage_ = std::move(why);
}

void LineFrameParser::Deliver(ReceivedBlock block) {
  if (done_.size() >= kMaxQueued) done_.pop_front();
  done_.push_back(std::move(block));
}

void LineFrameParser::Refuse() {
  ReceivedBlock refused;
  refused.Refused = std::move(damage_);
  Deliver(std::move(refused));
}

void LineFrameParser::Line(std::string_view line) {
  if (line == "S") {
    if (in_block_) {
      Damage("終了行のないまま次のブロックが始まりました");
      Refuse();
    }
    in_block_ = true;
    orphan_ = false;
    current_ = {};
    damage_.clear();
    wind_seen_ = false;
    records_seen_ = 0;
    return;
  }
  // Every line of the format that starts with "E" ends a block, so that a damaged end line is
  // reported at once.
  const bool end = !line.empty() && line.front() == 'E';
  if (!in_block_) {
    // Lines of a block whose start line was damaged: refused at its end line.
    if (line.substr(0, 2) == "R," || line.substr(0, 2) == "W,") {
      orphan_ = true;
    } else if (end && orphan_) {
      orphan_ = false;
      damage_ = "開始行のないブロックがありました";
      Refuse();
    }
    return;
  }
  const bool control = std::any_of(line.begin(), line.end(), IsControl);
  if (control) Damage("不正な文字を含む行: " + Visible(line));
  if (end) {
    in_block_ = false;
    const int64_t count = !control && line.substr(0, 2) == "E," ? EndCount(line.substr(2)) : -1;
    if (count < 0) {
      Damage("終了行に記録の件数がありません: " + Visible(line));
    } else if (static_cast<size_t>(count) != records_seen_) {
      Damage("記録行 " + std::to_string(records_seen_) + " 件に対し、終了行の件数は " +
             std::to_string(count) + " 件です");
    }
    records_seen_ = 0;
    if (damage_.empty()) {
      Deliver(std::move(current_));
    } else {
      Refuse();
    }
    current_ = {};
    return;
  }
  if (control) return;
  if (line.substr(0, 2) == "W,") {
    if (wind_seen_) {
      Damage("風の行が二つあります: " + Visible(line));
      return;
    }
    wind_seen_ = true;
    current_.Wind = std::string(line.substr(2));
    return;
  }
  if (line.substr(0, 2) == "R,") {
    ++records_seen_;
    const auto f = SplitCommas(line.substr(2));
    if (f.size() != 4) {
      Damage("項目の数が正しくない記録行: " + Visible(line));
      return;
    }
    if (current_.records.size() >= kMaxRecords) {
      Damage("記録行が " + std::to_string(kMaxRecords) + " 件を超えています");
      return;
    }
    current_.records.push_back(ReceivedRecord{std::string(f[0]), std::string(f[1]),
                                              std::string(f[2]), std::string(f[3]),
                                              FractionDigits(f[3])});
    return;
  }
  Damage("不正な行: " + Visible(line));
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
