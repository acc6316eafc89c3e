#pragma once
// Shows the program's messages as Qt message boxes and the error box as Frm0070.

#include <QPointer>
#include <QWidget>

#include "core/prompter.h"

namespace ryvale::gui {

class QtPrompter : public Prompter {
 public:
  // owner: the window the boxes are centred on (may be null).
  void SetOwner(QWidget* owner) { owner_ = owner; }
  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    const std::string& title) override;
  int ErrorBox(const std::string& message_text) override;
  void RestoreCursor() override;

 private:
  QPointer<QWidget> owner_;
};

// The text of the box up now, a message box or one of the program's own boxes with a message
// list ("" when none is), and a new text for it: a box that is up may learn more while the
// operator reads it.
QString ShownMessageText();
void SetShownMessageText(const QString& text);
// Whether `box` is a message box: one takes the letter of a button's mnemonic without Alt too.
bool TakesMnemonicAlone(const QWidget* box);
// Whether `box` is a question whose yes writes over what is built (MsgButtons::kYesNoDefaultNo):
// once it has named keys typed for a grid, only a choice made on purpose answers it.
bool AnsweredOnlyOnPurpose(const QWidget* box);

// The program's message texts join lines with a lone CR; Qt needs LF.
QString MessageToDisplay(const std::string& text);

}  // namespace ryvale::gui
