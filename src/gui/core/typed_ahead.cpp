#include "gui/core/typed_ahead.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBasicTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "core/error_handling.h"
#include "editing/grid_editor.h"
#include "gui/core/qt_prompter.h"

namespace ryvale::gui {
namespace {

// Whether a key's word is typed text, which joins typed text before it: an input method's text or
// a key's own character (not a key's name).
bool IsTypedText(const QString& word, bool text) { return text || word.size() == 1; }

// A modifier pressed alone: it types nothing and waits for its key.
bool IsModifierAlone(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
      return true;
    default:
      return false;
  }
}

// Keys as the operator reads them back: runs of typed text as one word, other keys by name.
class KeyWords {
 public:
  void Add(const QString& word, bool text) {
    if (word.isEmpty()) return;
    const bool typed = IsTypedText(word, text);
    if (typed && !words_.empty() && words_.back().second) {
      words_.back().first += word;
    } else {
      words_.emplace_back(word, typed);
    }
  }
  // The words of `more` after these, typed text joining typed text as Add joins it.
  void Append(const KeyWords& more) {
    for (const auto& [word, typed] : more.words_) Add(word, typed);
  }
  bool Empty() const { return words_.empty(); }
  bool EndsInText() const { return !words_.empty() && words_.back().second; }
  std::string Joined() const {
    QStringList words;
    for (const auto& [word, typed] : words_) words << word;
    return words.join(' ').toStdString();
  }

 private:
  std::vector<std::pair<QString, bool>> words_;  // each with whether it is typed text
};

// Keys a job's hold took and no box has named yet.
KeyWords held_while_busy;
// A key taken from a cell as it closes, for the box its closing brings (NameInTheNextBox).
KeyWords named_first;
// The busy windows of the jobs running now, and how many job holds there are.
QList<QPointer<QWidget>> busy_windows;
int job_holds = 0;

// Takes every input event the widgets would get; keeps the keys' words in order.
class InputHold : public QObject {
 public:
  explicit InputHold(KeyWords& words) : words_(words) {}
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
        words_.Add(TypedKeyName(*static_cast<QKeyEvent*>(event)), false);
        ++held;
        return true;
      case QEvent::InputMethod:
        words_.Add(static_cast<QInputMethodEvent*>(event)->commitString(), true);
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
  KeyWords& words_;
};

// The events waiting now run with every input event held back; the keys among them go on `words`.
void TakeTypedAheadInto(KeyWords& words) {
  InputHold hold(words);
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
}

}  // namespace

