#pragma once
// The colours and pen of the pictures this program draws itself (toolbar, explorer nodes), so
// that all of them look like one set.

#include <QColor>
#include <QPen>

namespace ryvale::gui::icons {

inline const QColor kInk(64, 64, 64);
inline const QColor kPaper(255, 255, 255);
inline const QColor kBlue(44, 108, 188);
inline const QColor kGreen(38, 146, 70);
inline const QColor kRed(200, 48, 48);
inline const QColor kYellow(236, 186, 64);
inline const QColor kGrey(160, 160, 160);
inline const QColor kTrack(196, 92, 60);

inline QPen Pen(double width, QColor color = kInk) {
  QPen pen(color, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

}  // namespace ryvale::gui::icons
