#pragma once
// The operator of a writer killed mid-way: yes to every question but the next-round notice's
// offer to build the round again, so that the writer writes the change and nothing more.

#include <string>

#include "core/prompter.h"

namespace ryvale::test {

class AgreeingPrompter : public Prompter {
 public:
  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon,
                    const std::string&) override {
    if (buttons != MsgButtons::kYesNo && buttons != MsgButtons::kYesNoDefaultNo) {
      return MsgAnswer::kOk;
    }
    return text.find("編成し直しますか") != std::string::npos ? MsgAnswer::kNo : MsgAnswer::kYes;
  }
  int ErrorBox(const std::string&) override { return 2; }
};

}  // namespace ryvale::test
