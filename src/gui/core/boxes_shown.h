#pragma once
// Counts the boxes shown through the prompter installed before it, while it lives.

#include <string>

#include "core/prompter.h"

namespace ryvale::gui {

class BoxesShown final : public Prompter {
 public:
  BoxesShown() : inner_(CurrentPrompter()), previous_(SetPrompter(this)) {}
  ~BoxesShown() override { SetPrompter(previous_); }
  BoxesShown(const BoxesShown&) = delete;
  BoxesShown& operator=(const BoxesShown&) = delete;

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    const std::string& title) override {
    ++shown;
    return inner_.Message(text, buttons, icon, title);
  }
  int ErrorBox(const std::string& message_text) override {
    ++shown;
    return inner_.ErrorBox(message_text);
  }
  void RestoreCursor() override { inner_.RestoreCursor(); }

  int shown = 0;

 private:
  Prompter& inner_;
  Prompter* previous_;
};

}  // namespace ryvale::gui
