#pragma once
// The main toolbar's images (image-list keys "New" ... "Check"), drawn by the program itself so
// that every button shares one line weight and palette.

#include <QIcon>
#include <QPixmap>
#include <string_view>

namespace ryvale::gui {

// The design size of the images, in pixels.
inline constexpr int kToolbarImageSize = 24;

// The image with this key at the given size; a blank pixmap for an unknown key.
QPixmap ToolbarPixmap(std::string_view key, int size = kToolbarImageSize);
// The image at its design size and at twice that for dense screens.
QIcon ToolbarIcon(std::string_view key);

}  // namespace ryvale::gui
