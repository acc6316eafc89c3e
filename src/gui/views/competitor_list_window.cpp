#include "gui/views/competitor_list_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "core/error_handling.h"
#include "gui/core/twips.h"
#include "gui/editing/grid_table_model.h"

namespace ryvale::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The strip is 120 twips high; the bar follows the pointer to within 500 twips of the window's
// edges, and the strip settles within 1500 of them.
constexpr int kStripTwips = 120;
constexpr int kBarMarginTwips = 500;
constexpr int kStripMarginTwips = 1500;
const QColor kBarColor(0, 192, 0);

// imgSplitter2: its press, moves and release drive the window's bar; the splitter itself never
// moves while the strip is dragged.
class SplitterStrip : public QSplitterHandle {
 public:
  SplitterStrip(QSplitter* parent, CompetitorListWindow* list)
      : QSplitterHandle(Qt::Vertical, parent), list_(list) {
    setCursor(Qt::SizeVerCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) list_->SplitterPressed();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) list_->SplitterMoved(InWindow(e));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) list_->SplitterReleased();
  }

 private:
  int InWindow(QMouseEvent* e) const { return mapTo(list_, e->position().toPoint()).y(); }
  CompetitorListWindow* list_;
};

class Splitter : public QSplitter {
 public:
  explicit Splitter(CompetitorListWindow* list) : QSplitter(Qt::Vertical, list), list_(list) {}

 protected:
  QSplitterHandle* createHandle() override { return new SplitterStrip(this, list_); }

 private:
  CompetitorListWindow* list_;
};

}  // namespace

QMimeData* CompetitorDragMime(views::DragCarrier carrier, const std::string& tag) {
  auto* mime = new QMimeData;
  const std::string data = carrier == views::DragCarrier::kTeam ? "T" + tag : "C";
  mime->setData(kCompetitorDragMime, QByteArray::fromStdString(data));
  return mime;
}

