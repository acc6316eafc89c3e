#include "gui/setup/about_dialog.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include "gui/core/main_commands.h"
#include "gui/core/twips.h"
#include "gui/setup/dialog_style.h"

using ryvale::gui::Px;
using ryvale::gui::TwipsRect;

namespace {

const QColor kTeal(0, 128, 128);

QString U(const std::string& s) { return QString::fromStdString(s); }

QLabel* Text(const char* name, const QString& text, QWidget* parent, const QRect& twips) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(name);
  label->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  return label;
}

// The program icon: a running track on the program's teal.
QPixmap ProgramIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kTeal);
  p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size * 0.18, size * 0.18);
  QPen lane(Qt::white, size * 0.07);
  p.setPen(lane);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(size * 0.16, size * 0.28, size * 0.68, size * 0.44), size * 0.22,
                    size * 0.22);
  p.drawRoundedRect(QRectF(size * 0.28, size * 0.38, size * 0.44, size * 0.24), size * 0.12,
                    size * 0.12);
  return pixmap;
}

// The title picture: the program's name in the title face.
QPixmap TitlePicture(const QSize& size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f;
  f.setFamilies({"IPAPGothic", "IPAGothic"});
  f.setPixelSize(size.height() * 3 / 4);
  f.setBold(true);
  f.setItalic(true);
  p.setFont(f);
  p.setPen(kTeal);
  p.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8(ryvale::setup::kAboutProgramTitle));
  return pixmap;
}

}  // namespace

Frm0010::Frm0010(QWidget* owner, std::function<void()> reveal,
                 std::unique_ptr<ryvale::setup::OfficeProbes> probes)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      reveal_(std::move(reveal)),
      probes_(probes ? std::move(probes) : std::make_unique<ryvale::setup::OfficeProbes>()) {
  setObjectName("Frm0010");
  setWindowTitle(QString::fromUtf8(ryvale::setup::kAboutCaption));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 9);
  setFixedSize(Px(6600), Px(4980));

  picHeader = new QWidget(this);
  picHeader->setObjectName("picHeader");
  picHeader->setGeometry(TwipsRect(0, 0, 6600, 1020));
  picHeader->setAutoFillBackground(true);
  QPalette white = picHeader->palette();
  white.setColor(QPalette::Window, Qt::white);
  picHeader->setPalette(white);
  imgTitle = Text("imgTitle", QString(), picHeader, QRect(240, 120, 2400, 780));
  imgTitle->setPixmap(TitlePicture(imgTitle->size()));
  lblTitleYear = Text("lblTitleYear", U(ryvale::setup::TitleYearLabel()), picHeader,
                      QRect(2760, 180, 3600, 300));
  QFont bold = font();
  bold.setBold(true);
  lblTitleYear->setFont(bold);
  QPalette teal = lblTitleYear->palette();
  teal.setColor(QPalette::WindowText, kTeal);
  lblTitleYear->setPalette(teal);
  lblSubTitle = Text("lblSubTitle", QString::fromUtf8(ryvale::setup::kAboutSubTitle), picHeader,
                     QRect(2760, 570, 3600, 300));
  lblSubTitle->setFont(bold);

  shpSplitter = new QFrame(this);
  shpSplitter->setObjectName("shpSplitter");
  shpSplitter->setGeometry(TwipsRect(0, 1020, 6600, 75));
  shpSplitter->setAutoFillBackground(true);
  QPalette band = shpSplitter->palette();
  band.setColor(QPalette::Window, kTeal);
  shpSplitter->setPalette(band);

  picIcon = Text("picIcon", QString(), this, QRect(360, 1320, 480, 480));
  picIcon->setPixmap(ProgramIcon(Px(480)));
  picIcon->setCursor(Qt::PointingHandCursor);
  picIcon->installEventFilter(this);

  lblTitle = Text("lblTitle", QString::fromUtf8(ryvale::setup::kAboutProgramTitle), this,
                  QRect(1200, 1290, 5160, 330));
  QFont title = bold;
  title.setPointSize(12);
  lblTitle->setFont(title);
  lblVersion =
      Text("lblVersion", U(ryvale::setup::VersionLabel()), this, QRect(1200, 1650, 5160, 270));
  lblDescription =
      Text("lblDescription", U(ryvale::setup::DescriptionLabel()).replace("\r\n", "\n"), this,
           QRect(1200, 2010, 5160, 780));
  lblDescription->setWordWrap(true);
  lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Line0 = new QFrame(this);
  Line0->setObjectName("Line0");
  Line0->setFrameShape(QFrame::HLine);
  Line0->setFrameShadow(QFrame::Sunken);
  Line0->setGeometry(TwipsRect(240, 2895, 6120, 30));
  Line1 = new QFrame(this);
  Line1->setObjectName("Line1");
  Line1->setFrameShape(QFrame::HLine);
  Line1->setFrameShadow(QFrame::Sunken);
  Line1->setGeometry(TwipsRect(240, 2955, 6120, 30));

  lblDisclaimer = Text("lblDisclaimer", QString::fromUtf8(ryvale::setup::kAboutDisclaimer), this,
                       QRect(240, 3060, 6120, 840));
  lblDisclaimer->setWordWrap(true);
  lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setGeometry(TwipsRect(5040, 4020, 1320, 390));
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &Frm0010::reject);

  lblOfficeVersion =
      Text("lblOfficeVersion", QString::fromUtf8(ryvale::setup::kOfficeVersionBefore), this,
           QRect(240, 4560, 6120, 270));

  // Form_Load: the probes start a moment after the box has appeared.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setSingleShot(true);
  Timer1->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, &Frm0010::Timer1_Timer);
  Timer1->start();
  poll_ = new QTimer(this);
  poll_->setInterval(50);
  connect(poll_, &QTimer::timeout, this, &Frm0010::ShowProbeResults);
}

Frm0010::~Frm0010() {
  // A box destroyed without OK (its owner went first) stops the probes too.
  probes_->Close();
}

void Frm0010::Timer1_Timer() {
  Timer1->stop();
  if (closed_) return;
  probes_->Start();
  poll_->start();
}

void Frm0010::ShowProbeResults() {
  if (closed_) {
    poll_->stop();
    return;
  }
  const int steps = probes_->Steps();
  if (steps != shown_steps_) {
    shown_steps_ = steps;
    lblOfficeVersion->setText(U(probes_->Line()));
  }
  if (steps == 3) poll_->stop();
}

void Frm0010::reject() {
  closed_ = true;
  probes_->Close();
  Timer1->stop();
  poll_->stop();
  QDialog::reject();
}

bool Frm0010::eventFilter(QObject* watched, QEvent* event) {
  if (watched == picIcon && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        picIcon->rect().contains(mouse->position().toPoint())) {
      if (reveal_) reveal_();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace ryvale::gui {

void ShowAbout(QWidget* owner, std::function<void()> reveal) {
  Frm0010 box(owner, std::move(reveal));
  box.exec();
}

void RevealHiddenSpecialItems(const MainCommands& commands) {
  for (std::string_view name : ryvale::setup::HiddenSpecialItems()) {
    auto it = commands.menu_items.find(std::string(name));
    if (it != commands.menu_items.end() && it->second) it->second->setVisible(true);
  }
}

}  // namespace ryvale::gui
