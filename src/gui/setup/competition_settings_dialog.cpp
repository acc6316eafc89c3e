#include "gui/setup/competition_settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <stdexcept>
#include <vector>

#include "gui/core/combo_keys.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/twips.h"
#include "gui/setup/byte_limit_validator.h"
#include "gui/setup/dialog_style.h"
#include "gui/setup/up_down.h"

using ryvale::gui::Px;
using ryvale::gui::TwipsRect;
using ryvale::setup::PropertyControl;
using ryvale::setup::PropertyKey;
using ryvale::setup::PropertyPlace;

namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Where a property's caption and control sit, in twips within the dialog or its tab page.
struct Placement {
  std::string_view key;
  QRect label;  // empty for a check box
  QRect control;
};

constexpr int kRowHeight = 330;

QRect R(int left, int top, int width, int height) { return QRect(left, top, width, height); }

Placement Row(std::string_view key, int label_left, int label_width, int top, int box_left,
              int box_width) {
  return {key, R(label_left, top + 45, label_width, 255), R(box_left, top, box_width, kRowHeight)};
}

Placement Check(std::string_view key, int left, int top, int width) {
  return {key, QRect(), R(left, top, width, 300)};
}

const std::vector<Placement>& Placements() {
  static const std::vector<Placement> kPlaces = [] {
    std::vector<Placement> p;
    // Above the tabs.
    p.push_back(Row("競技会名", 120, 1200, 120, 1380, 6300));
    p.push_back(Row("期日1", 120, 1200, 540, 1380, 1500));
    p.push_back(Row("期日2", 2970, 450, 540, 3480, 1500));
    p.push_back(Row("大会コード", 120, 1200, 960, 1380, 1500));
    // "一覧表表示情報"
    const std::pair<std::string_view, int> info[] = {
        {"競技場名", 5400},  {"競技場コード", 1000}, {"陸協名", 5400},
        {"陸協コード", 600}, {"主催団体", 5400},     {"主管", 5400},
        {"審判長", 5400},    {"記録主任", 5400},     {"測定区分", 900},
    };
    int top = 240;
    for (const auto& [key, width] : info) {
      p.push_back(Row(key, 240, 1500, top, 1800, width));
      top += 450;
    }
    // "動作設定"
    const std::pair<std::string_view, int> behaviour[] = {
        {"入賞順位", 600},         {"第1ラウンド呼称", 1800}, {"第2ラウンド呼称", 1800},
        {"第3ラウンド呼称", 1800}, {"集計除外部門", 2400},    {"県大会出場表記変更", 2100},
        {"県出場表記変更", 1500},
    };
    top = 180;
    for (const auto& [key, width] : behaviour) {
      p.push_back(Row(key, 240, 2100, top, 2400, width));
      top += 420;
    }
    p.push_back(Check("非公認競技会", 240, 3240, 3000));
    p.push_back(Check("総合順位全出力", 240, 3600, 6000));
    p.push_back(Check("自動切り上げ", 240, 3960, 3000));
    // "プロ出力既定値": two columns in the order of the screen.
    const std::string_view outputs[] = {
        "ラウンド通過表示", "氏名カナ",         "所属カナ",     "ラウンド表示分割", "大会記録表示",
        "競技開始時刻表示", "都道府県分割",     "都道府県前置", "ＴＲ上位枠出力",   "リレー5列",
        "フィールド詳細欄", "オープン着順除外", "種目改ページ",
    };
    for (int i = 0; i < 13; ++i) {
      const bool left = i < 7;
      p.push_back(
          Check(outputs[i], left ? 240 : 3360, 240 + (left ? i : i - 7) * 540, left ? 3000 : 4080));
    }
    return p;
  }();
  return kPlaces;
}

const Placement& PlacementOf(std::string_view key) {
  for (const Placement& p : Placements()) {
    if (p.key == key) return p;
  }
  throw std::out_of_range(std::string(key));
}

}  // namespace

