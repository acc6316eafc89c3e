// A soak run's world: the meet's copy, its two operators and the prompter.

#include "soak/soak_world.h"

#include "core/database.h"

namespace ryvale::soak {

namespace fs = std::filesystem;

SoakPrompter::SoakPrompter() { previous_ = SetPrompter(this); }

SoakPrompter::~SoakPrompter() { SetPrompter(previous_); }

bool IsNextRoundNotice(const std::string& text) {
  return text.find("に進む競技者が変わりました。") != std::string::npos &&
         text.find("はすでに編成されています。編成し直しますか？") != std::string::npos;
}

bool NamesTheListAlone(const std::string& text) {
  return text.find("、県出場＋に進む競技者が変わりました。") != std::string::npos;
}

bool IsTargetGroupNotice(const std::string& text) {
  return text.rfind("次のラウンドに進む競技者がいません。", 0) == 0;
}

bool SoakPrompter::Rebuilt(size_t i) const {
  if (i >= notice_yes.size() || !notice_yes[i]) return false;
  if (NamesTheListAlone(next_round_notices[i])) return true;
  if (i < rebuild_stopped.size() && rebuild_stopped[i]) return false;
  return round_answer == RoundAnswer::kRebuild || i >= rebuild_questions.size() ||
         rebuild_questions[i].empty();
}

MsgAnswer SoakPrompter::Message(const std::string& text, MsgButtons buttons, MsgIcon,
                                const std::string& title) {
  if (IsNextRoundNotice(text)) {
    if (notice_told) notice_told();
    next_round_notices.push_back(text);
    notice_states.push_back(read_meet ? read_meet() : MeetState{});
    const bool alone = NamesTheListAlone(text);
    const bool yes_to_it = alone ? list_yes : round_answer != RoundAnswer::kNo;
    notice_yes.push_back(yes_to_it);
    rebuild_questions.emplace_back();
    rebuild_stopped.push_back(false);
    rebuilding_ = yes_to_it && !alone;
    return yes_to_it ? MsgAnswer::kYes : MsgAnswer::kNo;
  }
  if (rebuilding_ && text.find("上書きしますか？") != std::string::npos &&
      buttons == MsgButtons::kYesNoDefaultNo && rebuild_questions.back().empty()) {
    rebuild_questions.back() = text;
    return round_answer == RoundAnswer::kRebuild ? MsgAnswer::kYes : MsgAnswer::kNo;
  }
  if (rebuilding_ && title == "自動番組編成" && buttons == MsgButtons::kOk) {
    // Told before any question: the rebuild would place nobody, and stops.
    if (text.rfind("次のラウンドに進む競技者が", 0) == 0 && rebuild_questions.back().empty()) {
      rebuild_stopped.back() = true;
    }
    rebuild_boxes.push_back(text);
    return MsgAnswer::kOk;
  }
  if (IsTargetGroupNotice(text)) {
    target_group_notices.push_back(text);
    return MsgAnswer::kOk;
  }
  messages.push_back({text, buttons});
  const bool question = buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoDefaultNo ||
                        buttons == MsgButtons::kYesNoCancel;
  if (!question) return buttons == MsgButtons::kRetryCancel ? MsgAnswer::kCancel : MsgAnswer::kOk;
  if (!answers.empty()) {
    const MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  return yes ? MsgAnswer::kYes : MsgAnswer::kNo;
}

int SoakPrompter::ErrorBox(const std::string& message_text) {
  error_boxes.push_back(message_text);
  if (error_box_answers.empty()) return 2;
  const int a = error_box_answers.front();
  error_box_answers.pop_front();
  return a;
}

SoakCheckDialogs::SoakCheckDialogs(SoakPrompter& prompter) : prompter_(prompter) {
  previous_ = SetCheckDialogs(this);
}

SoakCheckDialogs::~SoakCheckDialogs() { SetCheckDialogs(previous_); }

int16_t SoakCheckDialogs::Warning(const std::string& messages) {
  prompter_.messages.push_back({"警告があります: " + messages, MsgButtons::kOkCancel});
  return 0;
}

void SoakCheckDialogs::DataCheck(const std::string& message, int32_t type) {
  prompter_.messages.push_back({message, MsgButtons::kOk});
}

World::World(const fs::path& base, const fs::path& folder) : folder_(folder) {
  fs::create_directories(folder_);
  file_ = folder_ / "meet.qrl";
  fs::copy_file(base, file_, fs::copy_options::overwrite_existing);
  OpenOperators();
  ids = ReadMeetIds(first_->db());
  // A write a step means to fail is one of its save's: what a notice's はい builds after the
  // save is committed writes as usual.
  prompter.notice_told = [this] { failing.Disarm(); };
}

World::~World() { CloseOperators(); }

void World::CloseOperators() {
  second_.reset();
  first_.reset();
}

void World::OpenOperators() {
  first_ = std::make_unique<Operator>(file_);
  second_ = std::make_unique<Operator>(file_);
}

fs::path World::Scratch(const std::string& stem) {
  const fs::path p = folder_ / ("s" + std::to_string(++scratch_) + "_" + stem);
  fs::create_directories(p);
  return p;
}

}  // namespace ryvale::soak
