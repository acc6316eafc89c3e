#include "office/cell_fit.h"

#include <algorithm>

#include "core/utf8.h"

namespace ryvale::office {

namespace {

// A space of a fifth of the font size at each change, whatever the narrowing: what the layout
// puts there, measured on rendered pages (one to six changes in a cell of 56 pt at 11 pt).
constexpr double kChangeRoomEm = 0.2;

enum class Script { kOther, kLatin, kJapanese };

Script ScriptOf(char32_t cp) {
  if ((cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) {
    return Script::kLatin;
  }
  // Ideographic punctuation, kana, kanji, and the full- and half-width forms.
  if ((cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
      (cp >= 0xFF01 && cp <= 0xFFEF) || cp >= 0x20000) {
    return Script::kJapanese;
  }
  return Script::kOther;
}

}  // namespace

int ScriptChanges(std::string_view text) {
  int changes = 0;
  Script previous = Script::kOther;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      const size_t semi = text.find(';', i + 1);
      if (semi != std::string_view::npos) {
        previous = Script::kOther;
        i = semi + 1;
        continue;
      }
    }
    char32_t cp = 0;
    const size_t len = utf8::Sequence(text, i, cp);
    const Script s = len ? ScriptOf(cp) : Script::kOther;
    if (s != Script::kOther && previous != Script::kOther && s != previous) ++changes;
    previous = s;
    i += len ? len : 1;
  }
  return changes;
}

double ScriptChangeRoom(std::string_view text, double points) {
  const int changes = ScriptChanges(text);
  return changes ? changes * kChangeRoomEm * points : 0.0;
}

double UsableWidth(double width, double room) {
  return room > 0 ? std::max(width - room, width / 2) : width;
}

}  // namespace ryvale::office
