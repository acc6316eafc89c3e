#pragma once
// Creating and opening a competition: the checks a file passes before it becomes the open
// competition (CompetitionDb), the absence code every competition needs, and the File menu's new
// and open commands.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window_port.h"
#include "app/recent_files.h"
#include "core/competition_files.h"
#include "core/database.h"
#include "core/schema.h"

namespace ryvale::app {

// Messages of the open.
inline constexpr const char* kMsgStopped = "処理を中止しました";
inline constexpr const char* kMsgDamaged =
    "このファイルは破損しているか、競技会データベースではありません。\r"
    "このファイルを開くことができません";
// What to do about a journal the open cannot play: the repair it offers next.
inline constexpr const char* kMsgRepairFollows =
    "次の確認で「はい」を選ぶと、このファイルの読み取れる内容から新しいファイルを作り直します。";
inline constexpr const char* kMsgNotCompetition =
    "このファイルは競技会データベースではありません。\r"
    "このファイルを開くことができません";
inline constexpr const char* kMsgRebuildUnavailable =
    "このファイルを処理するには「データベース再構築」が必要ですが、まだ使用できません。";
inline constexpr const char* kMsgForeignObjects =
    "このファイルには、競技会データベースにない次の処理が含まれているため、開くことができません"
    "（開くとこの処理が実行されます）。";
inline constexpr const char* kMsgForeignObjectsRebuild =
    "「データベース再構築」を実行すると、これを含まない新しいファイルを作り直せます。\r"
    "「データベース再構築」を実行しますか？";
inline constexpr const char* kMsgNotTemplateTarget = "雛型ファイルに上書きすることはできません。";

// The path in a file argument: surrounding double quotes removed.
std::string StripQuotes(std::string_view argument);

// "データファイル'<path>'が見つかりません。" and its advice.
std::string NotFoundMessage(std::string_view path);

// What the schema date of a file means to the open.
enum class SchemaVerdict {
  kCurrent,  // opened without a message (the current date or a later one)
  kLimited,  // opened after a warning that lists what the file cannot do
  kRebuild,  // must be rebuilt first: the operator is asked
};
struct SchemaCheck {
  SchemaVerdict verdict = SchemaVerdict::kCurrent;
  std::string message;  // the warning or the rebuild question; lines joined by CR
};
SchemaCheck CheckSchemaDate(std::string_view schema_version);

// A kept second name of a competition file (maintenance::FileOfKeptSecondName) is opened as that
// file; the operator is told so.
std::string KeptSecondNameMessage(const std::filesystem::path& opened,
                                  const std::filesystem::path& own);

// The refusal of a file holding triggers or views of its own (schema::ForeignSchemaObjects),
// naming them, and the rebuild question.
std::string ForeignObjectsMessage(const std::vector<std::string>& objects);

// Frm0000.FileOpen: makes the file named by the argument the open competition. True when
// CompetitionDb was opened on it in this call. Every way of opening a competition ends here.
bool FileOpen(MainWindowPort& window, const std::string& astrFileName, const MruFolders& folders);

// Frm0000.FileOpen_AddKetsujo: adds the status code "欠場" (display order 5) when missing; two
// users opening at once add it once.
void FileOpen_AddKetsujo(Database& db);

// Frm0000.DBDisConnect: closes CompetitionDb and gives up the file; never fails.
void DBDisConnect();

// Frm0000.mnuFileNew_Click: a copy of the template beside the program, opened, then the
// competition settings. Stops when the copy or the open fails.
void mnuFileNew_Click(MainWindowPort& window, const std::filesystem::path& program_folder,
                      const MruFolders& folders);
// Frm0000.mnuFileOpen_Click.
void mnuFileOpen_Click(MainWindowPort& window, const MruFolders& folders);

}  // namespace ryvale::app
