#pragma once
// A prompter that records what the program tells the operator and answers from a script.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/prompter.h"

namespace ryvale::test {

class ScriptedPrompter : public Prompter {
 public:
  ScriptedPrompter() { previous_ = SetPrompter(this); }
  ~ScriptedPrompter() override {
    SetPrompter(previous_);
    // An error box the test did not ask for is a fault the test would otherwise pass over.
    for (size_t i = unexpected_from_; i < error_boxes.size(); ++i)
      if (!expect_error_boxes) ADD_FAILURE() << "unexpected error box: " << error_boxes[i];
  }

  // A test that provokes error boxes says so here (scripting error_box_answers says so too).
  void ExpectErrorBoxes() { expect_error_boxes = true; }
  bool expect_error_boxes = false;

  struct Shown {
    std::string text;
    MsgButtons buttons;
    MsgIcon icon;
    std::string title;
  };

  // Answers given in order; when the script runs out, message boxes answer OK/Yes-less defaults
  // (kOk, or kNo for yes/no boxes) and the error box answers "leave" (2).
  std::deque<MsgAnswer> message_answers;
  std::deque<int> error_box_answers;

  std::vector<Shown> messages;
  std::vector<std::string> error_boxes;

  // Runs when a message box comes up, before it is answered (what another user does while the
  // operator reads it).
  std::function<void(const Shown&)> on_message;

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    const std::string& title) override {
    messages.push_back({text, buttons, icon, title});
    if (on_message) on_message(messages.back());
    if (!message_answers.empty()) {
      MsgAnswer a = message_answers.front();
      message_answers.pop_front();
      return a;
    }
    return buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoDefaultNo ? MsgAnswer::kNo
                                                                                   : MsgAnswer::kOk;
  }

  // Runs when an error box comes up, before it is answered (what the operator mends meanwhile).
  std::function<void()> on_error_box;

  int ErrorBox(const std::string& message_text) override {
    error_boxes.push_back(message_text);
    if (on_error_box) on_error_box();
    if (!error_box_answers.empty()) {
      unexpected_from_ = error_boxes.size();
      int a = error_box_answers.front();
      error_box_answers.pop_front();
      return a;
    }
    return 2;
  }

 private:
  Prompter* previous_ = nullptr;
  size_t unexpected_from_ = 0;  // boxes before this one were answered from the script
};

}  // namespace ryvale::test
