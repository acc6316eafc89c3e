#include "output/print_commands.h"

#include <cstdlib>

#include "core/properties.h"
#include "core/selection_helpers.h"
#include "office/office_service.h"

namespace Frm0000Print {

namespace {

// The whole number a copies text begins with, rounded (blanks skipped; 0 when it begins with
// none); digits beyond a sane count of copies are not read.
int LeadingCopies(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  long whole = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (++digits <= 6) whole = whole * 10 + (text[i] - '0');
  }
  if (digits > 0 && i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '5' &&
      text[i + 1] <= '9') {
    ++whole;
  }
  return static_cast<int>(whole);
}

}  // namespace

int RoundOfTabKey(const std::string& key) {
  if (key.size() < 2) return -1;
  char* end = nullptr;
  long v = std::strtol(key.c_str() + 1, &end, 10);
  return end && *end == '\0' ? static_cast<int>(v) : -1;
}

Frm9460::Params ResultPrintParams(ryvale::Database& db, int kind, int32_t eventId, int round,
                                  bool preview, int copies, bool nextDisp) {
  Frm9460::Params p;
  p.pmstrFileName = "";
  p.pmlngEventID = eventId;
  p.pmlngRound = round;
  p.pmintAfterAction = preview ? ryvale::office::kPreview : ryvale::office::kPrint;
  p.pmintBusu = copies;
  if (kind == kStartListKind) {
    p.pmintKbn = Frm9460::kProgram;
    p.pmstrTitle = "スタートリスト";
  } else {
    p.pmintKbn = Frm9460::kResult;
    p.pmstrTitle = "競技結果";
    if (kind == kFieldResultKind) p.pmlngRound = 2;
  }
  p.pmblnNextDisp = nextDisp;
  p.pmblnSogo = true;
  p.pmbytRubyName = std::atoi(Mod0140::Get_Property(db, "氏名カナ").c_str()) & 0xFF;
  p.pmbytRubyTeam = std::atoi(Mod0140::Get_Property(db, "所属カナ").c_str()) & 0xFF;
  p.printer = ryvale::PrinterName;
  return p;
}

std::optional<Frm9460::Params> NextStartListParams(int32_t eventId,
                                                   const std::vector<std::string>& tabKeys,
                                                   int selected, bool preview, int copies) {
  if (selected < 0 || selected + 1 >= static_cast<int>(tabKeys.size())) return std::nullopt;
  const int next = RoundOfTabKey(tabKeys[selected + 1]);
  if (next == 9 || next < 0) return std::nullopt;
  if (RoundOfTabKey(tabKeys[selected]) >= next) return std::nullopt;
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kProgram;
  p.pmlngEventID = eventId;
  p.pmlngRound = next;
  p.pmintAfterAction = preview ? ryvale::office::kPreview : ryvale::office::kPrint;
  p.pmintBusu = copies;
  p.pmblnSogo = true;
  p.pmstrTitle = "スタートリスト";
  p.printer = ryvale::PrinterName;
  return p;
}

int PrintDialogKind(const std::string& viewDigit, bool results) {
  if (!results) return kStartListKind;
  return viewDigit == "5" ? kFieldResultKind : kTrackResultKind;
}

std::optional<Frm9460::Params> MaterialPrintParams(int32_t eventId, bool bFinal, bool firstStep,
                                                   bool secondStep, bool onePage,
                                                   const std::string& copiesText) {
  Frm9460::Params p;
  if (bFinal || firstStep) {
    p.pmlngRound = 0;
  } else if (secondStep) {
    p.pmlngRound = 1;
  } else {
    return std::nullopt;
  }
  p.pmstrFileName = "";
  p.pmlngEventID = eventId;
  p.pmintAfterAction = ryvale::office::kPrint;
  p.pmintBusu = LeadingCopies(copiesText);
  p.pmintKbn = Frm9460::kShiryo;
  p.pmbln1Page = onePage;
  p.pmstrTitle = "番組編成資料";
  p.printer = ryvale::PrinterName;
  return p;
}

}  // namespace Frm0000Print
