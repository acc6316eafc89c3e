#pragma once
// The prompter every test runs under unless it installs its own: a message box is answered with
// its safest button, an error box fails the running test (nothing asked for it).

#include <gtest/gtest.h>

#include <string>

#include "core/prompter.h"

namespace ryvale::test {

class StrictPrompter : public Prompter {
 public:
  MsgAnswer Message(const std::string&, MsgButtons buttons, MsgIcon, const std::string&) override {
    return buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoDefaultNo ||
                   buttons == MsgButtons::kYesNoCancel
               ? MsgAnswer::kNo
           : buttons == MsgButtons::kOk ? MsgAnswer::kOk
                                        : MsgAnswer::kCancel;
  }
  int ErrorBox(const std::string& message_text) override {
    ADD_FAILURE() << "unexpected error box: " << message_text;
    return 2;
  }
};

class StrictPrompterEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { previous_ = SetPrompter(&prompter_); }
  void TearDown() override { SetPrompter(previous_); }

 private:
  StrictPrompter prompter_;
  Prompter* previous_ = nullptr;
};

}  // namespace ryvale::test
