#pragma once
// The photo-finish strip of the main window (next race, straight choice, receiver state), the
// poll timer that drives the receiver, and the dialogs Frm5010, Frm5020, Frm5030 and Frm5040.

#include <QDialog>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "core/database.h"
#include "devices/photo_finish.h"
#include "devices/photo_finish_commands.h"
#include "devices/photo_finish_dialogs.h"
#include "devices/slit_video.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTimer;
class QLineEdit;
class QComboBox;

namespace ryvale::gui {

// Frm5010 "判定機競技順序設定".
class Frm5010 : public QDialog {
 public:
  Frm5010(Database& db, QWidget* parent);

 private:
  void ListRefresh();
  void Show(int select);
  devices::RunningOrder model_;
  QTabBar* SSTab1 = nullptr;
  QListWidget* List1 = nullptr;
  QPushButton* cmdUp = nullptr;
  QPushButton* cmdDown = nullptr;
};

// Frm5020 "判定機受信状況".
class Frm5020 : public QDialog {
 public:
  Frm5020(Database& db, QWidget* parent);
  QListWidget* list() const { return List1; }
  QTabBar* tabs() const { return SSTab1; }
  void JokyoSet(int flag);

 private:
  void RefreshScreen();
  devices::ReceptionStatus model_;
  QTabBar* SSTab1 = nullptr;
  QListWidget* List1 = nullptr;
};

// Frm5040 "記録済み設定" / "エントリー済み設定": the inputs are set before the show, which lists
// the event rounds with the one of pmlngEventID and pmlngRound selected.
class Frm5040 : public QDialog {
 public:
  Frm5040(Database& db, int pmintFlag, QWidget* parent);
  int32_t pmlngEventID = 0;
  int32_t pmlngRound = 0;
  const int pmintFlag;

  // Fills the lists from the inputs; the first show does it.
  void Load();
  void JokyoSet(bool on);
  QComboBox* cboShumoku = nullptr;
  QListWidget* List1 = nullptr;
  QPushButton* cmdSet = nullptr;
  QPushButton* cmdReset = nullptr;
  QPushButton* cmdClose = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RefreshHeats();
  devices::HeatMarkSetting model_;
  bool loaded_ = false;
};

// Frm5030: the device settings (port as a device path or number, model).
class Frm5030 : public QDialog {
 public:
  explicit Frm5030(QWidget* parent);

 private:
  QLineEdit* txtComPort = nullptr;
  QComboBox* cboModel = nullptr;
};

// Frm7010 "電光掲示ファイル出力設定": folders and extensions of the scoreboard files.
class Frm7010 : public QDialog {
 public:
  explicit Frm7010(QWidget* parent);

 private:
  QLineEdit* txtFolderStLst = nullptr;
  QLineEdit* txtFolderReslut = nullptr;
  QLineEdit* txtExtStLst = nullptr;
  QLineEdit* txtExtReslut = nullptr;
};

struct PhotoFinishHooks {
  std::function<void()> size_controls;
  std::function<void(std::string_view, bool)> set_enabled;
  std::function<void()> recolour;
  // The results of the event were stored (the window redraws it when shown).
  std::function<void(int32_t)> results_stored;
  // A wind was stored (the window redraws its wind grid when it shows one).
  std::function<void()> redraw_wind;
};

class PhotoFinishStrip : public QObject, public devices::PhotoFinishWindow {
 public:
  PhotoFinishStrip(QFrame* strip, QWidget* owner, PhotoFinishHooks hooks);
  ~PhotoFinishStrip() override;

  void mnuHanteiOnline_Click();
  void mnuHanteiOffline_Click();
  void mnuHanteiTime_Click();
  void mnuHanteiJokyo_Click();
  void mnuHanteiSetting_Click();
  bool Connected() const { return cmds_->Connected(); }
  // Frm0000.SetSlitVideo: the port of the settings file, once it is known.
  void SetSlitVideo();
  // flag 0 "記録済み設定(&C)", 1 "エントリー済み設定(&E)", on the node and round tab shown.
  void mnuHanteiChecked_Click(int flag, const std::string& node_key, const std::string& tab_key);

  devices::ctlSlitVideo& receiver() { return rx_; }
  devices::PhotoFinishLink& link() { return *link_; }

  void ShowStrip(bool visible) override;
  void SetCommandEnabled(std::string_view item, bool on) override;
  void SizeControls() override;
  void RecolourHeatStatus() override;

 private:
  void Refresh();
  QFrame* strip_;
  QWidget* owner_;
  PhotoFinishHooks hooks_;
  devices::ctlSlitVideo rx_;
  std::unique_ptr<devices::PhotoFinishLink> link_;
  std::unique_ptr<devices::PhotoFinishCommands> cmds_;
  QTimer* timer_ = nullptr;
  // Polls between two searches of the next race (about two seconds).
  static constexpr int kFollowTicks = 20;
  int ticks_since_follow_ = 0;
  QLabel* lblNextEventName = nullptr;
  QLabel* lblState = nullptr;
  QRadioButton* optHome = nullptr;
  QRadioButton* optBack = nullptr;
};

}  // namespace ryvale::gui