QString TypedKeyName(const QKeyEvent& key) {
  if (IsModifierAlone(key)) return {};
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QStringLiteral("Enter");
    case Qt::Key_Backtab:
      return QStringLiteral("Shift+Tab");
    case Qt::Key_Tab:
      return key.modifiers() & Qt::ShiftModifier ? QStringLiteral("Shift+Tab")
                                                 : QStringLiteral("Tab");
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

void NameInTheNextBox(const QEvent& typed) {
  named_first = {};
  if (typed.type() == QEvent::InputMethod) {
    named_first.Add(static_cast<const QInputMethodEvent&>(typed).commitString(), true);
  } else if (typed.type() == QEvent::KeyPress) {
    named_first.Add(TypedKeyName(static_cast<const QKeyEvent&>(typed)), false);
  }
}

bool NamedByABox() { return std::exchange(named_first, {}).Empty(); }

std::string TakeTypedAhead(bool* ends_in_text) {
  KeyWords words;
  TakeTypedAheadInto(words);
  if (ends_in_text) *ends_in_text = words.EndsInText();
  return words.Joined();
}

namespace {

// Well above the gap between the keys of a typist at any speed, well below the time it takes to
// see a box come up, read it and answer it.
std::chrono::milliseconds reading_pause{600};
BlindTypingHold::Clock clock_for_testing;
std::optional<BlindTypingHold::CoreKeymap> keymap_for_testing;
// ShowHoldingKeys is bringing its box up: a prompter it goes through that holds keys too is
// showing the same box.
bool bringing_up = false;

std::chrono::milliseconds Now() {
  if (clock_for_testing) return clock_for_testing();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// The buttons of the box that can be pressed.
QList<QAbstractButton*> Buttons(QWidget* box) {
  QList<QAbstractButton*> buttons;
  for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
    if (b->isVisibleTo(box) && b->isEnabled()) buttons << b;
  }
  return buttons;
}

// Whether the key answers the box up now, or picks its answer: Enter, Escape, Space, a mnemonic
// of one of its buttons (a message box takes the letter alone too); Tab and the arrows when there
// is more than one button to choose from. A modifier pressed alone waits for its key.
bool Answers(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  const bool plain = (mods & ~Qt::ShiftModifier) == 0;
  if (IsModifierAlone(key)) return true;
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
      return plain;
    default:
      break;
  }
  QWidget* box = QApplication::activeModalWidget();
  if (!box) return false;
  const QList<QAbstractButton*> buttons = Buttons(box);
  switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return plain && buttons.size() > 1;
    default:
      break;
  }
  const bool alt = mods == Qt::AltModifier;
  const bool letter_alone = mods == Qt::NoModifier && TakesMnemonicAlone(box);
  if (!alt && !letter_alone) return false;
  for (QAbstractButton* b : buttons) {
    const QKeySequence mnemonic = b->shortcut();
    if (!mnemonic.isEmpty() && mnemonic[0].key() == key.key()) return true;
  }
  return false;
}

