#pragma once
// What the setting dialogs share: the fixed dialog frame and the dialog font.

#include <QFont>
#include <QWidget>

namespace ryvale::gui {

// A fixed dialog with a close box and without minimise and maximise buttons.
inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
    Qt::MSWindowsFixedSizeDialogHint;

// The Gothic face of the dialogs (IPA Gothic stands in for ＭＳ ゴシック) at the given size.
inline void ApplyDialogFont(QWidget* w, int point_size) {
  QFont f = w->font();
  f.setFamilies({"IPAGothic", "IPAゴシック"});
  f.setPointSize(point_size);
  w->setFont(f);
}

// The proportional Gothic face (IPA PGothic stands in for ＭＳ Ｐゴシック) at the given size.
inline void ApplyProportionalFont(QWidget* w, int point_size) {
  QFont f = w->font();
  f.setFamilies({"IPAPGothic", "IPA Pゴシック"});
  f.setPointSize(point_size);
  w->setFont(f);
}

}  // namespace ryvale::gui
