#pragma once
// Frm0010 without its widgets: the texts of the about box, the office version probes run off the
// user-interface thread, and the Special-menu items a click on the icon reveals.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace ryvale::setup {

inline constexpr const char* kAboutCaption = "バージョン情報";
inline constexpr const char* kAboutSubTitle = "陸上競技・記録処理支援ツール";
inline constexpr const char* kAboutProgramTitle = "Ryvale";
inline constexpr const char* kAboutDescription =
    "本アプリケーションは陸上競技の競技会における記録の処理作業を支援するためのツールです。";
inline constexpr const char* kAboutDisclaimer =
    "警告: このプログラムは無保証です。作者は、このプログラムの使用または使用できなかったことによ"
    "って生じたいかなる損害についても、一切の責任を負いません。";
inline constexpr const char* kOfficeVersionBefore = "Office Version";

// "2025年度版": the edition year is the major version.
std::string TitleYearLabel();
// "バージョン 2025.2.0".
std::string VersionLabel();
// "アプリケーションの説明", a line break, the description.
std::string DescriptionLabel();

// The bottom line after `steps` probes (1 to 3): "Word Ver:" + word, then "  Excel Ver:" +
// excel, then "  Access Ver:" + access; a missing program leaves its colon alone.
std::string OfficeVersionLine(int steps, std::string_view word, std::string_view excel,
                              std::string_view access);

// The Special-menu items the icon reveals, in the order they are shown.
std::span<const std::string_view> HiddenSpecialItems();

// The three probes of Timer1_Timer, run one after another on a worker thread so that the box
// keeps painting and answering while LibreOffice starts. The box reads Line() from its own
// thread; after Close() no further probe starts and nothing reaches the box again.
class OfficeProbes {
 public:
  using Probe = std::function<std::string()>;
  // Probes default to Mod0190::WordVersion, Mod0200::ExcelVersion and Mod0200::AccessVersion.
  OfficeProbes(Probe word = {}, Probe excel = {}, Probe access = {});
  ~OfficeProbes();
  OfficeProbes(const OfficeProbes&) = delete;
  OfficeProbes& operator=(const OfficeProbes&) = delete;

  // Starts the worker (once).
  void Start();
  // The closed flag: the probe running finishes on its own, the others never start.
  void Close();

  // Probes finished so far (0 to 3), and the bottom line they give ("" before the first).
  int Steps() const;
  std::string Line() const;
  bool Done() const { return Steps() == 3; }

 private:
  struct State;
  std::shared_ptr<State> state_;
  bool started_ = false;
};

}  // namespace ryvale::setup
