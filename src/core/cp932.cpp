#include "core/cp932.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "core/error.h"
#include "core/utf8.h"

namespace ryvale::cp932 {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw EncodingError(std::string("code page conversion not available: ") + from + " -> " + to);
    }
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts the whole input; on a bad or unconvertible sequence returns false and sets
  // bad_offset to its position in the input.
  bool Convert(std::string_view in, std::string& out, size_t& bad_offset) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    char* inp = const_cast<char*>(in.data());
    size_t inleft = in.size();
    std::array<char, 4096> buf;
    while (inleft > 0) {
      char* outp = buf.data();
      size_t outleft = buf.size();
      size_t r = iconv(cd_, &inp, &inleft, &outp, &outleft);
      out.append(buf.data(), buf.size() - outleft);
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        bad_offset = static_cast<size_t>(inp - in.data());
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t cd_;
};

constexpr char32_t kReplacement = 0xFFFD;

// Code of every BMP code point, built once by asking iconv for each; 0xFFFF = unencodable.
const std::vector<uint16_t>& CodeTable() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> t(0x10000, 0xFFFF);
    Iconv enc("CP932", "UTF-32LE");
    std::string out;
    for (uint32_t cp = 0; cp < 0x10000; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), 0, 0};
      size_t bad = 0;
      if (!enc.Convert(std::string_view(in, 4), out, bad)) continue;
      if (out.size() == 1) {
        t[cp] = static_cast<uint8_t>(out[0]);
      } else if (out.size() == 2) {
        t[cp] = static_cast<uint16_t>((static_cast<uint8_t>(out[0]) << 8) |
                                      static_cast<uint8_t>(out[1]));
      }
    }
    return t;
  }();
  return table;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Anything that is not well-formed UTF-8
// (overlong forms, surrogates, code points above U+10FFFF, sequences cut short, stray bytes)
// becomes U+FFFD, which CP932 cannot hold, one byte at a time: a lenient read of C0 8A would
// give a line feed, and a text that passed its checks would end a line once encoded.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  char32_t cp = 0;
  const size_t len = utf8::Sequence(text, i, cp);
  if (len == 0) {
    ++i;
    return kReplacement;
  }
  i += len;
  return cp;
}

}  // namespace

std::u32string ToU32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) out.push_back(NextCodePoint(utf8, i));
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char32_t cp : text) AppendUtf8(out, cp);
  return out;
}

int CodeOf(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x10000) return -1;
  uint16_t c = CodeTable()[cp];
  return c == 0xFFFF ? -1 : c;
}

std::optional<std::string> TryEncode(std::string_view utf8) {
  // Whole files go through here: write into a buffer sized once. A character never takes more
  // CP932 bytes than UTF-8 ones (two-, three- and four-byte sequences give at most two).
  const uint16_t* table = CodeTable().data();
  std::string out(utf8.size(), '\0');
  char* o = out.data();
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {
      *o++ = static_cast<char>(b);
      ++i;
      continue;
    }
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp >= 0x10000) return std::nullopt;
    const uint16_t c = table[cp];
    if (c == 0xFFFF) return std::nullopt;
    if (c >= 0x100) *o++ = static_cast<char>(c >> 8);
    *o++ = static_cast<char>(c & 0xFF);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string EncodeLossy(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    int c = CodeOf(NextCodePoint(utf8, i));
    if (c < 0) c = '?';
    if (c >= 0x100) out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

std::string FirstUnencodable(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, i);
    if (CodeOf(cp) < 0) {
      std::string s;
      AppendUtf8(s, cp);
      return s;
    }
  }
  return {};
}

bool IsEncodable(std::string_view utf8) { return TryEncode(utf8).has_value(); }

std::string Encode(std::string_view utf8) {
  auto r = TryEncode(utf8);
  if (!r) {
    throw EncodingError("文字「" + FirstUnencodable(utf8) + "」は Shift-JIS で扱えません。");
  }
  return std::move(*r);
}

std::string Decode(std::string_view bytes) {
  bool ascii = true;
  for (char ch : bytes) {
    if (static_cast<uint8_t>(ch) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return std::string(bytes);
  static std::mutex mu;
  static Iconv dec("UTF-8", "CP932");
  std::lock_guard<std::mutex> lock(mu);
  std::string out;
  size_t bad = 0;
  if (!dec.Convert(bytes, out, bad)) {
    throw EncodingError("Shift-JIS として読めないバイトがあります (位置 " + std::to_string(bad) +
                        ")");
  }
  return out;
}

size_t ByteLength(std::string_view utf8) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {
      ++n;
      ++i;
      continue;
    }
    n += ByteWidth(NextCodePoint(utf8, i));
  }
  return n;
}

namespace {

// Sort key of one character: its CP932 bytes (single-byte codes sort before double-byte lead
// bytes of the same first byte, as a byte-wise compare does), ASCII letters folded to upper case.
uint32_t JetCharKey(char32_t cp) {
  if (cp < 0x80) {
    if (cp >= 'a' && cp <= 'z') cp -= 32;
    return static_cast<uint32_t>(cp) << 8;
  }
  int c = CodeOf(cp);
  if (c < 0) return 0x1000000u + cp;  // unencodable: after everything, by code point
  if (c < 0x100) return static_cast<uint32_t>(c) << 8;
  return static_cast<uint32_t>(c);
}

}  // namespace

std::string JetKey(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Plain ASCII needs no decoding.
    const uint32_t k = b < 0x80 ? JetCharKey(text[i++]) : JetCharKey(NextCodePoint(text, i));
    out.append({static_cast<char>(k >> 24), static_cast<char>(k >> 16), static_cast<char>(k >> 8),
                static_cast<char>(k)});
  }
  return out;
}

int CompareJet(std::string_view a, std::string_view b) {
  auto key = JetCharKey;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    uint32_t ka = key(NextCodePoint(a, i));
    uint32_t kb = key(NextCodePoint(b, j));
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace ryvale::cp932
