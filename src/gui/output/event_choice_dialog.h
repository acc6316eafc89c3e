#pragma once
// Frm3031 "出力種目選択": the events not chosen above, the chosen ones below; "選択 ↓" and
// "↑ 解除" (or a double-click) move the marked events between them. OK stores the chosen events
// in SelectedEvents, キャンセル leaves it alone.

#include <QDialog>
#include <cstdint>
#include <vector>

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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refill();
  void Move(bool choose);
  void cmdOK_Click();

  ::Frm3031::Choice choice_;
};

// Frm3031 shown modally over owner; true when OK replaced SelectedEvents.
bool SelectEvents(QWidget* owner, Database& db);

// Frm3031 started from `selected` for a caller that keeps its own choice (the bulk clear): the
// new choice ({0}: none), or `selected` when cancelled. SelectedEvents is left as it was.
std::vector<int32_t> ChooseEvents(QWidget* owner, Database& db,
                                  const std::vector<int32_t>& selected);

}  // namespace ryvale::gui
