#pragma once
// Turns the bytes a photo-finish device sends into blocks of records (one block per race).
//
// Until the layouts of the real devices are known every model uses the line format below.
// Lines end with LF (a CR before it is dropped); fields are separated by commas; blanks are kept
// as they stand in the fields:
//   "S"                                       starts a block (drops an unfinished one)
//   "W,<wind>"                                wind of the race, e.g. "W,+1.2"
//   "R,<place>,<lane>,<bib>,<time>"           one record, e.g. "R, 1, 4,1234,10.234"
//   "E"                                       ends the block: it is delivered
// The number of fraction digits of a record is the count of digits after the last "." of its
// time. Any other line, an over-long line, a record line with a wrong field count and records
// beyond kMaxRecords are dropped; bytes outside a block are ignored.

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
  int32_t UBoundRec() const { return static_cast<int32_t>(records.size()) - 1; }
};

class FrameParser {
 public:
  virtual ~FrameParser() = default;
  // Takes the next bytes from the port; completed blocks queue up for TakeBlock.
  virtual void Feed(std::string_view bytes) = 0;
  // The oldest completed block; false when none is waiting.
  virtual bool TakeBlock(ReceivedBlock& out) = 0;
};

class LineFrameParser : public FrameParser {
 public:
  static constexpr size_t kMaxLine = 256;
  static constexpr size_t kMaxRecords = 200;
  static constexpr size_t kMaxQueued = 16;

  void Feed(std::string_view bytes) override;
  bool TakeBlock(ReceivedBlock& out) override;

 private:
  void Line(std::string_view line);

  std::string line_;
  bool overlong_ = false;
  bool in_block_ = false;
  ReceivedBlock current_;
  std::deque<ReceivedBlock> done_;
};

// The parser of a device model (every model has the line format for now).
std::unique_ptr<FrameParser> MakeFrameParser(int model);

}  // namespace ryvale::devices
