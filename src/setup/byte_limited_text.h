#pragma once
// What an edit box limited in CP932 bytes makes of an edit: typing into a full box is refused, a
// paste keeps as much of its text as fits (never half a double-byte character), and a deletion is
// always taken, even from a text that was longer than the limit when it was loaded.

#include <cstddef>
#include <string>
#include <string_view>

namespace ryvale::setup {

enum class LimitVerdict {
  kFits,         // the edit is taken as it is
  kClipped,      // the inserted text was shortened to fit
  kRefused,      // nothing of the inserted text fits
  kUnencodable,  // the inserted text holds a character CP932 cannot hold
};

struct LimitedEdit {
  LimitVerdict verdict = LimitVerdict::kFits;
  std::u32string text;  // the box's text after the edit
  size_t cursor = 0;    // the cursor after the edit
  char32_t unencodable = 0;
};

// before: the text before the edit; after, cursor: the text the edit gives and the cursor after
// it (the end of the inserted text). limit: CP932 bytes.
LimitedEdit FitEdit(std::u32string_view before, std::u32string_view after, size_t cursor,
                    size_t limit);

}  // namespace ryvale::setup
