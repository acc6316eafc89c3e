#pragma once
// Turns the bytes a photo-finish device sends into blocks of records (one block per race).
//
// Until the layouts of the real devices are known every model uses the line format below.
// Lines end with LF (a CR before it is dropped); fields are separated by commas; blanks are kept
// as they stand in the fields:
//   "S"                                       starts a block
//   "W,<wind>"                                wind of the race, e.g. "W,+1.2"
//   "R,<place>,<lane>,<bib>,<time>"           one record, e.g. "R, 1, 4,1234,10.234"
//   "E,<count>"                               ends the block; count is its number of "R" lines
//                                             in decimal digits (blanks around it allowed),
//                                             e.g. "E,8"
// The number of fraction digits of a record is the count of digits after the last "." of its
// time. A block is delivered whole or refused whole: it is refused (delivered with the reason in
// Refused and nothing else) when its end line does not give the number of its record lines, or
// when it holds any other line, an over-long line, a record line with a wrong field count, a
// byte below 0x20 or 0x7F (a byte with a parity error arrives as NUL), a second wind line or
// more than kMaxRecords records. Any line starting with "E" ends a block. A block that a new "S"
// cuts short is refused, and so are "W" and "R" lines outside a block (their start line was
// damaged) when an end line follows them; other bytes outside a block are ignored.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ryvale::devices {

struct ReceivedRecord {
  std::string Chaku;
  std::string Lane;
  std::string Number;
  std::string Record;
  int16_t Unit = 0;
};

struct ReceivedBlock {
  std::vector<ReceivedRecord> records;
  std::string Wind;
  // Why a damaged block was refused ("" for a sound block); a refused block holds nothing else.
  std::string Refused;
  int32_t UBoundRec() const { return static_cast<int32_t>(records.size()) - 1; }
};

class FrameParser {
 public:
  virtual ~FrameParser() = default;
  // Takes the next bytes from the port; completed blocks queue up for TakeBlock.
  virtual void Feed(std::string_view bytes) = 0;
  // The oldest completed block; false when none is waiting.
  virtual bool TakeBlock(ReceivedBlock& out) = 0;
  // True when nothing has arrived of a block not completed yet (a line not ended may be one).
  virtual bool Between() const = 0;
};

class LineFrameParser : public FrameParser {
 public:
  static constexpr size_t kMaxLine = 256;
  static constexpr size_t kMaxRecords = 200;
  static constexpr size_t kMaxQueued = 16;

  void Feed(std::string_view bytes) override;
  bool TakeBlock(ReceivedBlock& out) override;
  bool Between() const override { return !in_block_ && !orphan_ && line_.empty() && !overlong_; }

 private:
  void Line(std::string_view line);
  // Keeps the first damage of the open block.
  void Damage(std::string why);
  void Deliver(ReceivedBlock block);
  void Refuse();

  std::string line_;
  bool overlong_ = false;
  bool in_block_ = false;
  bool wind_seen_ = false;
  bool orphan_ = false;  // lines of a block seen outside one
  size_t records_seen_ = 0;
  std::string damage_;
  ReceivedBlock current_;
  std::deque<ReceivedBlock> done_;
};

// The parser of a device model (every model has the line format for now).
std::unique_ptr<FrameParser> MakeFrameParser(int model);

}  // namespace ryvale::devices
