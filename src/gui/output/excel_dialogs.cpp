#include "gui/output/excel_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/properties.h"
#include "core/selection_helpers.h"
#include "gui/core/combo_keys.h"
#include "gui/core/progress_widget.h"
#include "gui/core/selection_combos.h"
#include "gui/core/twips.h"
#include "gui/output/event_choice.h"
#include "output/excel/field_input.h"
#include "output/excel/field_sheets.h"
#include "output/excel/order_sheets.h"
#include "output/excel/time_table_sheets.h"
#include "ranking/result_checks.h"

namespace ryvale::gui {

namespace fs = std::filesystem;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, QRect place,
                 bool checked = false) {
  auto* box = new QCheckBox(Q(caption), parent);
  box->setObjectName(name);
  box->setGeometry(place);
  box->setChecked(checked);
  return box;
}

QRadioButton* Option(QWidget* parent, const char* name, const char* caption, QRect place) {
  auto* o = new QRadioButton(Q(caption), parent);
  o->setObjectName(name);
  o->setGeometry(place);
  return o;
}

QComboBox* EventList(QWidget* parent, Database& db, EventFilter filter, const char* first,
                     QRect place) {
  auto* label = new QLabel(Q("種目"), parent);
  label->setObjectName("lblShumoku");
  label->setGeometry(place.x(), place.y() + 3, Px(480), place.height());
  auto* combo = new QComboBox(parent);
  combo->setObjectName("cboShumoku");
  combo->setGeometry(place.x() + Px(540), place.y(), place.width() - Px(540), place.height());
  Mod3000::Refresh_cboShmkOnly(*combo, db, filter, first, 0);
  combo->setCurrentIndex(0);
  return combo;
}

int32_t ChosenEvent(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

}  // namespace

// ---- Frm3030
// ---------------------------------------------------------------------------------------

Frm3030::Frm3030(Database& db, QWidget* owner) : OutputDialog("Frm3030", db, 6360, 3225, owner) {
  fraShurui = new QGroupBox(Q("出力する一覧表"), this);
  fraShurui->setObjectName("fraShurui");
  fraShurui->setGeometry(TwipsRect(120, 120, 2295, 1695));
  const char* kinds[] = {"決勝総合一覧表", "全記録表", "決勝総合8列", "全記録表8列"};
  for (int i = 0; i < 4; ++i) {
    optSelect[static_cast<size_t>(i)] = Option(fraShurui, ("optSelect" + std::to_string(i)).c_str(),
                                               kinds[i], TwipsRect(120, 300 + 360 * i, 2055, 300));
    connect(optSelect[static_cast<size_t>(i)], &QRadioButton::clicked, this,
            [this, i] { optSelect_Click(i); });
  }
  fraOption = new QGroupBox(Q("オプション"), this);
  fraOption->setObjectName("fraOption");
  fraOption->setGeometry(TwipsRect(2520, 120, 3735, 1695));
  chkSepTF =
      Check(fraOption, "chkSepTF", "トラック／フィールドを分ける", TwipsRect(120, 300, 3480, 300));
  chkJoui = Check(fraOption, "chkJoui", "上位以外", TwipsRect(120, 660, 1200, 300));
  chkSepRound = Check(fraOption, "chkSepRound", "ラウンド別", TwipsRect(1440, 660, 1440, 300));
  chkDistOpen =
      Check(fraOption, "chkDistOpen", "オープンを着順に入れない", TwipsRect(120, 1020, 2580, 300));
  chkDNS = Check(fraOption, "chkDNS", "棄権･欠場は出力しない", TwipsRect(120, 1380, 2500, 300));
  cmdSelEvents = new QPushButton(Q("種目選択"), fraOption);
  cmdSelEvents->setObjectName("cmdSelEvents");
  cmdSelEvents->setGeometry(TwipsRect(2700, 1000, 960, 360));
  PlaceFrame(1920);
  for (QCheckBox* box : {chkSepTF, chkJoui, chkSepRound}) {
    connect(box, &QCheckBox::clicked, this, [this] { ctlProgress1->progress().Reset(); });
  }
  connect(cmdSelEvents, &QPushButton::clicked, this, [this] { cmdSelEvents_Click(); });
  setTabOrder(optSelect[3], chkSepTF);
  setTabOrder(chkDNS, cmdSelEvents);
  setTabOrder(cmdSelEvents, cmdOpen);
  // Every opening starts from all events and the first list kind.
  SelectedEvents = {0};
  optSelect[0]->setChecked(true);
  optSelect_Click(0);
}

void Frm3030::optSelect_Click(int kind) {
  kind_ = std::to_string(kind);
  const bool all_results = kind == 1 || kind == 3;
  for (QCheckBox* box : {chkJoui, chkSepRound}) {
    if (!all_results) box->setChecked(false);
    box->setEnabled(all_results);
  }
  ctlProgress1->progress().Reset();
}