// Of the keys that answer a box, whether it is one a typist at a grid types as well: it presses
// or moves to a button the typist never chose.
bool TypedForAGridToo(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// The server's keyboard map, read again for each box (the layout may change in between).
std::optional<BlindTypingHold::CoreKeymap> server_keymap;

BlindTypingHold::CoreKeymap ServerKeymap() {
  BlindTypingHold::CoreKeymap map;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return map;
  const xcb_setup_t* setup = xcb_get_setup(c);
  map.min_keycode = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
  if (!reply) return map;
  map.per_keycode = reply->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  map.keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
  std::free(reply);
  return map;
}

const BlindTypingHold::CoreKeymap& Keymap() {
  if (keymap_for_testing) return *keymap_for_testing;
  if (!server_keymap) server_keymap = ServerKeymap();
  return *server_keymap;
}

// The key, its modifiers and text as Qt would give them, from the core keyboard map: the first
// keysym of the key, the second with Shift (or with Num Lock on the keypad).
bool ReadCoreKey(int keycode, uint16_t state, int* code, Qt::KeyboardModifiers* mods,
                 QString* text) {
  const BlindTypingHold::CoreKeymap& map = Keymap();
  const int row = keycode - map.min_keycode;
  if (row < 0 || map.per_keycode <= 0 ||
      static_cast<size_t>((row + 1) * map.per_keycode) > map.keysyms.size()) {
    return false;
  }
  const uint32_t* syms = &map.keysyms[static_cast<size_t>(row * map.per_keycode)];
  const uint32_t plain = syms[0];
  const uint32_t shifted = map.per_keycode > 1 && syms[1] ? syms[1] : plain;
  const bool shift = state & XCB_MOD_MASK_SHIFT;
  const bool keypad = shifted >= 0xff80 && shifted <= 0xffbd;
  const uint32_t sym = keypad && (state & XCB_MOD_MASK_2) ? (shift ? plain : shifted)
                       : shift                            ? shifted
                                                          : plain;
  *mods = {};
  if (shift) *mods |= Qt::ShiftModifier;
  if (state & XCB_MOD_MASK_CONTROL) *mods |= Qt::ControlModifier;
  if (state & XCB_MOD_MASK_1) *mods |= Qt::AltModifier;
  if (state & XCB_MOD_MASK_4) *mods |= Qt::MetaModifier;
  text->clear();
  if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff) || sym >= 0x01000100) {
    const char32_t ch = sym >= 0x01000000 ? sym - 0x01000000 : sym;
    *text = QString::fromUcs4(&ch, 1);
    if ((state & XCB_MOD_MASK_LOCK) && !shift) *text = text->toUpper();
    *code = text->toUpper().at(0).unicode();
    if (*mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) text->clear();
    return true;
  }
  if (sym >= 0xffb0 && sym <= 0xffb9) {
    *code = Qt::Key_0 + static_cast<int>(sym - 0xffb0);
    *text = QChar('0' + static_cast<int>(sym - 0xffb0));
    *mods |= Qt::KeypadModifier;
    return true;
  }
  if (sym >= 0xffbe && sym <= 0xffe0) {
    *code = Qt::Key_F1 + static_cast<int>(sym - 0xffbe);
    return true;
  }
  struct Named {
    uint32_t sym;
    int code;
    char text;
    bool keypad;
  };
  static constexpr Named kNamed[] = {
      {0xff0d, Qt::Key_Return, '\r', false}, {0xff8d, Qt::Key_Enter, '\r', true},
      {0xff09, Qt::Key_Tab, '\t', false},    {0xfe20, Qt::Key_Backtab, 0, false},
      {0xff1b, Qt::Key_Escape, 0x1b, false}, {0xff08, Qt::Key_Backspace, 0x08, false},
      {0xffff, Qt::Key_Delete, 0x7f, false}, {0xff63, Qt::Key_Insert, 0, false},
      {0xff50, Qt::Key_Home, 0, false},      {0xff51, Qt::Key_Left, 0, false},
      {0xff52, Qt::Key_Up, 0, false},        {0xff53, Qt::Key_Right, 0, false},
      {0xff54, Qt::Key_Down, 0, false},      {0xff55, Qt::Key_PageUp, 0, false},
      {0xff56, Qt::Key_PageDown, 0, false},  {0xff57, Qt::Key_End, 0, false},
      {0xffae, Qt::Key_Period, '.', true},   {0xffac, Qt::Key_Comma, ',', true},
      {0xffab, Qt::Key_Plus, '+', true},     {0xffad, Qt::Key_Minus, '-', true},
      {0xffaa, Qt::Key_Asterisk, '*', true}, {0xffaf, Qt::Key_Slash, '/', true},
      {0xff95, Qt::Key_Home, 0, true},       {0xff96, Qt::Key_Left, 0, true},
      {0xff97, Qt::Key_Up, 0, true},         {0xff98, Qt::Key_Right, 0, true},
      {0xff99, Qt::Key_Down, 0, true},       {0xff9a, Qt::Key_PageUp, 0, true},
      {0xff9b, Qt::Key_PageDown, 0, true},   {0xff9c, Qt::Key_End, 0, true},
      {0xff9e, Qt::Key_Insert, 0, true},     {0xff9f, Qt::Key_Delete, 0, true},
  };
  for (const Named& n : kNamed) {
    if (n.sym != sym) continue;
    *code = n.code == Qt::Key_Tab && shift ? static_cast<int>(Qt::Key_Backtab) : n.code;
    if (n.text) *text = QChar(n.text);
    if (n.keypad) *mods |= Qt::KeypadModifier;
    return true;
  }
  return false;  // a modifier alone, or a key no typist types into the program
}

// A key the window system addresses to the window of that id, as Qt would give it; false when it is
// no key press or release, or no key a typist types into the program.
bool ReadCoreKeyEvent(const QByteArray& type, void* message, uint32_t* window, QEvent::Type* kind,
                      int* code, Qt::KeyboardModifiers* mods, QString* text) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const uint8_t response = event->response_type & 0x7f;
  if (response != XCB_KEY_PRESS && response != XCB_KEY_RELEASE) return false;
  const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
  *window = key->event;
  *kind = response == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease;
  if (!ReadCoreKey(key->detail, key->state, code, mods, text)) *code = 0;
  return true;
}

