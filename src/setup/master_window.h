#pragma once
// What the master dialogs bring up to date in the main window after they have saved: the tree
// branch of the table they wrote, the caption of an edited master's node, the node of a new
// master (selected and shown as if clicked), and the view on screen.

#include <string>
#include <string_view>

namespace ryvale::explorer {
class Navigator;
}

namespace ryvale::setup {

class MasterWindow {
 public:
  virtual ~MasterWindow() = default;

  // The key of the view on screen ("" = none).
  virtual std::string CurrentNodeKey() const = 0;
  // The caption of a node; "" when the tree has no such node.
  virtual std::string NodeCaption(std::string_view key) const = 0;
  // Writes a node's caption; a key without a node is passed over.
  virtual void SetNodeCaption(std::string_view key, const std::string& caption) = 0;

  virtual void Redraw_Tree_Cmpt() = 0;
  virtual void Redraw_Tree_Shmk() = 0;
  virtual void Redraw_Tree_GameRec() = 0;

  // Marks the node selected and passes it to the tree's click (the view is drawn and the key
  // enters the history); a key without a node is passed over.
  virtual void ShowNode(std::string_view key) = 0;

  // Redraw_Competitor / Redraw_GameRec of the view on screen, without keeping the selection.
  virtual void Redraw_Competitor() = 0;
  virtual void Redraw_GameRec() = 0;
};

// The main window as its navigator sees it.
class NavigatorMasterWindow final : public MasterWindow {
 public:
  explicit NavigatorMasterWindow(explorer::Navigator& nav) : nav_(nav) {}

  std::string CurrentNodeKey() const override;
  std::string NodeCaption(std::string_view key) const override;
  void SetNodeCaption(std::string_view key, const std::string& caption) override;
  void Redraw_Tree_Cmpt() override;
  void Redraw_Tree_Shmk() override;
  void Redraw_Tree_GameRec() override;
  void ShowNode(std::string_view key) override;
  void Redraw_Competitor() override;
  void Redraw_GameRec() override;

 private:
  void RedrawView(int view_digit);
  explorer::Navigator& nav_;
};

}  // namespace ryvale::setup