void Frm3030::cmdSelEvents_Click() {
  EventChoicePort()(this, db_);
  ctlProgress1->progress().Reset();
}

bool Frm3030::PreCheck() {
  ctlProgress1->progress().SetProgressValue(0);
  ctlProgress1->progress().SetMsg("");
  ctlProgress1->progress().SetFileName("");
  Mod4060::IdList events;
  for (int32_t id : SelectedEvents) {
    if (id >= 1) events.push_back(id);
  }
  return Mod4060::RankCheck(db_, events, {}, {});
}

output::JobResult Frm3030::Job(const fs::path& path) {
  ::Frm3030::ResultList list(db_, ctlProgress1->progress());
  list.options.kind = kind_;
  list.options.sep_tf = chkSepTF->isChecked();
  list.options.joui = chkJoui->isChecked();
  list.options.sep_round = chkSepRound->isChecked();
  list.options.dist_open = chkDistOpen->isChecked();
  list.options.dns = chkDNS->isChecked();
  return {list.Run(path), path};
}

// ---- Frm3060
// ---------------------------------------------------------------------------------------

Frm3060::Frm3060(Database& db, QWidget* owner) : OutputDialog("Frm3060", db, 6360, 3705, owner) {
  cboShumoku = EventList(this, db_, EventFilter::kFieldMarks, "(フィールド種目全て)",
                         TwipsRect(120, 120, 6120, 330));
  auto* fra = new QGroupBox(Q("記録用紙の種類、オプション"), this);
  fra->setObjectName("fraOption");
  fra->setGeometry(TwipsRect(120, 570, 6120, 1740));
  const char* choices[] = {"自動選択", "走高跳、棒高跳", "走幅跳、三段跳", "投擲"};
  for (int i = 0; i < 4; ++i) {
    optSelect[static_cast<size_t>(i)] =
        Option(fra, ("optSelect" + std::to_string(i)).c_str(), choices[i],
               TwipsRect(120, 300 + 330 * i, 2400, 300));
    connect(optSelect[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] {
      choice_ = i;
      ctlProgress1->progress().Reset();
    });
  }
  optSelect[0]->setChecked(true);
  chkThree = Check(fra, "chkThree", "３回分記録表を出力", TwipsRect(2880, 300, 3000, 300));
  chkWind = Check(fra, "chkWind", "風向風速記録表を出力", TwipsRect(2880, 630, 3000, 300), true);
  chkDateTime = Check(fra, "chkDateTime", "開始日時表示", TwipsRect(2880, 960, 3000, 300), true);
  chkNameKana = Check(fra, "chkNameKana", "氏名カナ", TwipsRect(2880, 1290, 3000, 300), true);
  for (QCheckBox* box : {chkThree, chkWind, chkDateTime}) {
    connect(box, &QCheckBox::clicked, this, [this] { ctlProgress1->progress().Reset(); });
  }
  connect(cboShumoku, qOverload<int>(&QComboBox::activated), this,
          [this] { ctlProgress1->progress().Reset(); });
  PlaceFrame(2400);
}

output::JobResult Frm3060::Job(const fs::path& path) {
  ::Frm3060::Options o;
  o.sheet_choice = choice_;
  o.three = chkThree->isChecked();
  o.wind = chkWind->isChecked();
  o.date_time = chkDateTime->isChecked();
  o.name_kana = chkNameKana->isChecked();
  return {::Frm3060::OutputField(db_, ctlProgress1->progress(), path, ChosenEvent(cboShumoku), o),
          path};
}

// ---- Frm3100
// ---------------------------------------------------------------------------------------

Frm3100::Frm3100(Database& db, QWidget* owner) : OutputDialog("Frm3100", db, 7200, 4065, owner) {
  cboShumoku = EventList(this, db_, EventFilter::kRelays, "(リレー種目全て)",
                         TwipsRect(120, 120, 6960, 330));
  auto* fra = new QGroupBox(Q("オプション"), this);
  fra->setObjectName("fraOption");
  fra->setGeometry(TwipsRect(120, 570, 6960, 2100));
  chkFirstRound =
      Check(fra, "chkFirstRound", "最初のラウンドのみ出力", TwipsRect(120, 300, 3000, 300), true);
  auto* biko = new QLabel(Q("備考"), fra);
  biko->setObjectName("lblBiko");
  biko->setGeometry(TwipsRect(120, 690, 600, 300));
  const ::Frm3100::Options defaults;
  const std::vector<std::vector<const char*>> lists = {
      {"走順を記入してください。"},
      {"この用紙は競技開始1時間前に招集所に提出してください。",
       "この用紙は注意事項に書かれた時刻までに本部に提出してください。"},
      {"ここに表示されている競技者以外から2名まで起用することができます。"},
      {"監督署名", "(監督署名は不要)"}};
  for (int k = 0; k < 4; ++k) {
    auto* box = new QComboBox(fra);
    box->setObjectName(("txtBiko" + std::to_string(k + 1)).c_str());
    box->setEditable(true);
    ryvale::gui::PassEnterToDialog(box);
    for (const char* item : lists[static_cast<size_t>(k)]) box->addItem(Q(item));
    box->setEditText(QString::fromStdString(defaults.remarks[static_cast<size_t>(k)]));
    box->setGeometry(TwipsRect(720, 660 + 345 * k, 6120, 315));
    txtBiko[static_cast<size_t>(k)] = box;
  }
  connect(cboShumoku, qOverload<int>(&QComboBox::activated), this,
          [this] { ctlProgress1->progress().Reset(); });
  connect(chkFirstRound, &QCheckBox::clicked, this, [this] { ctlProgress1->progress().Reset(); });
  PlaceFrame(2760);
}

