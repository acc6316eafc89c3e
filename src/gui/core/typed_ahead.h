#pragma once
// Keys typed ahead of a box: the window system hands them on only as the program runs its events,
// and a box that comes up would take them as answers. Taken here instead, as the operator reads
// them back, so that neither the box nor a cell gets them.

#include <QAbstractNativeEventFilter>
#include <QObject>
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

namespace ryvale::gui {

// A key as the operator calls it: the text it types, or its name ("Enter", "Tab", "Shift+Tab",
// "F5"); "" for a modifier pressed alone.
QString TypedKeyName(const QKeyEvent& key);

// Runs the events waiting now with every input event held back from the widgets (key presses,
// text from an input method, mouse buttons and wheel), and returns the keys among them: runs of
// typed text as one word, other keys by name, separated by spaces ("103 Enter 101 Enter").
// *ends_in_text, when given, says whether the last of them is typed text.
std::string TakeTypedAhead(bool* ends_in_text = nullptr);

// While a box is up: a typist typing blind does not see it come up and types on. Keys that follow
// the box's coming up, or the key before them, more closely than a pause to read it are kept from
// the box, which stays up, and its last line names them after the keys typed ahead of it. After
// such a pause only a key that answers the box reaches it (Enter, Escape, Space, a mnemonic of its
// buttons; Tab and the arrows between several buttons); any other key (a digit, a letter) is
// typing resumed: kept and named as well.
class BlindTypingHold : public QObject {
 public:
  // after_text: the keys typed ahead named in the box end in typed text, which the first key typed
  // on goes on ("10", then "4": "104").
  explicit BlindTypingHold(bool after_text = false);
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
  // still addresses to a window the box blocks are read with; the server's own unless a test
  // sets one ({} restores it).
  struct CoreKeymap {
    int min_keycode = 8;
    int per_keycode = 0;
    std::vector<uint32_t> keysyms;
  };
  static void SetCoreKeymapForTesting(std::optional<CoreKeymap> keymap);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class CoreKeys;
  bool Holds(const QKeyEvent& key, bool typing_on) const;
  void Name(const QString& word, bool text);
  void ShowNamed();
  std::chrono::milliseconds last_{};
  QSet<int> held_keys_;  // pressed while held: their release is held too
  std::vector<std::pair<QString, bool>> to_name_;  // named before the box could show them
  bool last_typed_ = false;
  std::unique_ptr<CoreKeys> core_keys_;
};

// Shows a box that may come up while the operator types (a refused entry, a viewer that failed
// late, an error nobody expected, a device's message) through `shows`: the keys typed ahead of
// it and those typed on blind while it is up reach neither the box nor a cell, and its last line
// names them.
MsgAnswer MessageHoldingKeys(Prompter& shows, const std::string& text, MsgButtons buttons,
                             MsgIcon icon, const std::string& title);
// The same for any box: show(text) shows it with the text given, which names the keys typed
// ahead of it, and returns its answer.
int ShowHoldingKeys(const std::string& text, const std::function<int(const std::string&)>& show);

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

}  // namespace ryvale::gui
