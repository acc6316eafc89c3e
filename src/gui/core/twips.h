#pragma once
// Layouts are given in twips; this is the one place they become pixels (15 twips a pixel at 96 dpi).

#include <QRect>

namespace ryvale::gui {

constexpr int kTwipsPerPixel = 15;
constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

}  // namespace ryvale::gui
