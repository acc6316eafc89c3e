#pragma once
// The Excel output dialogs of the Tool and Special menus: the result lists (Frm3030), the field
// record sheets (Frm3060), the relay order sheets (Frm3100), the time-table manuscript
// (Frm3120), the track wind sheets (Frm3130), the field input workbooks (Frm9290) and their
// read-back (Frm9430). Each is an OutputDialog with its own options and job.

#include <QString>
#include <array>

#include "gui/output/output_dialog.h"
#include "output/excel/result_list.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

namespace ryvale::gui {

class Frm3030 : public OutputDialog {
  Q_OBJECT
 public:
  Frm3030(Database& db, QWidget* owner = nullptr);

  QGroupBox* fraShurui = nullptr;
  std::array<QRadioButton*, 4> optSelect{};
  QGroupBox* fraOption = nullptr;
  QCheckBox* chkSepTF = nullptr;
  QCheckBox* chkJoui = nullptr;
  QCheckBox* chkSepRound = nullptr;
  QCheckBox* chkDistOpen = nullptr;
  QCheckBox* chkDNS = nullptr;
  QPushButton* cmdSelEvents = nullptr;

  void optSelect_Click(int kind);
  void cmdSelEvents_Click();
  // The list kind chosen ("0" to "3").
  const std::string& Kind() const { return kind_; }

 protected:
  bool PreCheck() override;
  output::JobResult Job(const std::filesystem::path& path) override;

 private:
  std::string kind_;
};

class Frm3060 : public OutputDialog {
  Q_OBJECT
 public:
  Frm3060(Database& db, QWidget* owner = nullptr);
  QComboBox* cboShumoku = nullptr;
  std::array<QRadioButton*, 4> optSelect{};
  QCheckBox* chkThree = nullptr;
  QCheckBox* chkWind = nullptr;
  QCheckBox* chkDateTime = nullptr;
  QCheckBox* chkNameKana = nullptr;

 protected:
  output::JobResult Job(const std::filesystem::path& path) override;

 private:
  int choice_ = 0;
};

class Frm3100 : public OutputDialog {
  Q_OBJECT
 public:
  Frm3100(Database& db, QWidget* owner = nullptr);
  QComboBox* cboShumoku = nullptr;
  QCheckBox* chkFirstRound = nullptr;
  std::array<QComboBox*, 4> txtBiko{};

 protected:
  output::JobResult Job(const std::filesystem::path& path) override;
};

class Frm3120 : public OutputDialog {
  Q_OBJECT
 public:
  Frm3120(Database& db, QWidget* owner = nullptr);

 protected:
  bool PreCheck() override;
  output::JobResult Job(const std::filesystem::path& path) override;
};

class Frm3130 : public OutputDialog {
  Q_OBJECT
 public:
  Frm3130(Database& db, QWidget* owner = nullptr);

 protected:
  output::JobResult Job(const std::filesystem::path& path) override;
};

class Frm9290 : public OutputDialog {
  Q_OBJECT
 public:
  Frm9290(Database& db, QWidget* owner = nullptr);
  QComboBox* cboShumoku = nullptr;
  std::array<QRadioButton*, 4> optSelect{};
  QCheckBox* chkNameKana = nullptr;

 protected:
  output::JobResult Job(const std::filesystem::path& path) override;

 private:
  int choice_ = 0;
};

class Frm9430 : public OutputDialog {
  Q_OBJECT
 public:
  Frm9430(Database& db, QWidget* owner = nullptr);
  // The event whose rows were written; -1 when nothing was.
  int32_t pmlngEventID = -1;

 protected:
  output::JobResult Job(const std::filesystem::path& path) override;
};

}  // namespace ryvale::gui