CompetitorListWindow::CompetitorListWindow(Database& db, std::function<int32_t()> master_id,
                                           std::function<int16_t()> event_kind,
                                           std::function<std::string()> view_key, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      model_(db),
      master_id_(std::move(master_id)),
      event_kind_(std::move(event_kind)),
      view_key_(std::move(view_key)) {
  setObjectName("Frm0060");
  setWindowTitle(QString::fromUtf8("競技者一覧"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumWidth(Px(3000));
  QFont font(QString::fromUtf8("ＭＳ ゴシック"), 9);

  auto* top = new QHBoxLayout;
  auto* lblSearch = new QLabel(QString::fromUtf8("キーワード"), this);
  cboKeyWord = new QComboBox(this);
  cboKeyWord->setObjectName("cboKeyWord");
  cboKeyWord->setEditable(true);
  cboKeyWord->setInsertPolicy(QComboBox::NoInsert);
  top->addWidget(lblSearch);
  top->addWidget(cboKeyWord, 1);

  lstShozoku = new QListWidget(this);
  lstShozoku->setObjectName("lstShozoku");
  lstShozoku->setFont(font);

  auto* lower = new QWidget(this);
  auto* lower_layout = new QVBoxLayout(lower);
  lower_layout->setContentsMargins(0, 0, 0, 0);
  lower_layout->setSpacing(0);
  fraRelayTeam = new QGroupBox(QString::fromUtf8("リレーチーム"), lower);
  fraRelayTeam->setObjectName("fraRelayTeam");
  auto* letters = new QHBoxLayout(fraRelayTeam);
  letters->setContentsMargins(4, 2, 4, 2);
  letters->setSpacing(0);
  for (int n = 0; n < 9; ++n) {
    auto* l = new QLabel(QString(QChar('A' + n)), fraRelayTeam);
    l->setObjectName(QString("lblRelayTeam%1").arg(n));
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(Px(360), Px(255));
    l->installEventFilter(this);
    letters->addWidget(l);
    lblRelayTeam[n] = l;
  }
  letters->addStretch(1);
  tabGrade = new QTabBar(lower);
  tabGrade->setObjectName("tabGrade");
  for (const char* t : views::kGradeTabs) tabGrade->addTab(QString::fromUtf8(t));
  vsgNameList = new QTableWidget(0, 7, lower);
  vsgNameList->setObjectName("vsgNameList");
  vsgNameList->setFont(font);
  vsgNameList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vsgNameList->setSelectionBehavior(QAbstractItemView::SelectRows);
  vsgNameList->setSelectionMode(QAbstractItemView::SingleSelection);
  vsgNameList->verticalHeader()->hide();
  vsgNameList->verticalHeader()->setDefaultSectionSize(18);
  const char* captions[] = {"№", "競技者名", "学", "所属", "", "競技者名カナ", "所属カナ"};
  const int widths[] = {600, 1200, 405, 1200, 0, 1200, 1200};
  for (int c = 0; c < 7; ++c) {
    vsgNameList->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(captions[c])));
    vsgNameList->setColumnWidth(c, Px(widths[c]));
  }
  vsgNameList->setColumnHidden(4, true);  // OUTMST
  lower_layout->addWidget(fraRelayTeam);
  lower_layout->addWidget(tabGrade);
  lower_layout->addWidget(vsgNameList, 1);

  imgSplitter2 = new Splitter(this);
  imgSplitter2->setObjectName("imgSplitter2");
  imgSplitter2->setHandleWidth(Px(kStripTwips));
  imgSplitter2->addWidget(lstShozoku);
  imgSplitter2->addWidget(lower);
  imgSplitter2->setChildrenCollapsible(false);
  // The strip's place is the window's (SizeControls2), not the panes' least sizes.
  lstShozoku->setMinimumHeight(1);
  lower->setMinimumHeight(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(top);
  layout->addWidget(imgSplitter2, 1);
  picSplitter2 = new QWidget(this);
  picSplitter2->setObjectName("picSplitter2");
  picSplitter2->setAutoFillBackground(true);
  QPalette green = picSplitter2->palette();
  green.setColor(QPalette::Window, kBarColor);
  picSplitter2->setPalette(green);
  picSplitter2->hide();
  lstShozoku->viewport()->installEventFilter(this);
  vsgNameList->viewport()->installEventFilter(this);
  // The combo box is the focus proxy of its line edit: typed keys reach the combo first, and
  // it hands them to the line edit past any filter there.
  cboKeyWord->installEventFilter(this);
  cboKeyWord->lineEdit()->installEventFilter(this);

  connect(cboKeyWord, &QComboBox::activated, this,
          [this](int) { Redraw_PaneShozoku(cboKeyWord->currentText().toStdString()); });
  connect(lstShozoku, &QListWidget::currentRowChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    TracedVoid("Frm0060.lstShozoku_ItemClick", [&] {
      model_.SelectAffiliation(row);
      FillNames();
    });
  });
  connect(tabGrade, &QTabBar::currentChanged, this, [this](int tab) {
    if (filling_) return;
    TracedVoid("Frm0060.tabGrade_Click", [&] {
      model_.SelectGradeTab(tab);
      FillNames();
    });
  });
  resize(Px(3720), 480);
}

void CompetitorListWindow::PlaceBeside(QWidget& owner, int toolbar_height) {
  const QRect outer = owner.frameGeometry();
  const QRect client = owner.geometry();
  const int w = frameGeometry().width();
  move(outer.x() + outer.width() - w, client.y() + toolbar_height);
  resize(width(), std::max(client.height() - toolbar_height, 100));
  SizeControls2(client.height() / 2);
}

void CompetitorListWindow::SizeControls2(int top) {
  const int margin = Px(kStripMarginTwips);
  top = std::max(top, margin);
  top = std::min(top, height() - margin);
  splitter_top_ = top;
  // The panes share the splitter's height: the list down to the strip, the rest below it.
  const int list = std::max(top - imgSplitter2->y(), 1);
  const int rest = std::max(imgSplitter2->height() - imgSplitter2->handleWidth() - list, 1);
  imgSplitter2->setSizes({list, rest});
}

void CompetitorListWindow::SplitterPressed() {
  picSplitter2->setGeometry(0, splitter_top_, width() - Px(20), Px(kStripTwips / 2));
  picSplitter2->raise();
  picSplitter2->show();
  dragging_ = true;
}

void CompetitorListWindow::SplitterMoved(int y) {
  if (!dragging_) return;
  const int margin = Px(kBarMarginTwips);
  picSplitter2->move(0, std::clamp(y, margin, std::max(margin, height() - margin)));
}

void CompetitorListWindow::SplitterReleased() {
  if (!dragging_) return;
  dragging_ = false;
  picSplitter2->hide();
  SizeControls2(picSplitter2->y());
}

void CompetitorListWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (picSplitter2) picSplitter2->resize(width() - Px(20), picSplitter2->height());
  SizeControls2(splitter_top_);
}

