#include "setup/byte_limited_text.h"

#include <algorithm>

#include "core/cp932.h"

namespace ryvale::setup {

namespace {

size_t Bytes(std::u32string_view text) {
  size_t n = 0;
  for (char32_t c : text) n += static_cast<size_t>(cp932::ByteWidth(c));
  return n;
}

}  // namespace

LimitedEdit FitEdit(std::u32string_view before, std::u32string_view after, size_t cursor,
                    size_t limit) {
  LimitedEdit out;
  cursor = std::min(cursor, after.size());
  // The text after the cursor is what the edit kept of the end; what lies between the common
  // beginning and the cursor is what it inserted.
  const size_t kept_end = std::min(after.size() - cursor, before.size());
  size_t common = 0;
  while (common < cursor && common < before.size() - kept_end && before[common] == after[common]) {
    ++common;
  }
  const std::u32string_view inserted = after.substr(common, cursor - common);

  for (char32_t c : inserted) {
    if (cp932::CodeOf(c) < 0) {
      out.verdict = LimitVerdict::kUnencodable;
      out.unencodable = c;
      out.text = before;
      return out;
    }
  }
  out.text = after;
  out.cursor = cursor;
  if (inserted.empty() || Bytes(after) <= limit) return out;

  const size_t base = Bytes(after) - Bytes(inserted);
  const size_t room = base < limit ? limit - base : 0;
  size_t take = 0, used = 0;
  while (take < inserted.size()) {
    const size_t w = static_cast<size_t>(cp932::ByteWidth(inserted[take]));
    if (used + w > room) break;
    used += w;
    ++take;
  }
  if (take == 0) {
    out.verdict = LimitVerdict::kRefused;
    out.text = before;
    out.cursor = common;
    return out;
  }
  out.verdict = LimitVerdict::kClipped;
  out.text = std::u32string(after.substr(0, common)) + std::u32string(inserted.substr(0, take)) +
             std::u32string(after.substr(cursor));
  out.cursor = common + take;
  return out;
}

}  // namespace ryvale::setup
