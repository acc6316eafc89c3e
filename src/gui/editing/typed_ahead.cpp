#include "gui/editing/typed_ahead.h"

#include <QApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>
#include <utility>

#include "editing/grid_editor.h"
#include "gui/core/qt_prompter.h"

namespace ryvale::gui {
namespace {

// Whether a key's word is typed text, which joins typed text before it: an input method's text or
// a key's own character (not a key's name).
bool IsTypedText(const QString& word, bool text) { return text || word.size() == 1; }

// Takes every input event the widgets would get; keeps the keys' words in order.
class InputHold : public QObject {
 public:
  QStringList words;
  bool last_typed = false;  // the last word is typed text
  int held = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Accepted: no shortcut of the window runs for a key typed ahead either.
        event->accept();
        ++held;
        return true;
      case QEvent::KeyPress:
        Add(TypedKeyName(*static_cast<QKeyEvent*>(event)), false);
        ++held;
        return true;
      case QEvent::InputMethod:
        Add(static_cast<QInputMethodEvent*>(event)->commitString(), true);
        ++held;
        return true;
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        ++held;
        return true;
      default:
        return false;
    }
  }

 private:
  void Add(const QString& word, bool text) {
    if (word.isEmpty()) return;
    const bool typed = IsTypedText(word, text);
    if (typed && last_typed && !words.isEmpty()) {
      words.back() += word;
    } else {
      words << word;
    }
    last_typed = typed;
  }
};

}  // namespace

QString TypedKeyName(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QStringLiteral("Enter");
    case Qt::Key_Backtab:
      return QStringLiteral("Shift+Tab");
    case Qt::Key_Tab:
      return key.modifiers() & Qt::ShiftModifier ? QStringLiteral("Shift+Tab")
                                                 : QStringLiteral("Tab");
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
      return {};
    default:
      break;
  }
  const QString text = key.text();
  const bool plain = (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
  if (plain && text.size() == 1 && text[0].isPrint()) return text;
  const Qt::Key code = static_cast<Qt::Key>(key.key());
  return QKeySequence(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, code))
      .toString(QKeySequence::PortableText);
}

std::string TakeTypedAhead(bool* ends_in_text) {
  InputHold hold;
  qApp->installEventFilter(&hold);
  // Until a few rounds in a row bring no more input: a key the window system has read reaches
  // the widgets only a round or two later. Timers and sockets wait, as they do while a box opens.
  constexpr int kQuietRounds = 3;
  for (int round = 0, quiet = 0; round < 100 && quiet < kQuietRounds; ++round) {
    const int held = hold.held;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    quiet = hold.held == held ? quiet + 1 : 0;
  }
  qApp->removeEventFilter(&hold);
  if (ends_in_text) *ends_in_text = hold.last_typed;
  return hold.words.join(' ').toStdString();
}

namespace {

// Well above the gap between the keys of a typist at any speed, well below the time it takes to
// see a box come up, read it and answer it.
std::chrono::milliseconds reading_pause{600};

}  // namespace

std::chrono::milliseconds BlindTypingHold::SetReadingPause(std::chrono::milliseconds pause) {
  return std::exchange(reading_pause, pause);
}

BlindTypingHold::BlindTypingHold(bool after_text) : last_typed_(after_text) {
  since_last_.start();
  qApp->installEventFilter(this);
}

BlindTypingHold::~BlindTypingHold() { qApp->removeEventFilter(this); }

bool BlindTypingHold::eventFilter(QObject* watched, QEvent* event) {
  const bool typing_on = since_last_.elapsed() < reading_pause.count();
  switch (event->type()) {
    case QEvent::Show:
      // The pause to read the box counts from its coming up, however long it took to build.
      if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow() && w->isModal()) {
        since_last_.restart();
      }
      return false;
    case QEvent::ShortcutOverride:
      if (!typing_on) return false;
      event->accept();  // no shortcut of the window runs for it either
      return true;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (!typing_on) return false;
      since_last_.restart();
      held_keys_.insert(key->key());
      Name(TypedKeyName(*key), false);
      return true;
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->isAutoRepeat()) return held_keys_.contains(key->key());
      return held_keys_.remove(key->key());
    }
    case QEvent::InputMethod: {
      if (!typing_on) return false;
      since_last_.restart();
      Name(static_cast<QInputMethodEvent*>(event)->commitString(), true);
      return true;
    }
    default:
      return false;
  }
}

// Adds the key to the box's last line, typed text joining the text typed before it.
void BlindTypingHold::Name(const QString& word, bool text) {
  if (word.isEmpty()) return;
  QString shown = ShownMessageText();
  if (shown.isEmpty()) return;
  const bool typed = IsTypedText(word, text);
  const QString line = QString::fromUtf8(editing::kKeysNotEnteredLine);
  const qsizetype at = shown.lastIndexOf(line);
  if (at < 0) {
    shown += QStringLiteral("\n\n") + line + word;
  } else if (typed && last_typed_) {
    shown += word;
  } else {
    shown += (shown.size() == at + line.size() ? QString() : QStringLiteral(" ")) + word;
  }
  last_typed_ = typed;
  SetShownMessageText(shown);
}

TypedAheadPrompter::TypedAheadPrompter()
    : inner_(CurrentPrompter()), previous_(SetPrompter(this)) {}

TypedAheadPrompter::~TypedAheadPrompter() { SetPrompter(previous_); }

MsgAnswer TypedAheadPrompter::Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                      const std::string& title) {
  bool ends_in_text = false;
  const std::string keys = TakeTypedAhead(&ends_in_text);
  const BlindTypingHold hold(ends_in_text);
  return inner_.Message(keys.empty() ? text : text + "\n\n" + editing::kKeysNotEnteredLine + keys,
                        buttons, icon, title);
}

int TypedAheadPrompter::ErrorBox(const std::string& message_text) {
  TakeTypedAhead();
  const BlindTypingHold hold;
  return inner_.ErrorBox(message_text);
}

}  // namespace ryvale::gui