// Keys the window system addresses to a window the box blocks: a window manager gives the box the
// keyboard only some time after it came up, and Qt drops what the window below still gets. Read
// here with the server's keyboard map and handed to the box, where the hold takes them.
class KeysBelowTheBox final : public QAbstractNativeEventFilter {
 public:
  KeysBelowTheBox() { QCoreApplication::instance()->installNativeEventFilter(this); }
  ~KeysBelowTheBox() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  KeysBelowTheBox(const KeysBelowTheBox&) = delete;
  KeysBelowTheBox& operator=(const KeysBelowTheBox&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    uint32_t window = 0;
    QEvent::Type kind = QEvent::None;
    int code = 0;
    Qt::KeyboardModifiers mods;
    QString text;
    if (!ReadCoreKeyEvent(type, message, &window, &kind, &code, &mods, &text)) return false;
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !BlockedBy(window, box)) return false;
    // The release of a key the box was given goes with it.
    if (kind == QEvent::KeyRelease || code == 0) return true;
    QWidget* to = box->focusWidget() ? box->focusWidget() : box;
    QKeyEvent press(QEvent::KeyPress, code, mods, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, code, mods, text);
    QApplication::sendEvent(to, &release);
    return true;
  }

 private:
  // Whether the window is one of the program's that the box blocks (any window but the box and
  // those it owns).
  static bool BlockedBy(uint32_t window, QWidget* box) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->internalWinId() || static_cast<uint32_t>(w->internalWinId()) != window) continue;
      for (QWidget* up = w; up; up = up->parentWidget()) {
        if (up == box) return false;
      }
      return true;
    }
    return false;
  }
};

// A key of a shortcut of the widget's window runs it, as the window system's key would have; false
// when the widget takes the key itself or no shortcut has it.
bool RunsShortcut(QWidget* to, const QKeyEvent& key) {
  QKeyEvent override_event(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text());
  override_event.ignore();
  QApplication::sendEvent(to, &override_event);
  if (override_event.isAccepted()) return false;
  const QKeySequence sequence(
      QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key.key())));
  for (QAction* action : to->window()->findChildren<QAction*>()) {
    if (action->isEnabled() && action->shortcuts().contains(sequence)) {
      action->trigger();
      return true;
    }
  }
  return false;
}

}  // namespace

// Where the keyboard was when a box came up: the widget and those it lies in, so that the one
// still there when the box is gone takes it back (a cell's editor the box saw closed gives way to
// its grid).
class FocusBelow {
 public:
  FocusBelow() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
      chain_ << w;
      if (w->isWindow()) break;
    }
  }

  // The widget nearest the one that had the keyboard that can take it now.
  QWidget* Widget() const {
    for (const QPointer<QWidget>& w : chain_) {
      if (!w || !w->isVisible() || !w->isEnabled()) continue;
      if (w == chain_.front() || w->focusPolicy() != Qt::NoFocus) return w;
    }
    return nullptr;
  }

  // The widget that takes the keys in its window now: its focus, else the one nearest to where the
  // keyboard was.
  QWidget* Taker() const {
    QWidget* below = Widget();
    if (!below) return nullptr;
    QWidget* focus = below->window()->focusWidget();
    return focus && focus->isVisible() ? focus : below;
  }

  // Once no box or dialog is up, the keyboard back in the window below, on the cell it came from
  // when nothing there has it (a box the window manager gave the keyboard to leaves none).
  void Restore() const {
    if (QApplication::activeModalWidget()) return;
    QWidget* below = Widget();
    if (!below) return;
    QWidget* window = below->window();
    QWidget* focus = window->focusWidget();
    if (!focus || !focus->isVisible()) below->setFocus(Qt::ActiveWindowFocusReason);
    if (!QApplication::activeWindow()) window->activateWindow();
  }

 private:
  QList<QPointer<QWidget>> chain_;
};

