#pragma once
// The eight pictures of the explorer tree's nodes, drawn by the program in the palette of the
// toolbar images.

#include <QIcon>
#include <QPixmap>

#include "explorer/explorer_tree.h"

namespace ryvale::gui {

// The design size of the pictures, in pixels.
inline constexpr int kNodeImageSize = 16;

QPixmap NodePixmap(explorer::NodeImage image, int size = kNodeImageSize);
// The picture at its design size and at twice that for dense screens.
QIcon NodeIcon(explorer::NodeImage image);

}  // namespace ryvale::gui
