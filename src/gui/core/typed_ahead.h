#pragma once
// Keys typed ahead of a box, or while a job runs: the window system hands them on only as the
// program runs its events, and a box that comes up would take them as answers, a busy window drop
// them. Taken here instead, as the operator reads them back, so that neither the box nor a cell
// gets them, and named in a box.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/prompter.h"

class QKeyEvent;
class QWidget;

namespace ryvale::gui {

// A key as the operator calls it: the text it types, or its name ("Enter", "Tab", "Shift+Tab",
// "F5"); "" for a modifier pressed alone.
QString TypedKeyName(const QKeyEvent& key);

// Runs the events waiting now with every input event held back from the widgets (key presses,
// text from an input method, mouse buttons and wheel), and returns the keys among them: runs of
// typed text as one word, other keys by name, separated by spaces ("103 Enter 101 Enter").
// *ends_in_text, when given, says whether the last of them is typed text.
std::string TakeTypedAhead(bool* ends_in_text = nullptr);

class FocusBelow;

// While a box is up: a typist typing blind does not see it come up and types on. Keys that follow
// the box's coming up, or the key before them, more closely than a pause to read it are kept from
// the box, which stays up, and its last line names them after the keys typed ahead of it. After
// such a pause only a key that answers the box reaches it (Enter, Escape, Space, a mnemonic of its
// buttons; Tab and the arrows between several buttons); any other key (a digit, a letter) is
// typing resumed: kept and named as well. The keys that follow the one that answered it go on in
// order to the window that takes the keys then, also those the window system still sends to the
// box once it is gone; and when the last box is gone the keyboard is back on the cell it came from.
// A question whose yes writes over what is built (AnsweredOnlyOnPurpose), once it names a key,
// takes no Enter, Space, Tab or arrow after the pause either: its typist has not looked up, and
// only a button's letter, Escape or a click answers it.
class BlindTypingHold : public QObject {
 public:
  // after_text: the keys typed ahead named in the box end in typed text, which the first key typed
  // on goes on ("10", then "4": "104"). named: the box names keys typed ahead of it.
  explicit BlindTypingHold(bool after_text = false, bool named = false);
  ~BlindTypingHold() override;
  BlindTypingHold(const BlindTypingHold&) = delete;
  BlindTypingHold& operator=(const BlindTypingHold&) = delete;

  // How long the keyboard must rest before a key is taken as an answer to the box. Returns the
  // one before; tests set it to hold every key or none.
  static std::chrono::milliseconds SetReadingPause(std::chrono::milliseconds pause);
  // The clock the pause is measured on (a steady clock unless a test sets one; {} restores it).
  using Clock = std::function<std::chrono::milliseconds()>;
  static Clock SetClockForTesting(Clock clock);

  // The X keyboard map (keysyms per keycode from min_keycode on) that keys the window system
  // still addresses to a window the box blocks, or to a box gone, are read with; the server's own
  // unless a test sets one ({} restores it).
  struct CoreKeymap {
    int min_keycode = 8;
    int per_keycode = 0;
    std::vector<uint32_t> keysyms;
  };
  static void SetCoreKeymapForTesting(std::optional<CoreKeymap> keymap);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class HoldWhileBusy;
  struct ForJob {};
  // The hold of a job's busy window (nullptr: of a command that runs its steps one after the
  // other): every key typed while no window but the job's is up is held, for a box to name.
  BlindTypingHold(ForJob, QWidget* busy);
  bool Holds(const QKeyEvent& key, bool typing_on) const;
  // The box has been answered and is going.
  bool Answered() const;
  void Name(const QString& word, bool text);
  void ShowNamed();
  // A question answered only on purpose that names keys says how it is answered.
  void SayHowToAnswer();
  const bool job_ = false;
  QPointer<QWidget> busy_;
  std::chrono::milliseconds last_{};
  QSet<int> held_keys_;                            // pressed while held: their release is held too
  std::vector<std::pair<QString, bool>> to_name_;  // named before the box could show them
  bool last_typed_ = false;
  bool named_ = false;     // the box names keys typed for a grid
  QPointer<QWidget> box_;  // the box brought up, once it shows
  bool box_shown_ = false;
  std::unique_ptr<FocusBelow> below_;
  std::unique_ptr<QAbstractNativeEventFilter> core_keys_;
};

// A key (or an input method's text) taken from a cell as the cell is closed, to be named first by
// a box its closing brings up. Taken back by NamedByABox: false while no box named it, and the key
// is then the caller's to give on.
void NameInTheNextBox(const QEvent& typed);
bool NamedByABox();

// Shows a box that may come up while the operator types (a refused entry, a viewer that failed
// late, an error nobody expected, a device's message) through `shows`: the keys typed ahead of
// it and those typed on blind while it is up reach neither the box nor a cell, and its last line
// names them.
MsgAnswer MessageHoldingKeys(Prompter& shows, const std::string& text, MsgButtons buttons,
                             MsgIcon icon, const std::string& title);
// The same for any box: show(text) shows it with the text given, which names the keys typed
// ahead of it, and returns its answer.
int ShowHoldingKeys(const std::string& text, const std::function<int(const std::string&)>& show);
// The same for the error box: the keys are named above the error's detail, below what happened
// and what to do (Mod0070::DetailAt).
int ErrorBoxHoldingKeys(const std::string& text,
                        const std::function<int(const std::string&)>& show);

// Installed while code runs that the operator did not start (a timer, a device, a program that
// ended) or may be typing ahead of (a batch started from the keyboard over a grid): every box it
// brings up holds the keys as above.
class HoldingKeysPrompter final : public Prompter {
 public:
  HoldingKeysPrompter();
  ~HoldingKeysPrompter() override;
  HoldingKeysPrompter(const HoldingKeysPrompter&) = delete;
  HoldingKeysPrompter& operator=(const HoldingKeysPrompter&) = delete;

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    const std::string& title) override;
  int ErrorBox(const std::string& message_text) override;
  void RestoreCursor() override;

 private:
  Prompter& inner_;
  Prompter* previous_;
};

// The line a question answered only on purpose adds once it names keys typed for a grid, above
// them: why an Enter typed on purpose is named too, and what answers it.
inline constexpr const char* kAnsweredOnPurposeLine =
    "Enter は入力中のキーと見分けられないため、答えになりません。Y（はい）、N（いいえ）、"
    "Esc（いいえ）のキーか、ボタンのクリックで答えてください。";

// The box of keys held while a job ran that no box of the job named.
inline constexpr const char* kKeysWhileBusy = "処理中に押されたキーは入力されませんでした。";

// While a job runs under its busy window ("出力中" and the like), or a command runs its steps one
// after the other (the batch): the keys typed reach neither the job's window nor the window below
// it, and the job's boxes hold them as above. The first box that comes up names them (one of the
// job's, an after-action's failure); when none did, the last such hold to go names them in a box
// of its own. A box or dialog up over the job's window takes its keys as it would.
class HoldWhileBusy {
 public:
  // busy: the job's window; nullptr holds the keys whenever no window is up.
  explicit HoldWhileBusy(QWidget* busy = nullptr);
  ~HoldWhileBusy();
  HoldWhileBusy(const HoldWhileBusy&) = delete;
  HoldWhileBusy& operator=(const HoldWhileBusy&) = delete;

 private:
  std::unique_ptr<BlindTypingHold> hold_;
  std::unique_ptr<HoldingKeysPrompter> boxes_;
};

}  // namespace ryvale::gui
