#include "gui/app/start_dialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "gui/app/toolbar_images.h"
#include "gui/core/twips.h"

using ryvale::gui::Px;
using ryvale::gui::TwipsRect;

namespace {

constexpr int kFileNameColumnWidth = 3000;
constexpr int kFolderColumnWidth = 10000;  // wider than the list: the folders scroll sideways

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

Frm0040::Frm0040(std::span<const std::string> recent_files, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("Frm0040");
  setWindowTitle("Ryvale");
  setModal(true);
  QFont f = font();
  f.setFamilies({"IPAGothic", "IPAゴシック"});
  f.setPointSize(12);
  setFont(f);
  setFixedSize(Px(7560), Px(5640));

  auto make_frame = [this](const char* name, int top, int height) {
    auto* frame = new QFrame(this);
    frame->setObjectName(name);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(TwipsRect(120, top, 7320, height));
    return frame;
  };
  auto make_picture = [](QFrame* frame, const char* name, std::string_view image) {
    auto* pic = new QLabel(frame);
    pic->setObjectName(name);
    pic->setPixmap(ryvale::gui::ToolbarPixmap(image, Px(600)));
    pic->setGeometry(TwipsRect(180, 150, 600, 600));
    return pic;
  };

  fraNew = make_frame("fraNew", 120, 900);
  picNew = make_picture(fraNew, "picNew", "New");
  optNew = new QRadioButton(QString::fromUtf8("新しい競技会データ"), fraNew);
  optNew->setObjectName("optNew");
  optNew->setGeometry(TwipsRect(960, 270, 5000, 360));

  fraOpen = make_frame("fraOpen", 1140, 3720);
  picOpen = make_picture(fraOpen, "picOpen", "Open");
  optOpen = new QRadioButton(QString::fromUtf8("既存の競技会データ"), fraOpen);
  optOpen->setObjectName("optOpen");
  optOpen->setGeometry(TwipsRect(960, 270, 5000, 360));

  // The two buttons sit in different frames but are one choice.
  auto* choice = new QButtonGroup(this);
  choice->setExclusive(true);
  choice->addButton(optNew);
  choice->addButton(optOpen);

  lvwFiles = new QTreeWidget(fraOpen);
  lvwFiles->setObjectName("lvwFiles");
  lvwFiles->setGeometry(TwipsRect(180, 900, 6960, 2640));
  lvwFiles->setColumnCount(2);
  lvwFiles->setHeaderLabels({QString::fromUtf8("ファイル名"), QString::fromUtf8("フォルダ")});
  lvwFiles->setRootIsDecorated(false);
  lvwFiles->setUniformRowHeights(true);
  lvwFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  lvwFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvwFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvwFiles->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  lvwFiles->header()->setStretchLastSection(false);
  lvwFiles->header()->setSectionsMovable(false);
  lvwFiles->setColumnWidth(0, Px(kFileNameColumnWidth));
  lvwFiles->setColumnWidth(1, Px(kFolderColumnWidth));

  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setGeometry(TwipsRect(4500, 5040, 1440, 450));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(TwipsRect(6000, 5040, 1440, 450));

  model_.Form_Load(recent_files);
  for (const ryvale::app::StartListEntry& e : model_.Entries()) {
    new QTreeWidgetItem(lvwFiles, {Q(e.file_name), Q(e.folder)});
  }
  Sync();

  connect(optNew, &QRadioButton::clicked, this, [this] {
    model_.optNew_Click();
    Sync();
  });
  connect(optOpen, &QRadioButton::clicked, this, [this] {
    model_.optOpen_Click();
    Sync();
  });
  connect(lvwFiles, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (syncing_) return;
    const QList<QTreeWidgetItem*> picked = lvwFiles->selectedItems();
    // The list keeps one entry selected while it is offered.
    if (!picked.isEmpty()) model_.SelectRow(lvwFiles->indexOfTopLevelItem(picked.first()));
    Sync();
  });
  connect(lvwFiles, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    model_.lvwFiles_DblClick(lvwFiles->indexOfTopLevelItem(item));
    CloseWhenAnswered();
  });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    model_.cmdOK_Click();
    CloseWhenAnswered();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &Frm0040::reject);
}

void Frm0040::Sync() {
  syncing_ = true;
  optNew->setChecked(model_.NewChosen());
  optOpen->setChecked(model_.OpenChosen());
  lvwFiles->setEnabled(model_.ListEnabled());
  const int row = model_.SelectedRow();
  if (row < 0) {
    lvwFiles->clearSelection();
    lvwFiles->setCurrentItem(nullptr);
  } else if (QTreeWidgetItem* item = lvwFiles->topLevelItem(row)) {
    lvwFiles->setCurrentItem(item);
    item->setSelected(true);
  }
  syncing_ = false;
}

void Frm0040::CloseWhenAnswered() {
  if (model_.Closed()) accept();
}

void Frm0040::reject() {
  model_.cmdCancel_Click();
  QDialog::reject();
}
