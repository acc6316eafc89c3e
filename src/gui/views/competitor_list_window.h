#pragma once
// Frm0060 ("競技者一覧"): the modeless tool window beside the main window from which affiliations,
// relay teams and competitors are dragged onto the entry and field grids.

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/database.h"
#include "views/competitor_list.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMimeData;
class QSplitter;
class QTabBar;
class QTableView;
class QTableWidget;

namespace ryvale::gui {

// Our own drag type: "T" and the relay letter (picDrop0), or "C" (picDrop1). The affiliation and
// the competitor are read from the window at the drop.
inline constexpr const char* kCompetitorDragMime = "application/x-ryvale-competitor-list";
QMimeData* CompetitorDragMime(views::DragCarrier carrier, const std::string& tag = "");

class CompetitorListWindow : public QWidget {
 public:
  // master_id, event_kind and view_key answer CurrentMasterId, CurrentEventKind and
  // CurrentNodeKey of the main window.
  CompetitorListWindow(Database& db, std::function<int32_t()> master_id,
                       std::function<int16_t()> event_kind, std::function<std::string()> view_key,
                       QWidget* owner);

  // Frm0060.Redraw_PaneShozoku.
  void Redraw_PaneShozoku(const std::string& keyword = "");
  // At the opening and after each drawing of the main window: another view or master is listed
  // afresh; a redraw of the same view keeps the operator's key word, affiliation, grade and
  // competitor (read again when the master changed). The relay letters follow the event on
  // screen.
  void FollowMainWindow();
  // Right edges with the owner, just below its toolbar, as tall as its client area below it.
  void PlaceBeside(QWidget& owner, int toolbar_height);
  // What a drop of `mime` carries, read from the window now; nullopt for other data.
  std::optional<views::DragPayload> PayloadFor(const QMimeData& mime) const;

  views::CompetitorList& model() { return model_; }

  QComboBox* cboKeyWord = nullptr;
  QListWidget* lstShozoku = nullptr;
  QGroupBox* fraRelayTeam = nullptr;
  std::array<QLabel*, 9> lblRelayTeam{};
  QTabBar* tabGrade = nullptr;
  QTableWidget* vsgNameList = nullptr;
  QSplitter* imgSplitter2 = nullptr;
  // The green bar that follows the pointer while the strip is dragged; hidden otherwise.
  QWidget* picSplitter2 = nullptr;

  // The strip's drag (its press, moves and release, y in the window's client area).
  void SplitterPressed();
  void SplitterMoved(int y);
  void SplitterReleased();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillList();
  void FillNames();
  // SizeControls2: the strip between the affiliations and the competitors to `top` (pixels from
  // the top of the client area), kept 1500 twips from the top and from the bottom (from the
  // bottom first when the window is lower than 3000 twips).
  void SizeControls2(int top);
  void StartDrag(QWidget* source, views::DragCarrier carrier, const std::string& tag);

  views::CompetitorList model_;
  std::function<int32_t()> master_id_;
  std::function<int16_t()> event_kind_;
  std::function<std::string()> view_key_;
  bool filling_ = false;
  QPoint press_;
  bool started_ = false;
  int splitter_top_ = 0;
  bool dragging_ = false;
};

// Lets grid `index` (0 main grid, 1 sub-grid) of the main window take drops from the list window
// that list() returns (nullptr while it is closed).
void AcceptCompetitorDrops(QTableView* grid, int index, std::function<CompetitorListWindow*()> list,
                           views::ViewContext& ctx);

}  // namespace ryvale::gui
