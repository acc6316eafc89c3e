#include "core/prompter.h"

#include <iostream>

namespace ryvale {
namespace {

class StderrPrompter : public Prompter {
 public:
  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon,
                    const std::string& title) override {
    std::cerr << (title.empty() ? kAppTitle : title) << ": " << text << '\n';
    switch (buttons) {
      case MsgButtons::kOk:
        return MsgAnswer::kOk;
      case MsgButtons::kYesNo:
      case MsgButtons::kYesNoDefaultNo:
        return MsgAnswer::kNo;
      default:
        return MsgAnswer::kCancel;
    }
  }
  int ErrorBox(const std::string& message_text) override {
    std::cerr << "ERROR!!! " << message_text << '\n';
    return 2;
  }
};

StderrPrompter default_prompter;
Prompter* current = nullptr;

}  // namespace

Prompter& CurrentPrompter() { return current ? *current : default_prompter; }

Prompter* SetPrompter(Prompter* p) {
  Prompter* old = current;
  current = p;
  return old;
}

MsgAnswer MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                 const std::string& title) {
  return CurrentPrompter().Message(text, buttons, icon, title);
}

}  // namespace ryvale
