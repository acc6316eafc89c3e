#pragma once
// Keys typed ahead of a box: the window system hands them on only as the program runs its events,
// and a box that comes up would take them as answers. Taken here instead, as the operator reads
// them back, so that neither the box nor a cell gets them.

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <string>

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
// the box, which stays up, and its last line names them after the keys typed ahead of it. The first
// key after such a pause answers the box as usual.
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Name(const QString& word, bool text);
  QElapsedTimer since_last_;
  QSet<int> held_keys_;  // pressed while held: their release is held too
  bool last_typed_ = false;
};

// While a command runs that the operator may be typing ahead of (one started from the keyboard
// over a grid): a box it brings up is answered only by keys pressed after the box came up. Keys
// typed ahead of it are taken away from the box and the grid alike and named in the box, as the
// grid's own saves do. Installs itself over the current prompter for its lifetime.
class TypedAheadPrompter final : public Prompter {
 public:
  TypedAheadPrompter();
  ~TypedAheadPrompter() override;
  TypedAheadPrompter(const TypedAheadPrompter&) = delete;
  TypedAheadPrompter& operator=(const TypedAheadPrompter&) = delete;

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    const std::string& title) override;
  int ErrorBox(const std::string& message_text) override;
  void RestoreCursor() override { inner_.RestoreCursor(); }

 private:
  Prompter& inner_;
  Prompter* previous_;
};

}  // namespace ryvale::gui