Frm0020::Frm0020(ryvale::Database& db, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), form_(db) {
  setObjectName("Frm0020");
  setWindowTitle(Q(ryvale::setup::kCompetitionSettingsCaption));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 9);
  setFixedSize(Px(7800), Px(6960));

  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName("SSTab1");
  SSTab1->setGeometry(TwipsRect(120, 1440, 7560, 4800));
  QWidget* pages[3];
  const char* titles[3] = {ryvale::setup::kTabListInfo, ryvale::setup::kTabBehaviour,
                           ryvale::setup::kTabOutputDefaults};
  for (int i = 0; i < 3; ++i) {
    pages[i] = new QWidget;
    SSTab1->addTab(pages[i], QString::fromUtf8(titles[i]));
  }
  auto parent_of = [&](PropertyPlace place) -> QWidget* {
    switch (place) {
      case PropertyPlace::kTop:
        return this;
      case PropertyPlace::kListInfo:
        return pages[0];
      case PropertyPlace::kBehaviour:
        return pages[1];
      case PropertyPlace::kOutputDefaults:
        return pages[2];
    }
    return this;
  };

  for (const PropertyKey& k : ryvale::setup::PropertyKeys()) {
    QWidget* parent = parent_of(k.place);
    const Placement& at = PlacementOf(k.key);
    if (k.control != PropertyControl::kCheck) {
      auto* label = new QLabel(Q(k.caption), parent);
      label->setTextFormat(Qt::PlainText);
      label->setGeometry(
          TwipsRect(at.label.x(), at.label.y(), at.label.width(), at.label.height()));
      captions_.emplace(std::string(k.key), label);
    }
    const QRect geometry =
        TwipsRect(at.control.x(), at.control.y(), at.control.width(), at.control.height());
    switch (k.control) {
      case PropertyControl::kText: {
        auto* box = new QLineEdit(parent);
        box->setObjectName(QString("txtProperty(%1)").arg(k.index));
        box->setProperty("tag", Q(k.key));
        box->setGeometry(geometry);
        new ryvale::gui::ByteLimitValidator(k.limit_bytes, box);
        box->installEventFilter(this);
        txtProperty[static_cast<size_t>(k.index)] = box;
        break;
      }
      case PropertyControl::kCheck: {
        auto* check = new QCheckBox(Q(k.caption), parent);
        check->setObjectName(QString("chkProperty(%1)").arg(k.index));
        check->setProperty("tag", Q(k.key));
        check->setGeometry(geometry);
        chkProperty[static_cast<size_t>(k.index)] = check;
        break;
      }
      case PropertyControl::kCombo: {
        cboProperty = new QComboBox(parent);
        cboProperty->setObjectName("cboProperty(0)");
        cboProperty->setProperty("tag", Q(k.key));
        cboProperty->setEditable(true);
        ryvale::gui::PassEnterToDialog(cboProperty);
        cboProperty->setInsertPolicy(QComboBox::NoInsert);
        cboProperty->setGeometry(geometry);
        // Set_cboProperty
        for (std::string_view item : ryvale::setup::kMeasurementItems)
          cboProperty->addItem(Q(item));
        new ryvale::gui::ByteLimitValidator(k.limit_bytes, cboProperty->lineEdit());
        break;
      }
    }
  }

  QLineEdit* places = txtProperty[6];
  places->setAlignment(Qt::AlignRight);
  UpDown1 = new ryvale::gui::UpDown(places, 1, 99, places->parentWidget());
  UpDown1->setObjectName("UpDown1");
  const QRect box = places->geometry();
  UpDown1->setGeometry(box.right() + 1, box.top(), Px(255), box.height());
  chkProperty[5]->setToolTip(Q(ryvale::setup::kUncertifiedTooltip));

  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setGeometry(TwipsRect(4800, 6420, 1380, 390));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(TwipsRect(6300, 6420, 1380, 390));

  // The tab order follows the screen: the boxes above the tabs, the tabs, the buttons.
  QWidget* previous = nullptr;
  for (const PropertyKey& k : ryvale::setup::PropertyKeys()) {
    QWidget* w = ControlOf(k.key);
    if (previous) setTabOrder(previous, w);
    previous = w;
  }
  setTabOrder(previous, cmdOK);
  setTabOrder(cmdOK, cmdCancel);
  // Typing starts in the first box, the competition name.
  ControlOf(ryvale::setup::PropertyKeys().front().key)->setFocus();

  connect(cmdOK, &QPushButton::clicked, this, &Frm0020::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &Frm0020::reject);

  loaded_ = form_.Form_Load();
  ShowValues();
  SSTab1->setCurrentIndex(0);
}

QLabel* Frm0020::CaptionOf(std::string_view key) const {
  auto it = captions_.find(key);
  return it != captions_.end() ? it->second : nullptr;
}

