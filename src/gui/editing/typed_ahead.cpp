#include "gui/editing/typed_ahead.h"

#include <QApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>

namespace ryvale::gui {
namespace {

// Takes every input event the widgets would get; keeps the keys' words in order.
class InputHold : public QObject {
 public:
  QStringList words;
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
  // Typed text joins the word before it when that was typed text too.
  void Add(const QString& word, bool text) {
    if (word.isEmpty()) return;
    const bool typed = text || word.size() == 1;
    if (typed && last_typed_ && !words.isEmpty()) {
      words.back() += word;
    } else {
      words << word;
    }
    last_typed_ = typed;
  }
  bool last_typed_ = false;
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

std::string TakeTypedAhead() {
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
  return hold.words.join(' ').toStdString();
}

}  // namespace ryvale::gui
