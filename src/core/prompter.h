#pragma once
// How headless code talks to the operator: message boxes and the error box. The GUI installs a
// prompter that shows Qt dialogs; tests install one that answers from a script.

#include <string>

namespace ryvale {

enum class MsgIcon { kNone, kInformation, kExclamation, kCritical, kQuestion };
// kYesNoDefaultNo: a question whose yes writes over what is built (a round built, its entries and
// results); いいえ is its default, and a box that named keys typed for a grid takes no Enter.
enum class MsgButtons { kOk, kOkCancel, kYesNo, kYesNoDefaultNo, kYesNoCancel, kRetryCancel };
enum class MsgAnswer { kOk, kCancel, kYes, kNo, kRetry };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A message box; title "" means the application's title "Ryvale".
  virtual MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                            const std::string& title) = 0;
  // The error box Frm0070 with its message text; returns the ErrorResponse of the pressed
  // button (0 retry, 1 continue, 2 leave, 3 end).
  virtual int ErrorBox(const std::string& message_text) = 0;
  // The mouse pointer goes back to the default (the handler does this before the error box).
  virtual void RestoreCursor() {}
};

// The installed prompter; without one, messages go to standard error and every box is answered
// with its safest button (OK / No / Cancel; the error box with "leave").
Prompter& CurrentPrompter();
// Installs p (not owned; nullptr restores the default). Returns the previous one.
Prompter* SetPrompter(Prompter* p);

// Shorthand for CurrentPrompter().Message(...).
MsgAnswer MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::kOk,
                 MsgIcon icon = MsgIcon::kNone, const std::string& title = "");

inline constexpr const char* kAppTitle = "Ryvale";

}  // namespace ryvale