void CompetitorListWindow::Redraw_PaneShozoku(const std::string& keyword) {
  TracedVoid("Frm0060.Redraw_PaneShozoku", [&] {
    model_.Redraw_PaneShozoku(master_id_(), keyword);
    FillList();
    FillNames();
    fraRelayTeam->setVisible(event_kind_() == 1);
  });
}

void CompetitorListWindow::FollowMainWindow() {
  TracedVoid("Frm0060.Redraw_PaneShozoku", [&] {
    const int row = vsgNameList->currentRow();
    const views::CompetitorListRow chosen =
        row >= 0 && row < static_cast<int>(model_.Names().size()) ? model_.Names()[row]
                                                                  : views::CompetitorListRow{};
    const views::CompetitorList::FollowResult result =
        model_.Follow(master_id_(), view_key_ ? view_key_() : std::string());
    if (result != views::CompetitorList::FollowResult::kUnchanged) {
      FillList();
      FillNames();
    }
    if (result == views::CompetitorList::FollowResult::kRefreshed && row >= 0) {
      const auto& names = model_.Names();
      const auto at = std::find_if(names.begin(), names.end(), [&](const auto& n) {
        return n.number == chosen.number && n.name == chosen.name;
      });
      if (at != names.end()) vsgNameList->setCurrentCell(static_cast<int>(at - names.begin()), 1);
    }
    fraRelayTeam->setVisible(event_kind_() == 1);
  });
}

void CompetitorListWindow::FillList() {
  filling_ = true;
  const QString typed = cboKeyWord->currentText();
  cboKeyWord->clear();
  for (const std::string& k : model_.History()) cboKeyWord->addItem(Q(k));
  cboKeyWord->setEditText(typed);
  lstShozoku->clear();
  for (const std::string& a : model_.Affiliations()) lstShozoku->addItem(Q(a));
  lstShozoku->setCurrentRow(model_.SelectedAffiliation());
  filling_ = false;
}

void CompetitorListWindow::FillNames() {
  vsgNameList->setUpdatesEnabled(false);
  vsgNameList->setRowCount(0);
  const auto& names = model_.Names();
  vsgNameList->setRowCount(static_cast<int>(names.size()));
  for (int r = 0; r < static_cast<int>(names.size()); ++r) {
    const views::CompetitorListRow& n = names[r];
    const std::string cells[] = {n.number,    n.name,     n.grade, n.team, n.outmst ? "1" : "",
                                 n.name_kana, n.team_kana};
    const QColor color = n.outmst ? QColor(255, 0, 0) : QColor(0, 0, 255);
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(Q(cells[c]));
      item->setForeground(color);
      if (c == 0 || c == 2) item->setTextAlignment(Qt::AlignCenter);
      vsgNameList->setItem(r, c, item);
    }
  }
  vsgNameList->setUpdatesEnabled(true);
}

