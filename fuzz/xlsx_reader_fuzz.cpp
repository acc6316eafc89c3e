// The spreadsheet layer: whatever bytes it is given as a workbook, it reads them or refuses them
// with XlsxError, without ever holding more memory than its size limits allow, and a workbook it
// writes reads back with the same sheets, names and values. Half of the inputs are packages (some
// of them sheets of many rows, packed small); the other half are cell values written into a small
// workbook, saved and read again.

#include <fuzzer/FuzzedDataProvider.h>
// The sanitizers' allocation hooks watch the heap under `make fuzz`; the replay of `make test`
// runs without them, and there the heap's peak reads as none.
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#define RYVALE_HEAP_HOOKS 1
#endif

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "office/docx_package.h"
#include "office/xlsx/workbook.h"

namespace {

using namespace ryvale;
using namespace ryvale::xlsx;

// Everything a reader sees of a workbook, as one text to compare.
std::string Picture(const Workbook& wb) {
  std::string p;
  for (int i = 0; i < wb.SheetCount(); ++i) {
    const Sheet& s = wb.sheet(i);
    p += "[" + s.Name() + "]";
    const int rows = std::min(s.LastRow(), 400), cols = std::min(s.LastColumn(), 60);
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= cols; ++c) {
        if (!s.CellAt(r, c)) continue;
        p += std::to_string(r) + "," + std::to_string(c) + "=" + s.Value(r, c) + "|" +
             s.DisplayText(r, c) + "|" + s.Reading(r, c) + ";";
      }
    }
  }
  for (const DefinedName& n : wb.Names()) {
    p += "{" + n.name + "@" + std::to_string(wb.ScopeIndex(n)) + "}";
  }
  return p;
}

