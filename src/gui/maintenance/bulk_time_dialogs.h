#pragma once
// Frm4030 "招集時刻一括設定" and Frm4050 "グラウンドコンディション一括生成": thin windows over
// the bulk time tools of maintenance/.

#include <QDialog>
#include <functional>
#include <string>

#include "core/database.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class Frm4030 : public QDialog {
  Q_OBJECT
 public:
  // node_key: the time-table node whose rounds get their call times; redraw draws it again.
  Frm4030(ryvale::Database& db, std::string node_key, std::function<void()> redraw,
          QWidget* owner = nullptr);

  QLabel* lblMsg = nullptr;
  QLineEdit* txtMinute = nullptr;
  QToolButton* udnUp = nullptr;
  QToolButton* udnDown = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  void cmdOK_Click();
  // udnMinute: steps of 5 between 0 and 120.
  void StepMinutes(int direction);

 private:
  ryvale::Database& db_;
  std::string node_key_;
  std::function<void()> redraw_;
};

class Frm4050 : public QDialog {
  Q_OBJECT
 public:
  // redraw: the ground-condition view drawn without keeping the position.
  Frm4050(ryvale::Database& db, std::function<void()> redraw, QWidget* owner = nullptr);

  QLabel* lblMsg = nullptr;
  QComboBox* cboDateFrom = nullptr;
  QComboBox* cboDateTo = nullptr;
  QComboBox* cboTimeFrom = nullptr;
  QComboBox* cboTimeTo = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  void Redraw_cboDate();
  void cmdOK_Click();

 private:
  ryvale::Database& db_;
  std::function<void()> redraw_;
};
