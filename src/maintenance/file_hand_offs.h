#pragma once
// What the opening of a competition hands to the maintenance windows: a Jet file (of the old
// system, or a Jet competition file), a damaged SQLite file, a file of the old system that is
// SQLite. The windows themselves are behind a port; the decisions and questions are here.

#include <optional>
#include <string>

namespace ryvale::maintenance {

inline constexpr const char* kMsgRepairQuestion =
    "このファイルは破損しているかもしれません。\r修復を試みますか？";
// Asked of a sound file beside a record that is not its own: the rebuild reads the file as it
// stands.
inline constexpr const char* kMsgNewFileQuestion =
    "記録を使わずに、今のファイルの内容から新しいファイルを作りますか？";
inline constexpr const char* kMsgJetUnreadable = "このファイルを開くことができません";
inline constexpr const char* kMsgOldSystem =
    "このファイルは以前のシステムで作成されています。\r"
    "データベースを変換する必要があります。\r"
    "変換しますか？";
inline constexpr const char* kMsgJetCompetitionFile =
    "このファイルはAccess形式の競技会データベースです。\r"
    "このままでは開くことができません。\r"
    "「データベース再構築」で新しい形式の競技会データベースに変換しますか？";

class HandOffWindows {
 public:
  virtual ~HandOffWindows() = default;
  // Frm9100 on the old file: the converted file, "" when none was made.
  virtual std::string ShowOldSystemConversion(const std::string& old_file) = 0;
  // Frm4040 on `source`, asking for its target; it opens its result itself. repair: a damaged
  // file, rebuilt as far as it can be read into another file.
  virtual void ShowRebuild(const std::string& source, bool repair) = 0;
  // Frm0000.FileOpen.
  virtual bool OpenCompetition(const std::string& path) = 0;
};

// Every Jet file: one of the old system (it holds A_Mst_Class) is converted after the question,
// another one rebuilt into a new competition after the question (it is never the target). True:
// the file was dealt with here (also when the operator said No or it could not be read).
bool ConvertJetCompetitionFile(HandOffWindows& windows, const std::string& path);

// A file that did not open as a competition: an SQLite file is offered the rebuild into a new
// file (standing for the repair) by `question`; anything else is declined (false), and so is a No.
bool RepairDamagedFile(HandOffWindows& windows, const std::string& path,
                       const char* question = kMsgRepairQuestion);

}  // namespace ryvale::maintenance