const std::string& SmallBook() {
  static const std::string bytes = [] {
    const std::filesystem::path file = fuzz::TempFolder() / "small.xlsx";
    Mod6001::ZipEntries(
        file,
        {{"[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" "
          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/"
          "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "</Types>"},
         {"_rels/.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"xl/workbook.xml\"/>"
          "</Relationships>"},
         {"xl/workbook.xml",
          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/>"
          "</Relationships>"},
         {"xl/worksheets/sheet1.xml",
          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<sheetData/></worksheet>"}});
    return fuzz::ReadFile(file);
  }();
  return bytes;
}

// The heap in use and its highest mark, kept by the sanitizer's allocation hooks (signed: blocks
// allocated before the hooks were installed are freed too).
std::atomic<int64_t> live_bytes{0};
std::atomic<int64_t> peak_bytes{0};

#ifdef RYVALE_HEAP_HOOKS
void OnMalloc(const volatile void*, size_t size) {
  const int64_t now = live_bytes += static_cast<int64_t>(size);
  int64_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
}
void OnFree(const volatile void* p) {
  live_bytes -= static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}
#endif

// What reading may add to the heap at most: the inflated parts and what is built from them. A
// package of a million rows packed into a few megabytes once took more than a gigabyte.
constexpr int64_t kReadingHeap = int64_t{768} << 20;

void ReadPackage(const std::string& bytes) {
  std::optional<Workbook> wb;
  const int64_t heap = live_bytes.load();
  peak_bytes.store(heap);
  try {
    wb.emplace(Workbook::FromBytes(bytes));
  } catch (const XlsxError&) {
    FUZZ_CHECK(peak_bytes.load() - heap <= kReadingHeap, "a refused package took too much memory");
    return;  // refused, as it should be, with a message
  }
  FUZZ_CHECK(peak_bytes.load() - heap <= kReadingHeap, "reading a package took too much memory");
  const std::string before = Picture(*wb);
  for (int i = 0; i < wb->SheetCount(); ++i) {
    for (const DefinedName& n : wb->Names()) (void)wb->FindName(i, n.name);
  }
  std::string written;
  try {
    written = wb->ToBytes();
  } catch (const XlsxError&) {
    return;
  }
  std::optional<Workbook> back;
  try {
    back.emplace(Workbook::FromBytes(written));  // what the layer wrote must read
  } catch (const XlsxError& e) {
    // ... unless it was at the size limits: an inline string is written as a shared one, which
    // takes an element more.
    const std::string why = e.what();
    FUZZ_CHECK(why.find("多すぎます") != std::string::npos ||
                   why.find("大きすぎます") != std::string::npos,
               "a workbook written by the layer does not read");
    return;
  }
  FUZZ_CHECK(Picture(*back) == before, "a workbook written by the layer reads back differently");
}

void WriteCells(FuzzedDataProvider& in) {
  Workbook wb = Workbook::FromBytes(SmallBook());
  Sheet& s = wb.sheet(0);
  struct Expect {
    int row, col;
    std::string value;
  };
  std::vector<Expect> expected;
  while (in.remaining_bytes() > 0 && expected.size() < 50) {
    const int row = in.ConsumeIntegralInRange<int>(1, 60);
    const int col = in.ConsumeIntegralInRange<int>(1, 40);
    std::erase_if(expected, [&](const Expect& e) { return e.row == row && e.col == col; });
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: {
        const std::string text = in.ConsumeRandomLengthString(40);
        s.SetText(row, col, text);
        expected.push_back({row, col, DecodeEscapes(EncodeEscapes(text))});
        break;
      }
      case 1: {
        const std::string text = in.ConsumeRandomLengthString(20);
        const std::string reading = in.ConsumeRandomLengthString(20);
        s.SetTextWithReading(row, col, text, reading);
        expected.push_back({row, col, DecodeEscapes(EncodeEscapes(text))});
        break;
      }
      default: {
        const double v = in.ConsumeFloatingPoint<double>();
        if (!std::isfinite(v)) {
          bool refused = false;
          try {
            s.SetNumber(row, col, v);
          } catch (const XlsxError&) {
            refused = true;
          }
          FUZZ_CHECK(refused, "a number no workbook can hold was taken");
          continue;
        }
        s.SetNumber(row, col, v);
        Workbook probe = Workbook::FromBytes(SmallBook());
        probe.sheet(0).SetNumber(1, 1, v);
        expected.push_back({row, col, probe.sheet(0).Value(1, 1)});
      }
    }
  }
  Workbook back = Workbook::FromBytes(wb.ToBytes());
  for (const Expect& e : expected) {
    FUZZ_CHECK(back.sheet(0).Value(e.row, e.col) == e.value,
               "a written value reads back otherwise");
  }
  // Rows copied below keep what they copied.
  if (back.sheet(0).LastRow() > 0) {
    Sheet& t = back.sheet(0);
    const std::string first = t.Value(1, 1);
    t.InsertRowCopies(1, 2, 1, 4);
    FUZZ_CHECK(t.Value(1, 1) == first && t.Value(3, 1) == first, "a copied row lost its value");
    ReadPackage(back.ToBytes());
  }
}

// A package whose sheet repeats one row of the input's text up to 70000 times, so that sheets
// longer than the layer takes reach the reader from short inputs.
std::string LongSheet(FuzzedDataProvider& in) {
  const int count = in.ConsumeIntegralInRange<int>(1, 70000);
  const std::string row = in.ConsumeRemainingBytesAsString();
  std::string data;
  data.reserve(std::min<size_t>(static_cast<size_t>(count) * (row.size() + 16), kMaxPartBytes));
  for (int r = 1; r <= count && data.size() < kMaxPartBytes; ++r) {
    data += "<row r=\"" + std::to_string(r) + "\">" + row + "</row>";
  }
  const std::filesystem::path file = fuzz::TempFolder() / "long.xlsx";
  Mod6001::ZipEntries(
      file,
      {{"[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
       {"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
       {"xl/workbook.xml",
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
       {"xl/worksheets/sheet1.xml",
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>" +
            data + "</sheetData></worksheet>"}});
  return fuzz::ReadFile(file);
}

}  // namespace

#ifdef RYVALE_HEAP_HOOKS
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 4 == 2) {
    FuzzedDataProvider in(data + 1, size - 1);
    ReadPackage(LongSheet(in));
  } else if (data[0] % 2 == 0) {
    ReadPackage(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  } else {
    FuzzedDataProvider in(data + 1, size - 1);
    WriteCells(in);
  }
  return 0;
}
