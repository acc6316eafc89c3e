#pragma once
// What the setting dialogs share: the fixed dialog frame and the dialog font.

#include <QDialog>
#include <QFont>
#include <QString>
#include <QWidget>

#include "gui/core/twips.h"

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

// A modal fixed dialog's name, caption, face and size (in twips).
inline void SetUpFixedDialog(QDialog* dialog, const char* name, const QString& caption,
                             int point_size, int width, int height) {
  dialog->setObjectName(name);
  dialog->setWindowTitle(caption);
  dialog->setModal(true);
  ApplyDialogFont(dialog, point_size);
  dialog->setFixedSize(Px(width), Px(height));
}

}  // namespace ryvale::gui
