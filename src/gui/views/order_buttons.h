#pragma once
// The running-order buttons of the relay member grid: ">" on each runner row, the number
// buttons "", "1" .. "4" and "走順クリア(&C)" below the grid, inside fraGrid1. While they show, the
// member grid keeps the height of its thirteen rows so the buttons find room below it. Each
// button (and Alt+C) passes the window's view gate first, so that a runner typed and not yet
// saved is saved before the order is written.

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

class QPushButton;
class QWidget;

namespace ryvale::views {
class RelayEntryGrid;
}

namespace ryvale::gui {

class GridView;

class OrderButtons final : public QObject {
 public:
  // gate: the window's view gate; false when what was typed did not stand.
  OrderButtons(QWidget* frame, GridView* members, views::RelayEntryGrid& relay,
               std::function<bool()> gate);
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void Place();
  // fraGrid1's width for the layout: the member grid's columns as shown (0 while hidden).
  void SizeFrame();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> frame_;
  QPointer<GridView> members_;
  std::function<bool()> gate_;
  std::array<QPushButton*, 8> order_in_{};
  std::array<QPushButton*, 5> order_no_{};
  QPushButton* clear_ = nullptr;
  bool visible_ = false;
  bool placing_ = false;
};

}  // namespace ryvale::gui
