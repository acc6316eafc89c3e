#include "gui/views/order_buttons.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <utility>

#include "views/view_context.h"
#include "editing/grid_model.h"
#include "gui/core/twips.h"
#include "gui/editing/grid_view.h"
#include "views/relay_entry_grid.h"

namespace ryvale::gui {

OrderButtons::OrderButtons(QWidget* frame, GridView* members, views::RelayEntryGrid& relay,
                           std::function<bool()> gate)
    : QObject(frame), frame_(frame), members_(members), gate_(std::move(gate)) {
  // A button takes no focus: a bib open in the member grid stays open until the gate saves it.
  const auto press = [this](QPushButton* button, auto&& write) {
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QPushButton::clicked, frame_, [this, write] {
      if (gate_ && !gate_()) return;
      write();
      if (members_) members_->setFocus();
    });
  };
  for (int i = 0; i < 8; ++i) {
    order_in_[i] = new QPushButton(">", frame);
    order_in_[i]->setObjectName(QString("cmdOrderIn%1").arg(i));
    press(order_in_[i], [&relay, i] { relay.cmdOrderIn_Click(i); });
  }
  static const char* const kNumbers[] = {"", "1", "2", "3", "4"};
  for (int i = 0; i < 5; ++i) {
    order_no_[i] = new QPushButton(kNumbers[i], frame);
    order_no_[i]->setObjectName(QString("cmdOrderNo%1").arg(i));
    press(order_no_[i], [&relay, i] { relay.cmdOrderNo_Click(i); });
  }
  clear_ = new QPushButton("走順クリア(&C)", frame);
  clear_->setObjectName("cmdOrderClear");
  press(clear_, [&relay] { relay.cmdOrderClear_Click(); });
  if (members_) {
    members_->installEventFilter(this);
    // A column widened by the operator or the font widens the frame with it.
    QObject::connect(members_, &GridView::columnsSized, this, [this] { SizeFrame(); });
  }
  SetVisible(false);
}

void OrderButtons::SetVisible(bool visible) {
  visible_ = visible;
  SizeFrame();
  if (members_) {
    const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    members_->setHorizontalScrollBarPolicy(policy);
    members_->setVerticalScrollBarPolicy(policy);
  }
  for (QPushButton* b : order_in_) b->setVisible(visible);
  for (QPushButton* b : order_no_) b->setVisible(visible);
  clear_->setVisible(visible);
  if (visible) Place();
}

void OrderButtons::SizeFrame() {
  // The relay member grid shows whole: frame as wide as its columns as shown, no scroll bars.
  if (!frame_) return;
  int width = 0;
  if (visible_ && members_) {
    const int border = frame_->contentsMargins().left() * kTwipsPerPixel;
    const int columns = (members_->ShownWidth() - 2 * members_->frameWidth()) * kTwipsPerPixel;
    width = columns + 2 * border + 260;
  }
  frame_->setProperty("subGridWidthTwips", width);
}

bool OrderButtons::eventFilter(QObject* watched, QEvent* event) {
  if (visible_ && !placing_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    Place();
  }
  return QObject::eventFilter(watched, event);
}

void OrderButtons::Place() {
  if (!visible_ || !members_ || !frame_ || placing_) return;
  placing_ = true;
  GridView& g = *members_;
  const int font = views::GridFont();
  const int row_px = Px(editing::ScaledTwips(300, font));
  // The grid keeps its own rows' height (nine visible rows of 300 twips at size 9).
  const int grid_h = Px(editing::ScaledTwips(2700, font)) + 2 * g.frameWidth();
  if (g.height() != grid_h) g.resize(g.width(), grid_h);
  const int left = g.x();
  for (int i = 0; i < 8; ++i) {
    const QRect cell = g.visualRect(g.IndexOf(views::member_col::kFirstRunnerRow + i,
                                              views::member_col::kSelect));
    const QPoint at = g.viewport()->mapTo(frame_, cell.topLeft());
    order_in_[i]->setGeometry(left + row_px, at.y(), row_px, row_px);
    order_in_[i]->setVisible(cell.isValid() && at.y() + row_px / 2 < g.y() + g.height());
  }
  const int below = g.y() + g.height();
  for (int i = 0; i < 5; ++i) {
    order_no_[i]->setGeometry(Px(i * 600), below + Px(100), Px(600), Px(600));
  }
  clear_->setGeometry(Px(600), below + Px(800), Px(1800), Px(450));
  placing_ = false;
}

}  // namespace ryvale::gui