namespace {

// The keys that follow the one that answered a box: the window system still sends some to the box,
// which is going or gone, until the window below has the keyboard again, and Qt drops them. Taken
// here, with the keys typed to the window below behind them, and given in order to whatever takes
// the keys now (the cell the box came up over, or a box up by then).
class KeysAfterABox final : public QObject, public QAbstractNativeEventFilter {
 public:
  static void Start(QWidget* box, const FocusBelow& below);

  KeysAfterABox(const KeysAfterABox&) = delete;
  KeysAfterABox& operator=(const KeysAfterABox&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;
  bool event(QEvent* event) override;
  void timerEvent(QTimerEvent*) override;

 private:
  // As long as keys sent to the box may still come once the last has been given on.
  static constexpr int kTickMs = 20;
  static constexpr int kQuietTicks = 25;

  KeysAfterABox() {
    qApp->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    ticks_.start(kTickMs, this);
  }
  ~KeysAfterABox() override {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
  }
  // A key on its way, in an event of its own that no filter of keys takes for one.
  struct Carried final : QEvent {
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 76);
    explicit Carried(QEvent* k) : QEvent(kType), key(k) {}
    std::unique_ptr<QEvent> key;
  };
  bool ForAGoneBox(QObject* watched) const;
  void Carry(QEvent* key);
  QWidget* Taker() const;

  static inline KeysAfterABox* carrying = nullptr;
  QList<QPointer<QWidget>> boxes_;
  QSet<uint32_t> box_windows_;
  std::optional<FocusBelow> below_;
  QBasicTimer ticks_;
  int waiting_ = 0;  // keys taken and not given on yet
  int quiet_ticks_ = 0;
  int giving_ = 0;
  bool done_ = false;
};

void KeysAfterABox::Start(QWidget* box, const FocusBelow& below) {
  if (!carrying) carrying = new KeysAfterABox;
  carrying->boxes_.removeAll(nullptr);
  carrying->boxes_ << box;
  if (box->internalWinId())
    carrying->box_windows_.insert(static_cast<uint32_t>(box->internalWinId()));
  carrying->below_ = below;
  carrying->quiet_ticks_ = 0;
}

bool KeysAfterABox::ForAGoneBox(QObject* watched) const {
  auto* w = qobject_cast<QWidget*>(watched);
  return w && w->window()->isHidden() && boxes_.contains(w->window());
}

bool KeysAfterABox::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
      type != QEvent::InputMethod) {
    return false;
  }
  if (done_ || giving_ > 0) return false;
  // Keys for the box that is going, and behind those still waiting the keys typed to the window
  // below; a box or dialog up by then takes its keys as it would.
  if (!ForAGoneBox(watched) && (waiting_ == 0 || QApplication::activeModalWidget())) return false;
  switch (type) {
    case QEvent::ShortcutOverride:
      event->accept();  // the key runs its shortcut when its turn comes
      return true;
    case QEvent::InputMethod: {
      const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
      if (text.isEmpty()) return false;
      auto* copy = new QInputMethodEvent;
      copy->setCommitString(text);
      Carry(copy);
      return true;
    }
    default: {
      const auto* key = static_cast<QKeyEvent*>(event);
      Carry(new QKeyEvent(type, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                          key->count()));
      return true;
    }
  }
}

bool KeysAfterABox::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  uint32_t window = 0;
  QEvent::Type kind = QEvent::None;
  int code = 0;
  Qt::KeyboardModifiers mods;
  QString text;
  if (done_ || !ReadCoreKeyEvent(type, message, &window, &kind, &code, &mods, &text) ||
      !box_windows_.contains(window)) {
    return false;
  }
  if (code != 0) Carry(new QKeyEvent(kind, code, mods, text));
  return true;
}

void KeysAfterABox::Carry(QEvent* key) {
  ++waiting_;
  quiet_ticks_ = 0;
  QCoreApplication::postEvent(this, new Carried(key));
}

