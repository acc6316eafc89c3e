#pragma once
// Frm3031 "出力種目選択": the events not chosen above, the chosen ones below; "選択 ↓" and
// "↑ 解除" (or a double-click) move the marked events between them. OK stores the chosen events
// in SelectedEvents, キャンセル leaves it alone.

#include <QDialog>

#include "core/database.h"
#include "output/event_choice.h"

class QListWidget;
class QPushButton;

namespace ryvale::gui {

class Frm3031 : public QDialog {
  Q_OBJECT
 public:
  Frm3031(Database& db, QWidget* owner = nullptr);

  QListWidget* lstUnselected = nullptr;  // 未選択種目
  QListWidget* lstSelected = nullptr;    // 選択済種目
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdRemove = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 private:
  void Refill();
  void Move(bool choose);
  void cmdOK_Click();

  ::Frm3031::Choice choice_;
};

// Frm3031 shown modally over owner; true when OK replaced SelectedEvents.
bool SelectEvents(QWidget* owner, Database& db);

}  // namespace ryvale::gui
