#pragma once
// The certificate windows: Frm6090, the small "記録証・賞状出力" window that fills the
// certificate table, merges it into the template and prints (or previews) it, then closes; and
// Frm9110, the certificate dialog of the Special menu (event round, template, copies).

#include <QDialog>
#include <array>
#include <cstdint>

#include "core/database.h"
#include "office/certificates.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ctlProgress;

namespace ryvale::gui {

class UpDown;

class Frm6090 : public QDialog {
  Q_OBJECT
 public:
  Frm6090(QWidget* owner, ::Frm6090::Params params);

  ctlProgress* ctlProgress1 = nullptr;
  const ::Frm6090::Outcome& Outcome() const { return outcome_; }

  // The one run (started by the window's timer after it has painted).
  void Timer1_Timer();

 protected:
  // The operator cannot close it: the run ends it.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ::Frm6090::Params params_;
  ::Frm6090::Outcome outcome_;
  bool ran_ = false;
  bool done_ = false;
};

// Frm6090 shown modally over owner for one run with fresh parameters. Without an open
// competition nothing runs.
::Frm6090::Outcome RunCertificates(QWidget* owner, ::Frm6090::Params params);

class Frm9110 : public QDialog {
  Q_OBJECT
 public:
  Frm9110(Database& db, QWidget* owner = nullptr);

  int32_t pmlngSelID = 0;
  int32_t pmlngSelRound = 0;

  QComboBox* cboShmk = nullptr;
  std::array<QRadioButton*, 3> optFile{};  // the three templates of the settings
  QLineEdit* txtBusu = nullptr;
  UpDown* updBusu = nullptr;
  QPushButton* cmdPrint = nullptr;
  QPushButton* cmdPreview = nullptr;
  QPushButton* cmdClose = nullptr;

  // The parameters of Frm6090 for what is chosen now.
  ::Frm6090::Params ParamsFor(bool preview) const;
  void Output(bool preview);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();

  Database& db_;
  bool loaded_ = false;
};

}  // namespace ryvale::gui
