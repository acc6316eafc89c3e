#pragma once
// Real boxes on screen for the window tests: the hold's clock moved on by the test, a small X
// keyboard map, keys given to a box as the window system gives them (to the box once it has the
// keyboard, to a window below or a window gone while the window manager has not moved the keyboard
// yet), and the box that comes up while keys are typed, looked at and answered by the test.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/prompter.h"
#include "gui/core/qt_prompter.h"
#include "gui/core/typed_ahead.h"
#include "gui/key_queue.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"

namespace ryvale::test {

// The hold's clock, moved on by the test: a typist's pace and pauses without waiting for them.
class HoldClock {
 public:
  HoldClock() {
    before_ = gui::BlindTypingHold::SetClockForTesting([this] { return now_; });
  }
  ~HoldClock() { gui::BlindTypingHold::SetClockForTesting(std::move(before_)); }
  HoldClock(const HoldClock&) = delete;
  HoldClock& operator=(const HoldClock&) = delete;
  void Advance(int ms) { now_ += std::chrono::milliseconds(ms); }

 private:
  std::chrono::milliseconds now_{100000};
  gui::BlindTypingHold::Clock before_;
};

// Real message boxes on screen, the hold's clock and a small X keyboard map for the test; the
// test's typist pauses only when the test says so.
class OnScreen {
 public:
  OnScreen() : before_(SetPrompter(&boxes_)) {
    gui::BlindTypingHold::CoreKeymap map;
    map.min_keycode = 8;
    map.per_keycode = 2;
    map.keysyms.assign(2 * 40, 0);
    auto set = [&](int code, uint32_t plain, uint32_t shifted) {
      map.keysyms[2 * (code - 8)] = plain;
      map.keysyms[2 * (code - 8) + 1] = shifted;
    };
    for (int d = 1; d <= 9; ++d) set(Keycode(QChar('0' + d)), '0' + d, "!\"#$%&'()"[d - 1]);
    set(Keycode('0'), '0', '~');
    set(Keycode('\r'), 0xff0d, 0xff0d);
    set(Keycode('\t'), 0xff09, 0xfe20);
    gui::BlindTypingHold::SetCoreKeymapForTesting(map);
  }
  ~OnScreen() {
    gui::BlindTypingHold::SetCoreKeymapForTesting({});
    SetPrompter(before_);
  }
  OnScreen(const OnScreen&) = delete;
  OnScreen& operator=(const OnScreen&) = delete;

  // Keycodes 10-19 type 1-9 and 0, 36 is Return, 23 Tab.
  static int Keycode(QChar c) {
    if (c == '\r') return 36;
    if (c == '\t') return 23;
    return c == '0' ? 19 : 9 + (c.unicode() - '0');
  }

  HoldClock clock;

 private:
  ScriptedPrompter no_error_box_;
  gui::QtPrompter boxes_;
  Prompter* before_;
};

// A key typed while the box is up, given to it as the window system gives it once the box has the
// keyboard: "\r" Enter, "\t" Tab, "\x1b" Escape.
inline void TypeAtBox(QWidget* box, QChar c) {
  QWidget* to = box->focusWidget() ? box->focusWidget() : box;
  if (c == '\r') {
    SendKey(to, Qt::Key_Return);
  } else if (c == '\t') {
    SendKey(to, Qt::Key_Tab);
  } else if (c == '\x1b') {
    SendKey(to, Qt::Key_Escape);
  } else {
    SendKey(to, c.toUpper().unicode(), QString(c));
  }
}

// A key the X server sends to the window of that id: handed to the program's native filters, and
// dropped (as Qt drops a key for a window a box blocks, or for a window no longer there) when none
// of them takes it.
inline void TypeToWindowId(uint32_t window, QChar c) {
  for (const uint8_t kind : {uint8_t{XCB_KEY_PRESS}, uint8_t{XCB_KEY_RELEASE}}) {
    xcb_key_press_event_t key{};
    key.response_type = kind;
    key.detail = static_cast<xcb_keycode_t>(OnScreen::Keycode(c));
    key.event = window;
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &key, &result);
  }
}

// A key the X server still sends to `window` below the box, which has not got the keyboard from
// the window manager yet.
inline void TypeBelowTheBox(QWidget* window, QChar c) {
  TypeToWindowId(static_cast<uint32_t>(window->winId()), c);
}

// A window the operator meets: how the test knows it, and what the operator does there. A window
// with `ready` is met only once it holds: a job's busy window once its job runs. Met before, the
// look's wait for the keys queued ahead would start the job under the act, which would then come
// only once the job was over.
struct AtWindow {
  std::function<bool(QWidget*)> is;
  std::function<void(QWidget*)> act;
  std::function<bool()> ready = {};
};

// Types `typed` at once into the window, runs `meanwhile`, and meets the windows of `script` in
// order as they come up (boxes, dialogs, busy windows), each once the keys queued ahead of it have
// had their turn; an act may meet the next window inside it (a box that comes up over another, a
// job that runs under the button pressed). A window the script does not name fails the test and is
// closed. Waits for the script's windows as long as the suite waits for a slow start (two minutes:
// a job on a busy machine), for the last of them to go and for `until` to hold; the window active
// before then gets the keyboard back, as the window manager gives it. Returns how many came up.
inline size_t MeetWindows(const QString& typed, const std::vector<AtWindow>& script,
                          const std::function<void()>& meanwhile = {},
                          const std::function<bool()>& until = {}) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  size_t next = 0;
  QList<QPointer<QWidget>> met;
  // A look every 10 ms, each its own timer: one comes while an act waits inside for the next
  // window (a timer whose slot runs does not fire again). They end with `looks`.
  QObject looks;
  std::function<void()> look = [&] {
    QTimer::singleShot(10, &looks, look);
    QWidget* up = QApplication::activeModalWidget();
    if (!up || met.contains(up)) return;
    if (next < script.size() && script[next].is(up)) {
      if (script[next].ready && !script[next].ready()) return;
      met << up;
      const size_t step = next++;
      KeyQueue::Drain();
      QApplication::setActiveWindow(up);
      Settle();
      script[step].act(up);
      return;
    }
    ADD_FAILURE() << "a window the test did not expect: " << up->windowTitle().toStdString() << " "
                  << gui::ShownMessageText().toStdString();
    if (auto* dialog = qobject_cast<QDialog*>(up)) dialog->done(QDialog::Rejected);
  };
  QTimer::singleShot(10, &looks, look);
  KeyQueue keys;
  keys.Type(typed);
  if (meanwhile) meanwhile();
  KeyQueue::Drain();
  QElapsedTimer waited;
  waited.start();
  while ((next < script.size() || QApplication::activeModalWidget() || (until && !until())) &&
         waited.elapsed() < 120000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  if (QWidget* up = QApplication::activeModalWidget()) {
    ADD_FAILURE() << "a window still up: " << up->windowTitle().toStdString();
    if (auto* dialog = qobject_cast<QDialog*>(up)) dialog->done(QDialog::Rejected);
  }
  if (active && active->isVisible()) QApplication::setActiveWindow(active);
  KeyQueue::Drain();
  return next;
}

// Runs `at_box` on the first box that comes up while `typed` is typed at once into the window,
// once the keys queued ahead of it have had their turn. Returns whether one came up.
inline bool AtTheBox(const QString& typed, const std::function<void(QWidget*)>& at_box,
                     const std::function<void()>& meanwhile = {}) {
  return MeetWindows(typed, {{[](QWidget*) { return true; }, at_box}}, meanwhile) == 1;
}

inline constexpr const char* kNotEntered = "入力しなかった後続のキー: ";

}  // namespace ryvale::test