output::JobResult Frm3100::Job(const fs::path& path) {
  ::Frm3100::Options o;
  o.first_round = chkFirstRound->isChecked();
  for (int k = 0; k < 4; ++k) {
    o.remarks[static_cast<size_t>(k)] =
        txtBiko[static_cast<size_t>(k)]->currentText().toStdString();
  }
  return {::Frm3100::OutputField(db_, ctlProgress1->progress(), path, ChosenEvent(cboShumoku), o),
          path};
}

// ---- Frm3120 and Frm3130
// ---------------------------------------------------------------------------

Frm3120::Frm3120(Database& db, QWidget* owner) : OutputDialog("Frm3120", db, 6360, 2025, owner) {
  PlaceFrame(720);
}

bool Frm3120::PreCheck() {
  if (!::Frm3120::StartTimeCheck(db_)) return false;
  ctlProgress1->progress().Reset();
  return true;
}

output::JobResult Frm3120::Job(const fs::path& path) {
  return {::Frm3120::ExecExcel(db_, ctlProgress1->progress(), path), path};
}

Frm3130::Frm3130(Database& db, QWidget* owner) : OutputDialog("Frm3130", db, 6360, 2025, owner) {
  PlaceFrame(720);
}

output::JobResult Frm3130::Job(const fs::path& path) {
  return {::Frm3130::OutputWind(db_, ctlProgress1->progress(), path), path};
}

// ---- Frm9290
// ---------------------------------------------------------------------------------------

Frm9290::Frm9290(Database& db, QWidget* owner) : OutputDialog("Frm9290", db, 6360, 3345, owner) {
  cboShumoku = EventList(this, db_, EventFilter::kFieldMarks, "(フィールド種目全て)",
                         TwipsRect(120, 120, 6120, 330));
  auto* fra = new QGroupBox(Q("入力シートの種類"), this);
  fra->setObjectName("fraSelect");
  fra->setGeometry(TwipsRect(120, 570, 3600, 1380));
  const struct {
    int choice;
    const char* caption;
  } options[] = {{1, "走高跳、棒高跳"}, {2, "走幅跳、三段跳"}, {3, "投擲"}, {0, "自動選択"}};
  for (int i = 0; i < 4; ++i) {
    const int choice = options[i].choice;
    QRadioButton* o = Option(fra, ("optSelect" + std::to_string(choice)).c_str(),
                             options[i].caption, TwipsRect(120, 270 + 270 * i, 3000, 270));
    optSelect[static_cast<size_t>(choice)] = o;
    connect(o, &QRadioButton::clicked, this, [this, choice] {
      choice_ = choice;
      ctlProgress1->progress().Reset();
    });
  }
  optSelect[0]->setChecked(true);
  chkNameKana = Check(this, "chkNameKana", "氏名カナを表示する", TwipsRect(3960, 690, 2280, 300),
                      Mod0140::Get_Property(db_, "氏名カナ") == "1");
  connect(cboShumoku, qOverload<int>(&QComboBox::activated), this,
          [this] { ctlProgress1->progress().Reset(); });
  PlaceFrame(2040);
}

output::JobResult Frm9290::Job(const fs::path& folder) {
  const int saved =
      ::Frm9290::OutputField(db_, ctlProgress1->progress(), folder, ChosenEvent(cboShumoku),
                             choice_, chkNameKana->isChecked());
  return {saved > 0, folder};
}

// ---- Frm9430
// ---------------------------------------------------------------------------------------

Frm9430::Frm9430(Database& db, QWidget* owner) : OutputDialog("Frm9430", db, 6360, 2025, owner) {
  PlaceFrame(720);
}

output::JobResult Frm9430::Job(const fs::path& path) {
  ::Frm9430::ImportHooks hooks;
  hooks.progress = &ctlProgress1->progress();
  hooks.title = [this](const std::string& title) {
    if (lblMsg) lblMsg->setText(QString::fromStdString(title));
  };
  hooks.waiting = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  pmlngEventID = ::Frm9430::ImportExcelSheet(db_, path, hooks);
  return {pmlngEventID != -1, path};
}

}  // namespace ryvale::gui
