#pragma once
// Frm0000.Kirokusho_ClickLeft: certificates of the competitors in the selected rows of the grid on
// screen, from the pop-up menu of the entries, track results and field views. Each row's heat
// and lane (field: trial order) go to the certificate filler; everything filled is printed as one
// job. The certificate template named in the settings is only read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/main_window_port.h"
#include "core/database.h"
#include "office/certificate_template.h"

namespace ryvale::editing {
class GridModel;
}

namespace ryvale::app {

// Where the routine reads a row: the heat column (-1: none) and the lane column of the grid, and
// the round it asks for (-1 every round).
struct CertificateColumns {
  int heat_col = -1;
  int lane_col = 0;
  int32_t round = 0;
};
// The columns of view "2", "4" or "5" on the tab, for the event kind ([種目種類]: 0 individual,
// else relay); nullopt for any other view. Throws Error 13 for a tab key without a round.
std::optional<CertificateColumns> CertificateColumnsFor(const std::string& view,
                                                        const std::string& tab_key, int event_kind);

// The certificate port: one job per command.
class CertificatePrinter {
 public:
  virtual ~CertificatePrinter() = default;
  // A fresh, empty certificate table for the template; false when the template cannot be used
  // (the operator has been told).
  virtual bool Begin(const std::filesystem::path& template_path) = 0;
  // The certificate of the competitor of one heat ("" none given) and lane of the event's round;
  // the rows written.
  virtual int32_t Fill(int32_t event_id, int32_t round, const std::string& heat, int32_t lane,
                       int32_t copies) = 0;
  // Everything filled, as one print job.
  virtual void Print() = 0;
  // The job's scratch files go; called after every Begin that succeeded.
  virtual void End() = 0;
};

// The pop-up's six commands: copies 1 or 4; template "" means CertificateDbPath1. Rows whose lane
// cell is empty or not a whole number are skipped; when nothing was filled the operator is told
// "印刷できるものがありませんでした" and nothing is printed.
void Kirokusho_ClickLeft(Database& db, const ShownView& shown, const editing::GridModel& grid,
                         int copies, const std::filesystem::path& template_path,
                         CertificatePrinter& printer);

// The printer of this program: the filler writes a scratch database in the work folder, its rows
// are merged into the .docx template and printed on PrinterName.
class TemplateCertificatePrinter final : public CertificatePrinter {
 public:
  explicit TemplateCertificatePrinter(Database& db) : db_(db) {}
  ~TemplateCertificatePrinter() override { End(); }

  bool Begin(const std::filesystem::path& template_path) override;
  int32_t Fill(int32_t event_id, int32_t round, const std::string& heat, int32_t lane,
               int32_t copies) override;
  void Print() override;
  void End() override;

 private:
  Database& db_;
  std::optional<office::CertificateTemplate> template_;
  std::filesystem::path scratch_;
  bool ranked_ = false;
};

}  // namespace ryvale::app
