#pragma once
// Keys as the window system delivers them, for the tests that type into the main window: queued
// all at once, each given to whatever widget has the focus when its turn comes (in a modal box or
// an open menu when one is up), so that keys typed ahead of a save reach the editor, grid or box
// that is there by then.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

namespace ryvale::test {

class KeyQueue : public QObject {
 public:
  // "\r" is Enter, "\t" Tab, "\b" Shift+Tab; any other character types itself.
  void Type(const QString& keys) {
    for (QChar c : keys) {
      if (c == '\r') {
        Post(Qt::Key_Return, {}, {});
      } else if (c == '\t') {
        Post(Qt::Key_Tab, {}, {});
      } else if (c == '\b') {
        Post(Qt::Key_Backtab, Qt::ShiftModifier, {});
      } else {
        Post(c.unicode() < 128 ? c.toUpper().unicode() : 0, {}, QString(c));
      }
    }
  }
  // A key without text (F6, Home ...), with its modifiers.
  void Press(int key, Qt::KeyboardModifiers mods = {}) { Post(key, mods, {}); }
  // Alt and a letter as a keyboard sends them: Alt goes down first and comes up last.
  void AltAnd(int letter) {
    QApplication::postEvent(this, new Key(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, {}));
    Post(letter, Qt::AltModifier, {});
    QApplication::postEvent(this, new Key(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, {}));
  }
  // Runs `step` in its turn among the keys (a pause the typist makes, the clock moved on).
  void Then(std::function<void()> step) {
    QApplication::postEvent(this, new Step(std::move(step)));
  }
  // Lets every queued key run, with the saves they start.
  static void Drain() {
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
  }
  // The keys (and steps) of every queue not taken yet: by this queue, or by a box that holds
  // them before they reach it.
  static int& Pending() {
    static int pending = 0;
    return pending;
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == Step::kType) {
      auto* step = static_cast<Step*>(e);
      step->Taken();
      step->run();
      return true;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return QObject::event(e);
    // Taken as it is handed on: a box it brings up waits for the keys after it alone.
    if (auto* key = dynamic_cast<Key*>(e)) key->Taken();
    auto* k = static_cast<QKeyEvent*>(e);
    // While a modal box is up, the window system gives keys to the box, never to the window
    // below it.
    QWidget* target = QApplication::focusWidget();
    if (QWidget* modal = QApplication::activeModalWidget()) {
      target = modal->focusWidget() ? modal->focusWidget() : modal;
    }
    // An open menu holds the keyboard the same way.
    if (QWidget* popup = QApplication::activePopupWidget()) {
      target = popup->focusWidget() ? popup->focusWidget() : popup;
    }
    if (!target) {
      ADD_FAILURE() << "a key came with no widget to take it: " << k->key() << " "
                    << k->text().toStdString();
      return true;
    }
    QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text());
    QApplication::sendEvent(target, &copy);
    return true;
  }

 private:
  // Counted from posted until it is handed on, or until Qt deletes it where a box held it.
  class Counted {
   public:
    Counted() { ++Pending(); }
    ~Counted() { Taken(); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    void Taken() {
      if (std::exchange(pending_, false)) --Pending();
    }

   private:
    bool pending_ = true;
  };
  struct Key : QKeyEvent, Counted {
    Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text)
        : QKeyEvent(type, key, mods, text) {}
  };
  struct Step : QEvent, Counted {
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 115);
    explicit Step(std::function<void()> f) : QEvent(kType), run(std::move(f)) {}
    std::function<void()> run;
  };
  void Post(int key, Qt::KeyboardModifiers mods, const QString& text) {
    QApplication::postEvent(this, new Key(QEvent::KeyPress, key, mods, text));
    QApplication::postEvent(this, new Key(QEvent::KeyRelease, key, mods, text));
  }
};

}  // namespace ryvale::test
