// CP932 and the width/kana conversions: decoding any bytes then encoding and decoding again
// gives the same text; the encoder refuses what is not well-formed UTF-8; the conversions keep
// text well-formed and storable and are stable when applied twice.

#include <optional>
#include <string>

#include "core/cp932.h"
#include "core/error.h"
#include "core/width_kana.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::fuzz;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as a CP932 file would hold them.
  std::optional<std::string> decoded;
  try {
    decoded = cp932::Decode(bytes);
  } catch (const EncodingError&) {
  }
  if (decoded) {
    FUZZ_CHECK(IsValidUtf8(*decoded), "decoding gave malformed UTF-8");
    const std::optional<std::string> encoded = cp932::TryEncode(*decoded);
    FUZZ_CHECK(encoded.has_value(), "decoded text does not encode again");
    FUZZ_CHECK(cp932::Decode(*encoded) == *decoded, "decode -> encode -> decode changed the text");
    FUZZ_CHECK(cp932::ByteLength(*decoded) == encoded->size(), "byte length differs from encoding");
  }

  // The bytes as UTF-8 text on its way to a file.
  const bool valid = IsValidUtf8(bytes);
  const std::optional<std::string> encoded = cp932::TryEncode(bytes);
  FUZZ_CHECK(valid || !encoded, "malformed UTF-8 was encoded");
  FUZZ_CHECK(encoded.has_value() == cp932::IsEncodable(bytes),
             "IsEncodable differs from TryEncode");
  FUZZ_CHECK(encoded.has_value() == cp932::FirstUnencodable(bytes).empty(),
             "FirstUnencodable differs from TryEncode");
  if (encoded) {
    const std::string back = cp932::Decode(*encoded);
    FUZZ_CHECK(cp932::TryEncode(back) == encoded, "encode -> decode -> encode changed the bytes");
    FUZZ_CHECK(cp932::ByteLength(bytes) == encoded->size(), "byte length differs from encoding");
  }
  const std::string lossy = cp932::EncodeLossy(bytes);
  try {
    cp932::Decode(lossy);
  } catch (const EncodingError&) {
    FUZZ_CHECK(false, "a lossy encoding is not CP932");
  }
  cp932::ToU32(bytes);
  cp932::CompareJet(bytes, lossy);

  // The conversions run on any text; on well-formed text their results are well-formed, stay
  // storable when the text was, and a second run changes nothing.
  const std::string narrow = widthkana::ToNarrow(bytes);
  const std::string wide = widthkana::ToWide(bytes);
  const std::string katakana = widthkana::ToKatakana(bytes);
  const std::string hiragana = widthkana::ToHiragana(bytes);
  if (!valid) return 0;
  for (const std::string* out : {&narrow, &wide, &katakana, &hiragana}) {
    FUZZ_CHECK(IsValidUtf8(*out), "a conversion gave malformed UTF-8");
    FUZZ_CHECK(!encoded || cp932::IsEncodable(*out), "a conversion made CP932 text unstorable");
  }
  FUZZ_CHECK(widthkana::ToNarrow(narrow) == narrow, "ToNarrow is not stable");
  FUZZ_CHECK(widthkana::ToWide(wide) == wide, "ToWide is not stable");
  FUZZ_CHECK(widthkana::ToKatakana(katakana) == katakana, "ToKatakana is not stable");
  FUZZ_CHECK(widthkana::ToHiragana(hiragana) == hiragana, "ToHiragana is not stable");
  FUZZ_CHECK(widthkana::ToNarrow(widthkana::ToWide(narrow)) == narrow,
             "narrow text widened does not narrow back");
  return 0;
}
