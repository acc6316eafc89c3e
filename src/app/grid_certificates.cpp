#include "app/grid_certificates.h"

#include <charconv>

#include "app/startup.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "editing/grid_model.h"
#include "office/certificate_template.h"
#include "office/certificates.h"
#include "office/docx_package.h"
#include "office/office_service.h"

namespace fs = std::filesystem;

namespace ryvale::app {

namespace {

// The whole number of a cell, or nothing (a lane that is no number names nobody).
std::optional<int32_t> WholeNumber(const std::string& text) {
  int32_t v = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  if (text.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}

void Tell(const std::string& text) {
  MsgBox(text, MsgButtons::kOk, MsgIcon::kExclamation, kAppTitle);
}

}  // namespace

std::optional<CertificateColumns> CertificateColumnsFor(const std::string& view,
                                                        const std::string& tab_key,
                                                        int event_kind) {
  const bool relay = event_kind != 0;
  auto tab_round = [&] {
    const std::optional<int32_t> r =
        tab_key.size() > 1 ? WholeNumber(tab_key.substr(1)) : std::nullopt;
    if (!r) throw Error(errnum::kTypeMismatch, "型が一致しません。");
    return *r;
  };
  if (view == "2") return CertificateColumns{relay ? 51 : 3, relay ? 52 : 4, tab_round()};
  if (view == "4") {
    if (tab_key.rfind("S", 0) == 0) return CertificateColumns{relay ? 9 : 12, 1, tab_round()};
    return CertificateColumns{3, relay ? 5 : 6, tab_round()};
  }
  if (view == "5") return CertificateColumns{-1, 3, -1};
  return std::nullopt;
}

void Kirokusho_ClickLeft(Database& db, const ShownView& shown, const editing::GridModel& grid,
                         int copies, const fs::path& template_path, CertificatePrinter& printer) {
  TracedVoid("Frm0000.Kirokusho_ClickLeft", [&] {
    const std::string view = Mod0000::KeyKind(shown.node_key);
    if (Mod0000::KeyHead(shown.node_key) != "C") return;
    const std::string id_text = Mod0000::KeyId(shown.node_key);
    const std::optional<int32_t> event_id = WholeNumber(id_text);
    if (!event_id) return;
    const int event_kind = static_cast<int>(
        db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", *event_id)
            .value_or(0));
    const std::optional<CertificateColumns> cols =
        CertificateColumnsFor(view, shown.SelectedTabKey(), event_kind);
    if (!cols) return;
    if (!printer.Begin(template_path.empty() ? CertificateDbPath1 : template_path)) return;
    int32_t printed = 0;
    const int top = std::min(grid.Row(), grid.RowSel());
    const int bottom = std::max(grid.Row(), grid.RowSel());
    // The fixed rows hold captions and column settings, never a competitor.
    for (int r = std::max(top, grid.FixedRows()); r <= bottom && r < grid.Rows(); ++r) {
      const std::string heat = cols->heat_col < 0
                                   ? std::string()
                                   : Mod0000::DigitsOnly(grid.TextMatrix(r, cols->heat_col));
      const std::optional<int32_t> lane = WholeNumber(grid.TextMatrix(r, cols->lane_col));
      if (!lane) continue;
      printed += printer.Fill(*event_id, cols->round, heat, *lane, copies);
    }
    if (printed == 0) {
      printer.End();
      Tell(::Frm6090::kNothingToPrint);
      return;
    }
    Step([&] { printer.Print(); });
    printer.End();
  });
}

bool TemplateCertificatePrinter::Begin(const fs::path& template_path) {
  End();
  std::string why;
  template_ = office::CertificateTemplate::Load(template_path, &why);
  if (!template_) {
    Tell(why);
    return false;
  }
  scratch_ = Mod0000::NewTempFileName("db");
  Mod6090::TableClear(scratch_);
  ranked_ = false;
  return true;
}

int32_t TemplateCertificatePrinter::Fill(int32_t event_id, int32_t round, const std::string& heat,
                                         int32_t lane, int32_t copies) {
  // The round is ranked once; the rows after the first read the same places.
  const int32_t n = Mod6090::OutputKirokusho(nullptr, db_, scratch_, event_id, round, heat, lane,
                                             copies, !ranked_);
  ranked_ = true;
  return n;
}

void TemplateCertificatePrinter::Print() {
  const fs::path work = Mod6001::NewTempFolder();
  const fs::path document = work / "kirokusho.docx";
  office::ActionResult act;
  try {
    Mod6001::ZipEntries(document, template_->MergePackage(Mod6090::ReadRows(scratch_)));
    act = office::Print(document, PrinterName, 1);
  } catch (...) {
    std::error_code ec;
    fs::remove_all(work, ec);
    throw;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  if (!act.ok) Tell(act.message);
}

void TemplateCertificatePrinter::End() {
  if (scratch_.empty()) return;
  std::error_code ec;
  fs::remove(scratch_, ec);
  scratch_.clear();
}

}  // namespace ryvale::app