QWidget* KeysAfterABox::Taker() const {
  if (QWidget* up = QApplication::activeModalWidget()) {
    return up->focusWidget() ? up->focusWidget() : up;
  }
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->isVisible()) return focus;
  return below_ ? below_->Taker() : nullptr;
}

bool KeysAfterABox::event(QEvent* carried) {
  if (carried->type() != Carried::kType) return QObject::event(carried);
  QEvent* event = static_cast<Carried*>(carried)->key.get();
  const QEvent::Type type = event->type();
  --waiting_;
  QWidget* to = Taker();
  if (!to) return true;
  ++giving_;
  if (type == QEvent::InputMethod) {
    QInputMethodEvent copy;
    copy.setCommitString(static_cast<QInputMethodEvent*>(event)->commitString());
    QApplication::sendEvent(to, &copy);
  } else {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shortcut =
        type == QEvent::KeyPress && !QApplication::activeModalWidget() && RunsShortcut(to, *key);
    if (!shortcut) {
      QKeyEvent copy(type, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                     key->count());
      QApplication::sendEvent(to, &copy);
    }
  }
  --giving_;
  return true;
}

void KeysAfterABox::timerEvent(QTimerEvent*) {
  if (waiting_ > 0 || ++quiet_ticks_ < kQuietTicks || done_) return;
  done_ = true;
  ticks_.stop();
  carrying = nullptr;
  deleteLater();
}

}  // namespace

std::chrono::milliseconds BlindTypingHold::SetReadingPause(std::chrono::milliseconds pause) {
  return std::exchange(reading_pause, pause);
}

BlindTypingHold::Clock BlindTypingHold::SetClockForTesting(Clock clock) {
  return std::exchange(clock_for_testing, std::move(clock));
}

void BlindTypingHold::SetCoreKeymapForTesting(std::optional<CoreKeymap> keymap) {
  keymap_for_testing = std::move(keymap);
}

namespace {

std::unique_ptr<QAbstractNativeEventFilter> KeysBelowTheBoxOnX() {
  if (!keymap_for_testing && QGuiApplication::platformName() != QLatin1String("xcb")) return {};
  server_keymap.reset();
  return std::make_unique<KeysBelowTheBox>();
}

// The keyboard handed to the window below as a key answers the box, before the box goes: a window
// manager that sees the window with the keyboard go leaves it with none of the program's windows
// for a moment, and the keys typed then reach nobody.
void GiveKeyboardTo(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !window || !window->isVisible() || !window->internalWinId()) return;
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->internalWinId()),
                      XCB_CURRENT_TIME);
  xcb_flush(c);
}

// A key is the job's while no window is up, or the job's window is the one up: a box or dialog up
// over it takes its keys as it would.
bool JobsKey() {
  QWidget* up = QApplication::activeModalWidget();
  return !up || busy_windows.contains(up);
}

}  // namespace

BlindTypingHold::BlindTypingHold(bool after_text, bool named)
    : last_(Now()), last_typed_(after_text), named_(named), below_(std::make_unique<FocusBelow>()) {
  qApp->installEventFilter(this);
  core_keys_ = KeysBelowTheBoxOnX();
}

BlindTypingHold::BlindTypingHold(ForJob, QWidget* busy) : job_(true), busy_(busy) {
  if (busy) busy_windows << busy;
  qApp->installEventFilter(this);
  core_keys_ = KeysBelowTheBoxOnX();
}

BlindTypingHold::~BlindTypingHold() {
  core_keys_.reset();
  qApp->removeEventFilter(this);
  if (job_) {
    busy_windows.removeAll(busy_);
    busy_windows.removeAll(nullptr);
  } else if (box_shown_) {
    below_->Restore();
  }
}

bool BlindTypingHold::Answered() const { return box_shown_ && (!box_ || box_->isHidden()); }

bool BlindTypingHold::Holds(const QKeyEvent& key, bool typing_on) const {
  if (job_) return JobsKey();
  // The keys after the answer go on (KeysAfterABox).
  if (Answered()) return false;
  if (typing_on || !Answers(key)) return true;
  return named_ && TypedForAGridToo(key) &&
         AnsweredOnlyOnPurpose(QApplication::activeModalWidget());
}

