#include "gui/explorer/node_images.h"

#include "gui/core/icon_palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace ryvale::gui {

namespace {

using explorer::NodeImage;

// Every picture is drawn on a 16 x 16 grid and scaled to the size asked for.
constexpr double kGrid = 16.0;

using namespace icons;

QPen Ink(double width = 1.0, QColor color = kInk) { return Pen(width, color); }

void DrawFolder(QPainter& p) {
  p.setPen(Ink());
  p.setBrush(kYellow.darker(112));
  QPolygonF back;
  back << QPointF(1.5, 3.5) << QPointF(6, 3.5) << QPointF(7.5, 5) << QPointF(14.5, 5)
       << QPointF(14.5, 13.5) << QPointF(1.5, 13.5);
  p.drawPolygon(back);
  p.setBrush(kYellow);
  p.drawRect(QRectF(1.5, 6.5, 13, 7));
}

void Person(QPainter& p, QPointF head, double scale, QColor colour) {
  p.setPen(Ink(1.0, colour.darker(150)));
  p.setBrush(colour);
  p.drawEllipse(head, 2.2 * scale, 2.2 * scale);
  QPainterPath body;
  const double w = 4.2 * scale;
  const double top = head.y() + 2.8 * scale;
  body.moveTo(head.x() - w, top + 5.5 * scale);
  body.cubicTo(head.x() - w, top, head.x() + w, top, head.x() + w, top + 5.5 * scale);
  body.closeSubpath();
  p.drawPath(body);
}

void DrawCompetitor(QPainter& p) {
  // The competitors of a master: a group.
  Person(p, QPointF(10.5, 4), 0.85, kBlue.lighter(140));
  Person(p, QPointF(6, 5), 1.0, kBlue);
}

void DrawEntry(QPainter& p) {
  // A clipboard with the start list.
  p.setPen(Ink());
  p.setBrush(QColor(176, 128, 72));
  p.drawRoundedRect(QRectF(2.5, 2, 11, 13.5), 1, 1);
  p.setBrush(kPaper);
  p.drawRect(QRectF(4, 4, 8, 10));
  p.setBrush(kGrey);
  p.drawRoundedRect(QRectF(5.5, 1, 5, 2.5), 0.8, 0.8);
  p.setPen(Ink(1.0, kGreen));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(5.5, 6.5 + i * 2.5), QPointF(10.5, 6.5 + i * 2.5));
}

void DrawRecording(QPainter& p) {
  // A stopwatch.
  p.setPen(Ink());
  p.setBrush(kGrey);
  p.drawRect(QRectF(6.75, 0.5, 2.5, 2));
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(8, 9), 6, 6);
  p.setPen(Ink(1.4, kRed));
  p.drawLine(QPointF(8, 9), QPointF(11, 5.5));
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(QPointF(8, 9), 1, 1);
}

void DrawField(QPainter& p) {
  // A throwing sector with the landing mark of a shot.
  QPainterPath sector;
  sector.moveTo(2, 14);
  sector.arcTo(QRectF(-12, 0, 28, 28), 90, -62);
  sector.closeSubpath();
  p.setPen(Ink(1.0, kGreen.darker(140)));
  p.setBrush(kGreen.lighter(130));
  p.drawPath(sector);
  p.setPen(Ink());
  p.setBrush(kGrey.darker(130));
  p.drawEllipse(QPointF(9, 7.5), 2.3, 2.3);
  p.setPen(Ink(1.0, kPaper));
  p.drawArc(QRectF(-5, 7, 14, 14), 30 * 16, 40 * 16);
}

void DrawTimeTable(QPainter& p) {
  // A table with its heading row and a clock.
  p.setPen(Ink());
  p.setBrush(kPaper);
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.setBrush(kBlue);
  p.drawRect(QRectF(1.5, 2.5, 13, 3));
  p.setPen(Ink(1.0, kGrey));
  p.drawLine(QPointF(1.5, 8.5), QPointF(14.5, 8.5));
  p.drawLine(QPointF(5.5, 5.5), QPointF(5.5, 13.5));
  p.setPen(Ink());
  p.setBrush(kYellow);
  p.drawEllipse(QPointF(11.5, 11.5), 3.5, 3.5);
  p.drawLine(QPointF(11.5, 11.5), QPointF(11.5, 9.3));
  p.drawLine(QPointF(11.5, 11.5), QPointF(13, 11.5));
}

void DrawMeetRecord(QPainter& p) {
  // A cup.
  p.setPen(Ink());
  p.setBrush(kYellow);
  QPainterPath cup;
  cup.moveTo(4, 2);
  cup.lineTo(12, 2);
  cup.cubicTo(12, 7.5, 10, 9.5, 8, 9.5);
  cup.cubicTo(6, 9.5, 4, 7.5, 4, 2);
  p.drawPath(cup);
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(1.5, 3, 4, 4), 90 * 16, 180 * 16);
  p.drawArc(QRectF(10.5, 3, 4, 4), 90 * 16, -180 * 16);
  p.setBrush(kYellow.darker(120));
  p.drawRect(QRectF(7, 9.5, 2, 2.5));
  p.drawRect(QRectF(4.5, 12, 7, 2.5));
}

void DrawCondition(QPainter& p) {
  // A windsock on its pole.
  p.setPen(Ink(1.4));
  p.drawLine(QPointF(3, 1.5), QPointF(3, 15));
  const QPointF mouth_top(3.5, 2.5), mouth_bottom(3.5, 8);
  QPolygonF sock;
  sock << mouth_top << QPointF(14.5, 4.5) << QPointF(14.5, 6.5) << mouth_bottom;
  p.setPen(Ink(1.0, kRed.darker(130)));
  p.setBrush(kRed);
  p.drawPolygon(sock);
  p.setPen(Qt::NoPen);
  p.setBrush(kPaper);
  QPolygonF band;
  band << QPointF(7, 3.1) << QPointF(10.5, 3.8) << QPointF(10.5, 7.1) << QPointF(7, 7.4);
  p.drawPolygon(band);
  p.setPen(Ink(1.0, kTrack));
  p.drawLine(QPointF(1, 15), QPointF(15, 15));
}

void Paint(QPainter& p, NodeImage image) {
  switch (image) {
    case NodeImage::Folder:
      return DrawFolder(p);
    case NodeImage::Competitor:
      return DrawCompetitor(p);
    case NodeImage::Entry:
      return DrawEntry(p);
    case NodeImage::Recording:
      return DrawRecording(p);
    case NodeImage::Field:
      return DrawField(p);
    case NodeImage::TimeTable:
      return DrawTimeTable(p);
    case NodeImage::MeetRecord:
      return DrawMeetRecord(p);
    case NodeImage::Condition:
      return DrawCondition(p);
  }
}

}  // namespace

QPixmap NodePixmap(NodeImage image, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / kGrid, size / kGrid);
  Paint(p, image);
  return pixmap;
}

QIcon NodeIcon(NodeImage image) {
  QIcon icon;
  icon.addPixmap(NodePixmap(image, kNodeImageSize));
  icon.addPixmap(NodePixmap(image, 2 * kNodeImageSize));
  return icon;
}

}  // namespace ryvale::gui