QWidget* Frm0020::ControlOf(std::string_view key) const {
  const PropertyKey* k = ryvale::setup::FindPropertyKey(key);
  if (!k) return nullptr;
  switch (k->control) {
    case PropertyControl::kText:
      return txtProperty[static_cast<size_t>(k->index)];
    case PropertyControl::kCheck:
      return chkProperty[static_cast<size_t>(k->index)];
    case PropertyControl::kCombo:
      return cboProperty;
  }
  return nullptr;
}

void Frm0020::ShowValues() {
  for (const PropertyKey& k : ryvale::setup::PropertyKeys()) {
    const QString value = QString::fromStdString(form_.Value(k.key));
    switch (k.control) {
      case PropertyControl::kText:
        ryvale::gui::ByteLimitValidator::SetText(txtProperty[static_cast<size_t>(k.index)], value);
        break;
      case PropertyControl::kCheck:
        chkProperty[static_cast<size_t>(k.index)]->setChecked(value == "1");
        break;
      case PropertyControl::kCombo:
        ryvale::gui::ByteLimitValidator::SetText(cboProperty->lineEdit(), value);
        break;
    }
  }
}

void Frm0020::TakeValues() {
  for (const PropertyKey& k : ryvale::setup::PropertyKeys()) {
    std::string value;
    switch (k.control) {
      case PropertyControl::kText:
        value = txtProperty[static_cast<size_t>(k.index)]->text().toStdString();
        break;
      case PropertyControl::kCheck:
        value.assign(1, chkProperty[static_cast<size_t>(k.index)]->isChecked() ? '1' : '0');
        break;
      case PropertyControl::kCombo:
        value = cboProperty->currentText().toStdString();
        break;
    }
    form_.SetValue(k.key, std::move(value));
  }
}

void Frm0020::cmdOK_Click() {
  TakeValues();
  const bool saved = form_.cmdOK_Click();
  // The date boxes show their normalised dates, also when the dialog stays open.
  for (std::string_view key : {ryvale::setup::kFirstDayKey, ryvale::setup::kLastDayKey}) {
    auto* box = static_cast<QLineEdit*>(ControlOf(key));
    ryvale::gui::ByteLimitValidator::SetText(box, QString::fromStdString(form_.Value(key)));
  }
  if (saved) {
    accept();
    return;
  }
  if (form_.Result().changed_by_other) {
    // Read again: the operator starts from what is stored, in the first box.
    ShowValues();
    SSTab1->setCurrentIndex(0);
    ControlOf(ryvale::setup::PropertyKeys().front().key)->setFocus();
    return;
  }
  // The box whose text is no date gets the focus, to be corrected.
  const std::string& bad = form_.Result().unreadable_date_key;
  if (!bad.empty()) {
    QWidget* box = ControlOf(bad);
    box->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
  }
}

void Frm0020::DateCheckLater(QLineEdit* box, std::string key) {
  // After the focus has moved: OK checks the dates itself and Cancel drops them, so a move to
  // either button asks nothing here.
  QTimer::singleShot(0, this, [this, box, key] {
    QWidget* now = QApplication::focusWidget();
    if (!isVisible() || now == cmdOK || now == cmdCancel) return;
    form_.SetValue(key, box->text().toStdString());
    if (form_.DateCheck(key)) {
      ryvale::gui::ByteLimitValidator::SetText(box, QString::fromStdString(form_.Value(key)));
    }
  });
}

bool Frm0020::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box && event->type() == QEvent::FocusIn) {
    Mod0000::SelectAllText(box);
  } else if (box && event->type() == QEvent::FocusOut) {
    // Only a move inside the dialog counts: another window (a message box among them) taking
    // the focus is no leaving of the box.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
      return QDialog::eventFilter(watched, event);
    }
    const std::string key = box->property("tag").toString().toStdString();
    if (key == ryvale::setup::kFirstDayKey || key == ryvale::setup::kLastDayKey) {
      DateCheckLater(box, key);
    }
  }
  return QDialog::eventFilter(watched, event);
}

void Frm0020::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

namespace ryvale::gui {

setup::CompetitionSettingsResult ShowCompetitionSettings(QWidget* owner, Database& db) {
  Frm0020 dialog(db, owner);
  if (!dialog.Loaded()) return {};
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.Result();
}

}  // namespace ryvale::gui
