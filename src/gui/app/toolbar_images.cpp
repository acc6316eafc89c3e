#include "gui/app/toolbar_images.h"

#include "gui/core/icon_palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>
#include <map>

namespace ryvale::gui {

namespace {

// Every image is drawn on a 24 x 24 grid and scaled to the size asked for.
constexpr double kGrid = 24.0;

using namespace icons;

QPen Ink(double width = 1.2, QColor color = kInk) { return Pen(width, color); }

// A sheet of paper with its top right corner folded.
void Page(QPainter& p, const QRectF& r) {
  const double fold = r.width() * 0.3;
  QPolygonF sheet;
  sheet << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold)
        << r.bottomRight() << r.bottomLeft();
  p.setPen(Ink());
  p.setBrush(kPaper);
  p.drawPolygon(sheet);
  p.setBrush(Qt::NoBrush);
  QPolygonF corner;
  corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
         << QPointF(r.right(), r.top() + fold);
  p.drawPolyline(corner);
}

void TextLines(QPainter& p, double left, double right, double top, int count, double step = 3) {
  p.setPen(Ink(1.0, kGrey));
  for (int i = 0; i < count; ++i)
    p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

// A broad arrow pointing left (mirror for right) through the middle of the grid.
void BroadArrow(QPainter& p, bool to_right) {
  QPolygonF a;
  a << QPointF(3, 12) << QPointF(11, 4) << QPointF(11, 8.5) << QPointF(21, 8.5) << QPointF(21, 15.5)
    << QPointF(11, 15.5) << QPointF(11, 20);
  if (to_right) {
    for (QPointF& pt : a) pt.setX(kGrid - pt.x());
  }
  p.setPen(Ink(1.2, kGreen.darker(140)));
  p.setBrush(kGreen);
  p.drawPolygon(a);
}

void ArrowHead(QPainter& p, QPointF tip, QPointF back, QColor color) {
  const QPointF d = tip - back;
  const QPointF n(-d.y(), d.x());
  QPolygonF head;
  head << tip << back + n * 0.6 << back - n * 0.6;
  p.setPen(Ink(1.0, color));
  p.setBrush(color);
  p.drawPolygon(head);
}

void DrawNew(QPainter& p) {
  Page(p, QRectF(6, 2.5, 13, 19));
  // A spark: something new.
  p.setPen(Ink(1.6, kYellow.darker(120)));
  const QPointF c(5.5, 6);
  p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
  p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
  p.drawLine(c + QPointF(-2, -2), c + QPointF(2, 2));
  p.drawLine(c + QPointF(-2, 2), c + QPointF(2, -2));
}

void DrawOpen(QPainter& p) {
  p.setPen(Ink());
  p.setBrush(kYellow.darker(115));
  QPolygonF back;
  back << QPointF(2, 5) << QPointF(8, 5) << QPointF(10, 7) << QPointF(19, 7) << QPointF(19, 19)
       << QPointF(2, 19);
  p.drawPolygon(back);
  p.setBrush(kYellow);
  QPolygonF front;
  front << QPointF(2, 19) << QPointF(6, 10) << QPointF(23, 10) << QPointF(19, 19);
  p.drawPolygon(front);
}

void DrawRefresh(QPainter& p) {
  p.setPen(Ink(2.4, kBlue));
  p.setBrush(Qt::NoBrush);
  const QRectF circle(4.5, 4.5, 15, 15);
  p.drawArc(circle, 60 * 16, 280 * 16);
  // The head sits at the open end of the ring, pointing along the turn.
  ArrowHead(p, QPointF(19.5, 4.0), QPointF(15.2, 5.0), kBlue);
}

void DrawPrint(QPainter& p) {
  Page(p, QRectF(6.5, 2.5, 11, 9));
  p.setPen(Ink());
  p.setBrush(kGrey.lighter(120));
  p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 1.5, 1.5);
  p.setBrush(kPaper);
  p.drawRect(QRectF(6.5, 14.5, 11, 7));
  TextLines(p, 8.5, 15.5, 17, 2, 2.5);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawEllipse(QPointF(18.5, 12), 1, 1);
}

void DrawBanhen(QPainter& p) {
  // Lanes of a track, with the runners' places being set.
  p.setPen(Ink());
  p.setBrush(kTrack);
  p.drawRect(QRectF(2.5, 4.5, 19, 15));
  p.setPen(Ink(1.0, kPaper));
  for (int i = 1; i < 4; ++i)
    p.drawLine(QPointF(2.5, 4.5 + i * 3.75), QPointF(21.5, 4.5 + i * 3.75));
  p.setPen(Ink(1.0, kInk));
  const double x[] = {8, 14, 11, 17};
  for (int i = 0; i < 4; ++i) {
    p.setBrush(i % 2 ? kYellow : kPaper);
    p.drawEllipse(QPointF(x[i], 4.5 + i * 3.75 + 1.9), 1.4, 1.4);
  }
}

void DrawCut(QPainter& p) {
  p.setPen(Ink(1.6));
  p.drawLine(QPointF(9, 15), QPointF(16, 2.5));
  p.drawLine(QPointF(15, 15), QPointF(8, 2.5));
  p.setPen(Ink(1.8, kRed));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(7.5, 18), 3, 3);
  p.drawEllipse(QPointF(16.5, 18), 3, 3);
}

void DrawCopy(QPainter& p) {
  Page(p, QRectF(3, 2.5, 11, 14));
  TextLines(p, 5, 10, 8, 3);
  Page(p, QRectF(10, 7.5, 11, 14));
  TextLines(p, 12, 17, 13, 3);
}