std::optional<views::DragPayload> CompetitorListWindow::PayloadFor(const QMimeData& mime) const {
  if (!mime.hasFormat(kCompetitorDragMime)) return std::nullopt;
  const std::string data = mime.data(kCompetitorDragMime).toStdString();
  if (data.empty()) return std::nullopt;
  views::DragPayload p;
  p.carrier = data[0] == 'T' ? views::DragCarrier::kTeam : views::DragCarrier::kCompetitor;
  p.tag = data.substr(1);
  p.affiliation = model_.SelectedAffiliationText();
  if (p.carrier == views::DragCarrier::kCompetitor) {
    const int row = vsgNameList->currentRow();
    if (row < 0 || row >= static_cast<int>(model_.Names().size())) return std::nullopt;
    p.competitor = model_.Names()[row];
  }
  return p;
}

void CompetitorListWindow::StartDrag(QWidget* source, views::DragCarrier carrier,
                                     const std::string& tag) {
  auto* drag = new QDrag(source);
  drag->setMimeData(CompetitorDragMime(carrier, tag));
  drag->exec(Qt::CopyAction);
}

bool CompetitorListWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == cboKeyWord || watched == cboKeyWord->lineEdit()) &&
      event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Redraw_PaneShozoku(cboKeyWord->currentText().toStdString());
      return true;
    }
    return false;
  }
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove) {
    return QWidget::eventFilter(watched, event);
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint pos = mouse->position().toPoint();
  for (int n = 0; n < 9; ++n) {
    if (watched != lblRelayTeam[n]) continue;
    // The letters start at once: no threshold.
    if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::LeftButton) {
      StartDrag(lblRelayTeam[n], views::DragCarrier::kTeam, std::string(1, char('A' + n)));
      return true;
    }
    return false;
  }
  const bool list = watched == lstShozoku->viewport();
  const bool names = watched == vsgNameList->viewport();
  if (!list && !names) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    press_ = pos;
    started_ = false;
    return false;
  }
  if (mouse->buttons() != Qt::LeftButton) return false;
  if (list && lstShozoku->count() == 0) return false;
  if (names && vsgNameList->currentRow() < 0) return false;
  if (started_) {
    started_ = false;
    StartDrag(list ? static_cast<QWidget*>(lstShozoku) : vsgNameList,
              list ? views::DragCarrier::kTeam : views::DragCarrier::kCompetitor, "");
    return true;
  }
  // Beyond 10 twips in either axis arms the drag; the next move starts it.
  if (std::abs(press_.x() - pos.x()) * kTwipsPerPixel > 10 ||
      std::abs(press_.y() - pos.y()) * kTwipsPerPixel > 10) {
    started_ = true;
  }
  return false;
}

namespace {

class DropFilter : public QObject {
 public:
  DropFilter(QTableView* grid, int index, std::function<CompetitorListWindow*()> list,
             views::ViewContext& ctx)
      : QObject(grid), grid_(grid), index_(index), list_(std::move(list)), ctx_(ctx) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    (void)watched;
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData()->hasFormat(kCompetitorDragMime)) return false;
        e->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData()->hasFormat(kCompetitorDragMime)) return false;
        e->acceptProposedAction();
        CompetitorListWindow* list = list_();
        if (!list) return true;
        const std::optional<views::DragPayload> payload = list->PayloadFor(*e->mimeData());
        const QModelIndex at = grid_->indexAt(e->position().toPoint());
        const auto* model = qobject_cast<const GridTableModel*>(grid_->model());
        if (!payload || !at.isValid() || !model) return true;
        if (views::vsgGrid_DragDrop(ctx_, index_, model->GridRow(at.row()), *payload)) {
          grid_->window()->activateWindow();
          grid_->setFocus();
        }
        return true;
      }
      default:
        return false;
    }
  }

 private:
  QTableView* grid_;
  int index_;
  std::function<CompetitorListWindow*()> list_;
  views::ViewContext& ctx_;
};

}  // namespace

void AcceptCompetitorDrops(QTableView* grid, int index, std::function<CompetitorListWindow*()> list,
                           views::ViewContext& ctx) {
  grid->setAcceptDrops(true);
  grid->viewport()->setAcceptDrops(true);
  grid->viewport()->installEventFilter(new DropFilter(grid, index, std::move(list), ctx));
}

}  // namespace ryvale::gui