bool BlindTypingHold::eventFilter(QObject* watched, QEvent* event) {
  const std::chrono::milliseconds now = Now();
  const bool typing_on = now - last_ < reading_pause;
  switch (event->type()) {
    case QEvent::Show:
      // The pause to read the box counts from its coming up, however long it took to build.
      if (auto* w = qobject_cast<QWidget*>(watched); !job_ && w && w->isWindow() && w->isModal()) {
        last_ = now;
        if (bringing_up) {
          box_ = w;
          box_shown_ = true;
        }
        bringing_up = false;
        // After the show, when the box is the one up and takes the keys named before it showed.
        QMetaObject::invokeMethod(
            this,
            [this] {
              ShowNamed();
              SayHowToAnswer();
            },
            Qt::QueuedConnection);
      }
      return false;
    case QEvent::Hide:
      // Answered: the keys that follow go on to what takes the keys once it is gone.
      if (box_ && watched == box_) KeysAfterABox::Start(box_, *below_);
      return false;
    case QEvent::FocusOut:
      // A cell the box came up in the middle of keeps what was typed into it, not saved, for the
      // keys the box names to go on: the keyboard comes back to it when the box goes.
      if (!job_ && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        QWidget* box = QApplication::activeModalWidget();
        auto* w = qobject_cast<QWidget*>(watched);
        return w && box && w->window() != box;
      }
      return false;
    case QEvent::ShortcutOverride:
      if (!Holds(*static_cast<QKeyEvent*>(event), typing_on)) return false;
      event->accept();  // no shortcut of the window runs for it either
      return true;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (!Holds(*key, typing_on)) {
        const bool closes = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                            key->key() == Qt::Key_Escape;
        if (!job_ && box_ && !Answered() && closes && Answers(*key)) {
          if (QWidget* below = below_->Taker()) GiveKeyboardTo(below->window());
        }
        return false;
      }
      last_ = now;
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
      // Text from an input method never answers a box.
      const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
      if (job_ ? !JobsKey() : Answered() || (text.isEmpty() && !typing_on)) return false;
      last_ = now;
      Name(text, true);
      return true;
    }
    default:
      return false;
  }
}

// Adds the key to the box's last line, typed text joining the text typed before it; kept until
// the box is up to show it. A job's hold keeps it for the next box.
void BlindTypingHold::Name(const QString& word, bool text) {
  if (word.isEmpty()) return;
  if (job_) {
    held_while_busy.Add(word, text);
    return;
  }
  named_ = true;
  to_name_.emplace_back(word, text);
  ShowNamed();
}

void BlindTypingHold::ShowNamed() {
  if (to_name_.empty()) return;
  QString shown = ShownMessageText();
  if (shown.isEmpty()) return;
  const QString line = QString::fromUtf8(editing::kKeysNotEnteredLine);
  for (const auto& [word, text] : to_name_) {
    const bool typed = IsTypedText(word, text);
    const qsizetype at = shown.lastIndexOf(line);
    // The line stands last, or before an error's detail.
    qsizetype end = at < 0 ? -1 : shown.indexOf(QLatin1Char('\n'), at);
    if (end < 0) end = shown.size();
    if (at < 0) {
      while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
      shown += QStringLiteral("\n\n") + line + word;
    } else if (typed && last_typed_) {
      shown.insert(end, word);
    } else {
      shown.insert(end, (end == at + line.size() ? QString() : QStringLiteral(" ")) + word);
    }
    last_typed_ = typed;
  }
  to_name_.clear();
  SetShownMessageText(shown);
  SayHowToAnswer();
}