void DrawPaste(QPainter& p) {
  p.setPen(Ink());
  p.setBrush(QColor(176, 128, 72));
  p.drawRoundedRect(QRectF(3, 4, 13, 17), 1.5, 1.5);
  p.setBrush(kGrey);
  p.drawRoundedRect(QRectF(6.5, 2, 6, 4), 1, 1);
  Page(p, QRectF(10, 9, 11, 13));
  TextLines(p, 12, 17, 14, 3);
}

void DrawUndo(QPainter& p) {
  QPainterPath path;
  path.moveTo(19, 19);
  path.cubicTo(21, 11, 15, 6.5, 8, 8);
  p.setPen(Ink(2.4, kBlue));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  ArrowHead(p, QPointF(3, 9.5), QPointF(8.5, 8), kBlue);
}

void DrawDelete(QPainter& p) {
  // Rows of a grid with one struck out.
  p.setPen(Ink());
  p.setBrush(kPaper);
  p.drawRect(QRectF(2.5, 3.5, 19, 17));
  p.setPen(Ink(1.0, kGrey));
  for (int i = 1; i < 4; ++i)
    p.drawLine(QPointF(2.5, 3.5 + i * 4.25), QPointF(21.5, 3.5 + i * 4.25));
  p.setPen(Ink(2.6, kRed));
  p.drawLine(QPointF(8, 8), QPointF(16, 16));
  p.drawLine(QPointF(16, 8), QPointF(8, 16));
}

void DrawProperties(QPainter& p) {
  // A settings panel: sliders with their knobs.
  p.setPen(Ink());
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(2.5, 3.5, 19, 17), 1.5, 1.5);
  const double y[] = {8, 12, 16};
  const double knob[] = {14, 8, 16};
  for (int i = 0; i < 3; ++i) {
    p.setPen(Ink(1.2, kGrey));
    p.drawLine(QPointF(5, y[i]), QPointF(19, y[i]));
    p.setPen(Ink());
    p.setBrush(kBlue);
    p.drawRect(QRectF(knob[i] - 1.5, y[i] - 2, 3, 4));
  }
}

void DrawEntry(QPainter& p) {
  // A competitor and the list they are entered in.
  p.setPen(Ink());
  p.setBrush(kBlue);
  p.drawEllipse(QPointF(7.5, 7), 3, 3);
  QPainterPath body;
  body.moveTo(2, 20);
  body.cubicTo(2, 11, 13, 11, 13, 20);
  body.closeSubpath();
  p.drawPath(body);
  p.setPen(Ink(1.6, kInk));
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(15, 6 + i * 4), QPointF(22, 6 + i * 4));
}

void DrawRecord(QPainter& p) {
  // A stopwatch.
  p.setPen(Ink());
  p.setBrush(kGrey);
  p.drawRect(QRectF(10.5, 1.5, 3, 3));
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(12, 13.5), 8.5, 8.5);
  p.setPen(Ink(1.0, kGrey));
  for (int i = 0; i < 12; ++i) {
    QTransform t;
    t.translate(12, 13.5);
    t.rotate(i * 30);
    p.drawLine(t.map(QPointF(0, -7)), t.map(QPointF(0, -6)));
  }
  p.setPen(Ink(1.8, kRed));
  p.drawLine(QPointF(12, 13.5), QPointF(16, 8));
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(12, 13.5), 1.2, 1.2);
}

void DrawComplete(QPainter& p) {
  // The chequered flag: the race is over, run what follows it.
  p.setPen(Ink(1.8));
  p.drawLine(QPointF(4, 2.5), QPointF(4, 22));
  const double cell = 3.5;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      p.setPen(Qt::NoPen);
      p.setBrush((r + c) % 2 ? kPaper : kInk);
      p.drawRect(QRectF(5 + c * cell, 3 + r * cell, cell, cell));
    }
  }
  p.setPen(Ink());
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(5, 3, 4 * cell, 3 * cell));
}

void DrawCheck(QPainter& p) {
  Page(p, QRectF(3.5, 2.5, 13, 19));
  TextLines(p, 6, 13, 8, 3);
  QPainterPath tick;
  tick.moveTo(9, 15);
  tick.lineTo(13, 20);
  tick.lineTo(22, 8);
  p.setPen(Ink(3.0, kGreen));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
}

const std::map<std::string_view, std::function<void(QPainter&)>>& Painters() {
  static const std::map<std::string_view, std::function<void(QPainter&)>> painters = {
      {"New", DrawNew},
      {"Open", DrawOpen},
      {"Back", [](QPainter& p) { BroadArrow(p, false); }},
      {"Forward", [](QPainter& p) { BroadArrow(p, true); }},
      {"Refresh", DrawRefresh},
      {"Print", DrawPrint},
      {"Banhen", DrawBanhen},
      {"Cut", DrawCut},
      {"Copy", DrawCopy},
      {"Paste", DrawPaste},
      {"Undo", DrawUndo},
      {"Delete", DrawDelete},
      {"Properties", DrawProperties},
      {"Entry", DrawEntry},
      {"Record", DrawRecord},
      {"Complete", DrawComplete},
      {"Check", DrawCheck},
  };
  return painters;
}

}  // namespace

QPixmap ToolbarPixmap(std::string_view key, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  auto it = Painters().find(key);
  if (it == Painters().end()) return pixmap;
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / kGrid, size / kGrid);
  it->second(p);
  return pixmap;
}

QIcon ToolbarIcon(std::string_view key) {
  QIcon icon;
  icon.addPixmap(ToolbarPixmap(key, kToolbarImageSize));
  icon.addPixmap(ToolbarPixmap(key, 2 * kToolbarImageSize));
  return icon;
}

}  // namespace ryvale::gui
