// The file already standing under a target name: any bytes. Reading its kind never crashes; a
// file that starts like no document kind known here is no document (so it is replaced without a
// question), a zip archive is one of the package kinds, a compound file is a Word file exactly
// when it names the WordDocument stream, and asking about a target of another known kind is
// answered by the operator (here No), never by the bytes.

#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "office/target_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using ryvale::office::FileFormat;
  static ryvale::fuzz::LeavingOperator silent;
  static ryvale::Prompter* previous = ryvale::SetPrompter(&silent);
  (void)previous;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto file = ryvale::fuzz::TempFolder() / "target.docx";
  ryvale::fuzz::WriteFile(file, in);
  const FileFormat f = ryvale::office::FormatOfFile(file);
  const bool zip = in.substr(0, 4) == std::string_view("PK\x03\x04", 4);
  const bool ole = in.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const bool pdf = in.substr(0, 5) == "%PDF-";
  if (!zip && !ole && !pdf) FUZZ_CHECK(f == FileFormat::kNone, "no document reads as none");
  if (zip) {
    FUZZ_CHECK(f == FileFormat::kWordPackage || f == FileFormat::kExcelPackage ||
                   f == FileFormat::kOtherZip,
               "a zip archive is a package kind");
  }
  if (ole) {
    const std::string stream("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
    FUZZ_CHECK((f == FileFormat::kWord97) == (in.substr(8).find(stream) != std::string::npos),
               "a compound file is a Word file when it names WordDocument");
  }
  if (pdf) FUZZ_CHECK(f == FileFormat::kPdf, "a PDF reads as one");
  const bool may = ryvale::office::MayReplaceWith(file, FileFormat::kWord97);
  FUZZ_CHECK(may == (f == FileFormat::kNone || f == FileFormat::kWord97),
             "only a file of another known kind is asked about");
  return 0;
}