void BlindTypingHold::SayHowToAnswer() {
  if (job_ || !named_) return;
  QWidget* box = QApplication::activeModalWidget();
  if (!box || (box_ && box != box_) || !AnsweredOnlyOnPurpose(box)) return;
  QString shown = ShownMessageText();
  const QString how = QString::fromUtf8(kAnsweredOnPurposeLine);
  const qsizetype at = shown.lastIndexOf(QString::fromUtf8(editing::kKeysNotEnteredLine));
  if (at < 0 || shown.contains(how)) return;
  shown.insert(at, how + QLatin1Char('\n'));
  SetShownMessageText(shown);
}

namespace {

// The box shows the keys typed ahead of it on a line of their own: last, or at `keys_at`, before
// what follows there.
int ShowNamingKeys(const std::string& text, size_t keys_at,
                   const std::function<int(const std::string&)>& show) {
  if (bringing_up) return show(text);
  // Taken from the cell the box came up over, held while a job ran, then typed ahead of the box.
  KeyWords keys = std::exchange(named_first, {});
  keys.Append(std::exchange(held_while_busy, {}));
  TakeTypedAheadInto(keys);
  BlindTypingHold hold(keys.EndsInText(), !keys.Empty());
  bringing_up = true;
  struct Done {
    ~Done() { bringing_up = false; }
  } done;
  if (keys.Empty()) return show(text);
  const std::string line = editing::kKeysNotEnteredLine + keys.Joined();
  if (keys_at < text.size()) {
    return show(text.substr(0, keys_at) + line + "\r\n\r\n" + text.substr(keys_at));
  }
  // One blank line before the keys, also after a message whose lines end in a line break.
  const size_t end = text.find_last_not_of("\r\n");
  return show(text.substr(0, end == std::string::npos ? 0 : end + 1) + "\n\n" + line);
}

}  // namespace

int ShowHoldingKeys(const std::string& text, const std::function<int(const std::string&)>& show) {
  return ShowNamingKeys(text, std::string::npos, show);
}

int ErrorBoxHoldingKeys(const std::string& text,
                        const std::function<int(const std::string&)>& show) {
  // What happened and what to do, and the keys not entered, stand above the error's detail.
  return ShowNamingKeys(text, Mod0070::DetailAt(text), show);
}

MsgAnswer MessageHoldingKeys(Prompter& shows, const std::string& text, MsgButtons buttons,
                             MsgIcon icon, const std::string& title) {
  return static_cast<MsgAnswer>(ShowHoldingKeys(text, [&](const std::string& named) {
    return static_cast<int>(shows.Message(named, buttons, icon, title));
  }));
}

HoldingKeysPrompter::HoldingKeysPrompter()
    : inner_(CurrentPrompter()), previous_(SetPrompter(this)) {}

HoldingKeysPrompter::~HoldingKeysPrompter() { SetPrompter(previous_); }

MsgAnswer HoldingKeysPrompter::Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                       const std::string& title) {
  return MessageHoldingKeys(inner_, text, buttons, icon, title);
}

int HoldingKeysPrompter::ErrorBox(const std::string& message_text) {
  return ErrorBoxHoldingKeys(message_text,
                             [&](const std::string& named) { return inner_.ErrorBox(named); });
}

void HoldingKeysPrompter::RestoreCursor() { inner_.RestoreCursor(); }

HoldWhileBusy::HoldWhileBusy(QWidget* busy)
    : hold_(new BlindTypingHold(BlindTypingHold::ForJob{}, busy)),
      boxes_(std::make_unique<HoldingKeysPrompter>()) {
  ++job_holds;
}

HoldWhileBusy::~HoldWhileBusy() {
  boxes_.reset();
  hold_.reset();
  // The last job's hold names what no box named; an error on its way names them in its box.
  if (--job_holds > 0 || held_while_busy.Empty() || std::uncaught_exceptions() > 0) return;
  try {
    MessageHoldingKeys(CurrentPrompter(), kKeysWhileBusy, MsgButtons::kOk, MsgIcon::kExclamation,
                       "");
  } catch (...) {
  }
}

}  // namespace ryvale::gui
