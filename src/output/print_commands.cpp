#include "output/print_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/named_queries.h"
#include "core/properties.h"
#include "core/selection_helpers.h"
#include "office/office_service.h"

namespace Frm0000Print {

namespace {

// The number a copies text begins with (blanks skipped; 0 when it begins with none), rounded
// half to even as every number typed into the program is ("2.5" gives 2, "3.5" 4); a count
// beyond any sane number of copies is held at it.
int LeadingCopies(const std::string& text) {
  constexpr double kMostCopies = 999999;
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  auto digitsFrom = [&](size_t i) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i;
  };
  size_t end = digitsFrom(start);
  bool digits = end > start;
  if (end < text.size() && text[end] == '.') {
    const size_t fraction = digitsFrom(end + 1);
    digits = digits || fraction > end + 1;
    end = fraction;
  }
  if (!digits) return 0;
  const double value =
      std::nearbyint(std::strtod(text.substr(start, end - start).c_str(), nullptr));
  return static_cast<int>(std::min(value, kMostCopies));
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

std::string DocumentName(ryvale::Database& db, int32_t eventId, int round,
                         const std::string& title) {
  ryvale::Statement st = db.Prepare(
      "SELECT [部門名], [種目名], [規格], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2]"
      " FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(eventId);
  std::string name;
  if (st.Step()) {
    name = ryvale::EventTitle(st.Text(0), st.Text(1), st.Text(2));
    if (round >= 0 && round <= 2 && !st.Text(3 + round).empty()) name += " " + st.Text(3 + round);
  }
  return name.empty() ? title : name + " " + title;
}

bool HasEntrants(ryvale::Database& db, int32_t eventId, int round) {
  const int64_t kind =
      db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", eventId).value_or(0);
  if (kind == 2) {
    return db
        .QueryInt(
            "SELECT 1 FROM [マスタ_フィールド] WHERE [種目ID] = ? AND"
            " ([ナンバー] IS NOT NULL OR IFNULL([競技者名], '') <> '') LIMIT 1",
            eventId)
        .has_value();
  }
  if (kind == 1) {
    return db
        .QueryInt(
            "SELECT 1 FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
            " IFNULL([チーム名], '') <> '' LIMIT 1",
            eventId, round)
        .has_value();
  }
  return db
      .QueryInt(
          "SELECT 1 FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
          " ([ナンバー] IS NOT NULL OR IFNULL([競技者名], '') <> '') LIMIT 1",
          eventId, round)
      .has_value();
}

bool HasResults(ryvale::Database& db, int32_t eventId, int round,
                const std::vector<int64_t>& heats) {
  const int64_t kind =
      db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", eventId).value_or(0);
  if (kind == 2) {
    return db
        .QueryInt("SELECT 1 FROM (" + Mod0200::QuerySql("フィールド記録") +
                      ") WHERE [種目ID] = ? LIMIT 1",
                  eventId)
        .has_value();
  }
  std::string sql =
      "SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS "
      "NOT NULL";
  if (!heats.empty()) {
    sql += " AND [組] IN (";
    for (size_t i = 0; i < heats.size(); ++i) sql += i ? ", ?" : "?";
    sql += ")";
  }
  ryvale::Statement st = db.Prepare(sql + " LIMIT 1");
  st.BindAll(eventId, round);
  for (size_t i = 0; i < heats.size(); ++i) st.Bind(static_cast<int>(i) + 3, heats[i]);
  return st.Step();
}

std::optional<std::string> NothingToPrint(ryvale::Database& db, const Frm9460::Params& p) {
  const int round = p.pmlngRound;
  if (p.pmlngEventID == 0 || round < 0 || round > 2) return std::nullopt;
  if (!HasEntrants(db, p.pmlngEventID, round)) return std::string(kNothingToPrint);
  if (p.pmintKbn != Frm9460::kResult && p.pmintKbn != Frm9460::kShiryo) return std::nullopt;
  // The heats of a filter; the overall entry (0) lists every heat's results.
  std::vector<int64_t> heats;
  for (size_t at = 0; at < p.pmstrFilter.size();) {
    size_t end = p.pmstrFilter.find(',', at);
    if (end == std::string::npos) end = p.pmstrFilter.size();
    const int64_t heat = std::atoll(p.pmstrFilter.substr(at, end - at).c_str());
    if (heat == 0) {
      heats.clear();
      break;
    }
    heats.push_back(heat);
    at = end + 1;
  }
  if (!HasResults(db, p.pmlngEventID, round, heats)) return std::string(kNoResultsToPrint);
  return std::nullopt;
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

std::optional<Frm6100::Params> MaterialDocParams(int32_t eventId, bool bFinal, bool firstStep,
                                                 bool secondStep, bool onePage,
                                                 const std::string& copiesText) {
  const std::optional<Frm9460::Params> docx =
      MaterialPrintParams(eventId, bFinal, firstStep, secondStep, onePage, copiesText);
  if (!docx) return std::nullopt;
  Frm6100::Params p;
  p.pmstrFileName = "";
  p.pmlngEventID = eventId;
  p.pmlngRound = docx->pmlngRound;
  p.pmblnKaiPage = false;
  p.pmblnBest8 = false;
  p.pmblnKenDisp = false;
  p.pmintAfterAction = ryvale::office::kPrint;
  p.pmintBusu = docx->pmintBusu;
  p.pmintKbn = Frm6100::kShiryo;
  p.pmblnNextDisp = false;
  p.pmbln1Page = onePage;
  p.pmstrTitle = "番組編成資料";
  p.printer = ryvale::PrinterName;
  return p;
}

}  // namespace Frm0000Print
