// The photo-finish frame parser: whatever bytes arrive, feeding them in pieces gives the same
// blocks as feeding them at once, every block stays within the parser's bounds, and each record's
// fraction-digit count agrees with its time field. A refused block holds nothing but its reason,
// which is printable; a delivered block holds no control character, and written out again in the
// line format it reads back as the same block. The parser is between blocks, fed whole or in
// pieces alike, exactly when an end line after its last line would complete no block.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/frame_parser.h"
#include "fuzz_support.h"

namespace ryvale::fuzz {
namespace {

std::vector<devices::ReceivedBlock> Drain(devices::LineFrameParser& p) {
  std::vector<devices::ReceivedBlock> out;
  devices::ReceivedBlock b;
  while (p.TakeBlock(b)) out.push_back(b);
  return out;
}

bool Same(const devices::ReceivedBlock& a, const devices::ReceivedBlock& b) {
  if (a.Wind != b.Wind || a.Refused != b.Refused || a.records.size() != b.records.size())
    return false;
  for (size_t i = 0; i < a.records.size(); ++i) {
    const auto &x = a.records[i], &y = b.records[i];
    if (x.Chaku != y.Chaku || x.Lane != y.Lane || x.Number != y.Number || x.Record != y.Record ||
        x.Unit != y.Unit)
      return false;
  }
  return true;
}

bool HasControl(std::string_view s) {
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

// The block in the line format.
std::string Written(const devices::ReceivedBlock& b) {
  std::string out = "S\r\n";
  if (!b.Wind.empty()) out += "W," + b.Wind + "\r\n";
  for (const auto& r : b.records)
    out += "R," + r.Chaku + "," + r.Lane + "," + r.Number + "," + r.Record + "\r\n";
  return out + "E," + std::to_string(b.records.size()) + "\r\n";
}

}  // namespace
}  // namespace ryvale::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  devices::LineFrameParser whole;
  whole.Feed(bytes);
  devices::LineFrameParser pieces;
  const size_t step = size == 0 ? 1 : 1 + data[0] % 7;
  for (size_t i = 0; i < size; i += step) pieces.Feed(bytes.substr(i, step));
  FUZZ_CHECK(whole.Between() == pieces.Between(), "split feeding changed whether a block is open");
  const auto a = fuzz::Drain(whole);
  const auto b = fuzz::Drain(pieces);
  {
    // The last line ended: an end line completes the block open then, and nothing otherwise.
    pieces.Feed("\n");
    fuzz::Drain(pieces);
    const bool between = pieces.Between();
    pieces.Feed("E\n");
    FUZZ_CHECK(fuzz::Drain(pieces).size() == (between ? 0u : 1u),
               "the parser was between blocks and was not, or the other way round");
  }
  FUZZ_CHECK(a.size() == b.size(), "split feeding changed the number of blocks");
  FUZZ_CHECK(a.size() <= devices::LineFrameParser::kMaxQueued, "queue beyond its bound");
  for (size_t i = 0; i < a.size(); ++i) {
    FUZZ_CHECK(fuzz::Same(a[i], b[i]), "split feeding changed a block");
    FUZZ_CHECK(a[i].records.size() <= devices::LineFrameParser::kMaxRecords, "too many records");
    FUZZ_CHECK(a[i].Wind.size() < devices::LineFrameParser::kMaxLine, "wind beyond a line");
    if (!a[i].Refused.empty()) {
      FUZZ_CHECK(a[i].records.empty() && a[i].Wind.empty(), "a refused block holds data");
      FUZZ_CHECK(fuzz::IsValidUtf8(a[i].Refused) && !fuzz::HasControl(a[i].Refused),
                 "a reason that cannot be shown");
      continue;
    }
    FUZZ_CHECK(!fuzz::HasControl(a[i].Wind), "a control character in the wind");
    devices::LineFrameParser again;
    again.Feed(fuzz::Written(a[i]));
    const auto back = fuzz::Drain(again);
    FUZZ_CHECK(back.size() == 1 && fuzz::Same(back[0], a[i]),
               "a block written out reads back otherwise");
    for (const auto& r : a[i].records) {
      FUZZ_CHECK(!fuzz::HasControl(r.Chaku + r.Lane + r.Number + r.Record),
                 "a control character in a record");
      const size_t dot = r.Record.rfind('.');
      int16_t digits = 0;
      if (dot != std::string::npos)
        for (size_t k = dot + 1; k < r.Record.size() && r.Record[k] >= '0' && r.Record[k] <= '9';
             ++k)
          ++digits;
      FUZZ_CHECK(r.Unit == digits, "fraction digits disagree with the time");
    }
  }
  return 0;
}
