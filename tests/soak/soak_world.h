#pragma once
// One soak run's world: its folder, the meet file copied from the meet every run starts from,
// the two operators on it, and the prompter that records every box the program shows and
// answers it as the step running asks.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/prompter.h"
#include "ranking/result_checks.h"
#include "soak/soak_meet.h"
#include "soak/soak_operator.h"
#include "soak/soak_state.h"
#include "support/failing_writes.h"

namespace ryvale::soak {

// Whether a box is the next-round notice (see SoakPrompter::next_round_notices).
bool IsNextRoundNotice(const std::string& text);
// Whether a next-round notice names the 県出場＋ list alone, no round built.
bool NamesTheListAlone(const std::string& text);
// Whether a box is the overall tab's notice that its event's 番組編成対象部門 leaves every
// ranked entrant out (see SoakPrompter::target_group_notices).
bool IsTargetGroupNotice(const std::string& text);

class SoakPrompter : public Prompter {
 public:
  SoakPrompter();
  ~SoakPrompter() override;
  SoakPrompter(const SoakPrompter&) = delete;
  SoakPrompter& operator=(const SoakPrompter&) = delete;

  struct Shown {
    std::string text;
    MsgButtons buttons;
  };
  std::vector<Shown> messages;
  // The notice after a save that changed who goes on into a round already built: it refuses
  // nothing of the save; one that names the 県出場＋ list alone is answered as `list_yes` says
  // (Yes: the list built again), one that names a round built as `round_answer` says.
  // `notice_yes`: each notice's answer.
  std::vector<std::string> next_round_notices;
  std::vector<bool> notice_yes;
  bool list_yes = false;
  // How a notice that names a round built is answered: No, or Yes and then the rebuild's
  // question whether to write over the round (上書きしますか？) answered Yes (kRebuild) or No
  // (kKeep). `rebuild_questions`: that question as each notice was followed by it ("" where none
  // came); the boxes the rebuild shows (自動番組編成) are `rebuild_boxes`, and
  // `rebuild_stopped` says where the first told that it would place nobody and built nothing.
  enum class RoundAnswer { kNo, kRebuild, kKeep };
  RoundAnswer round_answer = RoundAnswer::kNo;
  std::vector<std::string> rebuild_questions;
  std::vector<bool> rebuild_stopped;
  std::vector<std::string> rebuild_boxes;
  // Whether the notice `i` had what it names built again: the list alone answered Yes, or the
  // round answered Yes, not stopped, and not kept by No to the question.
  bool Rebuilt(size_t i) const;
  // Called as each notice comes, before it is answered (the save it tells of is committed).
  std::function<void()> notice_told;
  // The meet as each notice found it (read_meet, when set).
  std::vector<MeetState> notice_states;
  std::function<MeetState()> read_meet;
  // The overall tab's notice, told when the operator comes onto the tab: documented, and asked
  // for by whatever step brings him there.
  std::vector<std::string> target_group_notices;
  std::vector<std::string> error_boxes;
  // Answers to questions (yes/no boxes) in order; when they run out, a question is answered Yes
  // when `yes` is set, else No; a plain box is answered OK.
  std::deque<MsgAnswer> answers;
  bool yes = false;
  // Answers to the error box in order (Mod0070's 再試行 0, 中止 2); when they run out, 中止.
  std::deque<int> error_box_answers;

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    const std::string& title) override;
  // Recorded and answered from error_box_answers: the step that ran into it fails unless it
  // expected one.
  int ErrorBox(const std::string& message_text) override;

  void Clear() {
    messages.clear();
    next_round_notices.clear();
    notice_yes.clear();
    rebuild_questions.clear();
    rebuild_stopped.clear();
    rebuild_boxes.clear();
    rebuilding_ = false;
    notice_states.clear();
    target_group_notices.clear();
    error_boxes.clear();
    answers.clear();
    yes = false;
    error_box_answers.clear();
  }

 private:
  Prompter* previous_ = nullptr;
  // A notice of a round answered Yes: its rebuild's boxes follow.
  bool rebuilding_ = false;
};

// The result checks' two boxes (Frm4060 and Frm4070): what they say is recorded as a box the
// program showed, and the warnings are read and gone past, as an office goes on with a heat whose
// wind is not typed yet.
class SoakCheckDialogs : public CheckDialogs {
 public:
  explicit SoakCheckDialogs(SoakPrompter& prompter);
  ~SoakCheckDialogs() override;
  SoakCheckDialogs(const SoakCheckDialogs&) = delete;
  SoakCheckDialogs& operator=(const SoakCheckDialogs&) = delete;
  int16_t Warning(const std::string& messages) override;
  void DataCheck(const std::string& message, int32_t type) override;

 private:
  SoakPrompter& prompter_;
  CheckDialogs* previous_ = nullptr;
};

class World {
 public:
  // A run's folder with a copy of `base` (a file BuildMeet made) as its meet.
  World(const std::filesystem::path& base, const std::filesystem::path& folder);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Every file of the run reaches the disk through it, from the first open to the last close: a
  // step may have its Nth write fail once.
  test::FailingWrites failing;

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& file() const { return file_; }
  Operator& op(int n) { return n == 2 ? *second_ : *first_; }
  // Both operators' connections closed and opened again (the file reopened).
  void CloseOperators();
  void OpenOperators();

  MeetIds ids;
  SoakPrompter prompter;
  SoakCheckDialogs checks{prompter};
  // A new folder in the run's folder, its name given by no earlier call.
  std::filesystem::path Scratch(const std::string& stem);

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::unique_ptr<Operator> first_;
  std::unique_ptr<Operator> second_;
  int scratch_ = 0;
};

}  // namespace ryvale::soak
