#include "app/competition_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/temp_cleanup.h"
#include "core/error_handling.h"
#include "core/file_facts.h"
#include "core/file_open_mark.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/hot_journal.h"
#include "core/ini_file.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/schema_objects.h"
#include "maintenance/compaction.h"
#include "maintenance/file_hand_offs.h"
#include "maintenance/rebuild.h"
#include "office/office_service.h"

namespace ryvale::app {
namespace fs = std::filesystem;

namespace {

constexpr const char* kAbsentCode = "欠場";
constexpr int kAbsentDisplayOrder = 5;

// How long an open waits for a compaction by another user before the handler is told.
constexpr int kMarkWaitMs = Database::kDefaultBusyTimeoutMs;

// Where the meet lies in the work folder (the program's folder, as many keep their meets), the
// work files a killed job of the program left there go as the meet is opened: nothing of the
// program's own stays beside a meet. What a running copy holds stays, and so does every name but
// the program's (TEMP and four digits).
void RemoveOwnTempsBeside(const fs::path& meet) {
  std::error_code ec;
  const fs::path folder = meet.has_parent_path() ? meet.parent_path() : fs::path(".");
  if (WorkFolder.empty() || !fs::equivalent(folder, WorkFolder, ec)) return;
  DeleteTempFiles(folder);
}

std::string JoinLines(std::initializer_list<const char*> lines) {
  std::string out;
  bool first = true;
  for (const char* line : lines) {
    if (!first) out += '\r';
    out += line;
    first = false;
  }
  return out;
}

// The warning lines of old schema dates.
constexpr const char* kL = "このままでも処理できますが、以下の制約を受けます。";
constexpr const char* kR1 = "・フィールド競技の「記録済」チェック機能は使用できません";
constexpr const char* kR2 = "・リレー走者のフリガナを出力することができません";
constexpr const char* kR3 = "・種目設定で開始時刻、招集時刻を入力することができません";
constexpr const char* kR4 = "・写真判定機からのデータ取り込みができません";
constexpr const char* kR5 = "・グラウンドコンディションの入力はできません";
constexpr const char* kR6 = "・都道府県欄の入力桁数制限が全角3文字(半角6文字)です";
constexpr const char* kR7 = "・競技者名、所属の入力桁数制限が全角10文字(半角20文字)です";
constexpr const char* kR8 = "・ロードレースは非対応です";
constexpr const char* kR9 = "・陸連申請データ出力ができません";
constexpr const char* kR10 = "・その他、特別処理の一部が使用できません";
constexpr const char* kF = "すべての機能を使用するには「データベース再構築」を実行してください。";
constexpr const char* kEmpty = "";

}  // namespace

std::string StripQuotes(std::string_view argument) {
  if (!argument.empty() && argument.front() == '"') {
    if (argument.size() < 2) return "";
    return std::string(argument.substr(1, argument.size() - 2));
  }
  return std::string(argument);
}

std::string NotFoundMessage(std::string_view path) {
  return "データファイル'" + std::string(path) + "'が見つかりません。\n" +
         "指定したファイル名とパス名が正しいかどうかを確認してください。";
}

SchemaCheck CheckSchemaDate(std::string_view v) {
  if (v >= schema::kCurrentSchemaDate) return {SchemaVerdict::kCurrent, ""};
  if (v == "2009/01/01") {
    return {SchemaVerdict::kLimited,
            JoinLines({"このファイルは2009年度版のバージョンで作成されています。", kL, kEmpty, kR7,
                       kR8, kF})};
  }
  if (v == "2008/01/01") {
    return {SchemaVerdict::kLimited,
            JoinLines({"このファイルは2008年度版のバージョンで作成されています。", kL, kEmpty, kR6,
                       kR7, kR8, kF})};
  }
  if (v == "2007/01/02") {
    return {SchemaVerdict::kLimited,
            JoinLines({"このファイルは2007年度版のバージョンで作成されています。", kL, kEmpty, kR1,
                       kR2, kR5, kEmpty, kR6, kR7, kR8, kR9, kF})};
  }
  if (v == "2006/01/26") {
    return {SchemaVerdict::kLimited,
            JoinLines({"このファイルは2006年度版のバージョンで作成されています。", kL, kEmpty, kR1,
                       kR2, kR3, kR4, kR5, kR6, kR7, kR8, kR9, kR10, kEmpty, kF})};
  }
  return {SchemaVerdict::kRebuild,
          JoinLines({"このファイルは2005年度以前のバージョンで作成されています。",
                     "このデータを処理するには「データベース再構築」を実行しなければなりません。",
                     "「データベース再構築」を実行しますか？"})};
}

std::string KeptSecondNameMessage(const fs::path& opened, const fs::path& own) {
  const std::string name = opened.filename().string();
  const std::string own_name = own.filename().string();
  return "「" + name + "」は、データベース再構築が途中で終了したために残った「" + own_name +
         "」の別名です。\r「" + own_name + "」を開きます（「" + name +
         "」の名前は取り除かれます）。";
}

std::string ForeignObjectsMessage(const std::vector<std::string>& objects) {
  constexpr size_t kListed = 10;
  std::string text = kMsgForeignObjects;
  for (size_t i = 0; i < objects.size() && i < kListed; ++i) text += "\r・" + objects[i];
  if (objects.size() > kListed) {
    text += "\r・ほか " + std::to_string(objects.size() - kListed) + " 件";
  }
  return text + "\r" + kMsgForeignObjectsRebuild;
}

void FileOpen_AddKetsujo(Database& db) {
  TracedVoid("Frm0000.FileOpen_AddKetsujo", [&] {
    auto count = [&] {
      return db
          .QueryInt("SELECT COUNT(*) FROM [マスタ_失格棄権] WHERE [失格棄権コード] = ?",
                    kAbsentCode)
          .value_or(0);
    };
    // Counted first outside a transaction: a file that has the row is never written to.
    if (count() != 0) return;
    Transaction tx(db);
    if (count() == 0) {
      db.Execute("INSERT INTO [マスタ_失格棄権] ([失格棄権コード], [失棄表示順]) VALUES (?, ?)",
                 kAbsentCode, kAbsentDisplayOrder);
    }
    tx.Commit();
  });
}

void DBDisConnect() {
  try {
    CompetitionDb.Close();
    CompetitionDbMark.Release();
  } catch (...) {
  }
}

namespace {

// Whether the file at `path`, read as it stands without any journal beside it, is a competition
// the open would take. Reads only.
bool SoundAsItStands(const fs::path& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return !Refused(LookAt(ReadOnlyImage(bytes, path)));
  } catch (const std::exception&) {
    return false;
  }
}

// Successful opens so far: tells a hand-off to the rebuild that opened its result from one that
// did not.
int opens_done = 0;

// The checks and the open. Nothing of the competition that is open changes before the new file
// has passed every check: a refused file leaves it open exactly as it was.
bool OpenCheckedFile(MainWindowPort& window, const std::string& astrFileName,
                     const MruFolders& folders) {
  std::string path = StripQuotes(astrFileName);
  std::error_code ec;
  // A relative name would be stored relative in the recent files and break there.
  if (!path.empty()) {
    fs::path absolute = fs::absolute(path, ec);
    if (!ec) path = absolute.string();
  }
  if (path.empty() || !fs::is_regular_file(path, ec)) {
    MsgBox(NotFoundMessage(path), MsgButtons::kOk, MsgIcon::kInformation);
    return false;
  }
  // Under its second name the meet would keep a journal of its own, which a user of its own name
  // never sees, and the next open of its own name takes that name away.
  if (const std::optional<fs::path> own = maintenance::FileOfKeptSecondName(path)) {
    MsgBox(KeptSecondNameMessage(path, *own), MsgButtons::kOk, MsgIcon::kInformation);
    path = own->string();
  }

  // The checks before the shared connection: what they find is told here, not to the handler.
  switch (ProbeFileKind(path)) {
    case FileKind::kJetCompetition:
      if (!window.ConvertJetCompetitionFile(path)) {
        MsgBox(kMsgRebuildUnavailable, MsgButtons::kOk, MsgIcon::kExclamation);
      }
      return false;
    case FileKind::kOther:
      if (!window.RepairDamagedFile(path, maintenance::kMsgRepairQuestion)) {
        MsgBox(kMsgDamaged, MsgButtons::kOk, MsgIcon::kCritical);
      }
      return false;
    case FileKind::kSqlite:
      break;
  }

  // What a look at the file found: at the file as the rollback of a killed writer's journal
  // beside it will leave it (a copy in memory), else at the file itself. Nothing is written
  // before the operator has answered every question and the file is about to be opened.
  FileFacts facts;
  bool journal_read_only = false;
  std::string journal_refused;
  fs::path refused_record;
  // The record refused may be another file's; or its playing leaves no sound competition.
  bool maybe_not_its_own = false;
  bool rolled_refused = false;
  try {
    // Only a lock held by someone else or a file system failure gets this far; the handler
    // retries those. "Continue" leaves the schema date empty, which asks for the rebuild.
    Step([&] {
      try {
        const JudgedFile judged = JudgeJournalBeside(path);
        if (judged.verdict.kind == JournalVerdict::Kind::kRefused) {
          journal_refused = judged.verdict.why;
          refused_record = judged.verdict.record;
          maybe_not_its_own = judged.verdict.refusal == JournalVerdict::Refusal::kNotOwn ||
                              judged.verdict.refusal == JournalVerdict::Refusal::kNotAFile;
          return;
        }
        if (judged.copy) {
          facts = LookAt(*judged.copy);
          // Pages that leave a file damaged, or none of a competition, are another file's; a
          // trigger the rollback brings back was the file's own.
          rolled_refused = facts.damaged || facts.foreign;
          return;
        }
        // Read only: a file refused here must be left exactly as it was.
        Database test(path, Database::Mode::kInspect);
        facts = LookAt(test);
      } catch (const DbError& e) {
        // A journal that cannot be read, or a file beside it that cannot be: SQLite cannot roll
        // it back either.
        std::error_code ec;
        if ((e.sqlite_code() & 0xFF) == SQLITE_CANTOPEN &&
            fs::exists(fs::symlink_status(JournalPath(path), ec))) {
          journal_read_only = true;
          return;
        }
        if (!IsDamage(e)) throw;
        facts = {};
        facts.damaged = true;
      }
    });
  } catch (const LeaveProcedure&) {
    return false;
  }
  // The journal is not the file's own, or cannot be played: the repair reads the file without
  // writing it or the journal. Beside a file sound as it stands, a record that is not its own is
  // no damage: the operator moves it away, or has the file read as it stands into a new one.
  auto not_its_record = [&](const fs::path& record, const std::string& why) {
    MsgBox(NotItsRecordMessage(path, record, why), MsgButtons::kOk, MsgIcon::kExclamation);
    window.RepairDamagedFile(path, maintenance::kMsgNewFileQuestion);
  };
  auto refuse_journal = [&](const fs::path& record, const std::string& why, bool not_its_own) {
    if (not_its_own && SoundAsItStands(path)) {
      not_its_record(record, why);
      return;
    }
    MsgBox(HotJournalUnplayableMessage(record, why, kMsgRepairFollows), MsgButtons::kOk,
           MsgIcon::kExclamation);
    window.RepairDamagedFile(path, maintenance::kMsgRepairQuestion);
  };
  if (journal_read_only) {
    MsgBox(HotJournalReadOnlyMessage(path), MsgButtons::kOk, MsgIcon::kExclamation);
    return false;
  }
  if (!journal_refused.empty()) {
    refuse_journal(refused_record, journal_refused, maybe_not_its_own);
    return false;
  }
  if (rolled_refused && SoundAsItStands(path)) {
    not_its_record(JournalPath(path), WhyRefused(facts));
    return false;
  }
  if (facts.damaged) {
    if (!window.RepairDamagedFile(path, maintenance::kMsgRepairQuestion)) {
      MsgBox(kMsgDamaged, MsgButtons::kOk, MsgIcon::kCritical);
    }
    return false;
  }
  if (facts.foreign) {
    MsgBox(kMsgNotCompetition, MsgButtons::kOk, MsgIcon::kCritical);
    return false;
  }
  const bool old_system = facts.old_system;
  std::string schema = facts.schema_date;

  // The rebuild reads the file it works on from CompetitionDbPath. Unless it opened its result,
  // the path goes back to the competition still open: the handler reconnects to it, the
  // compaction compacts it.
  auto hand_to_rebuild = [&] {
    const fs::path open_path = CompetitionDbPath;
    const int opens_before = opens_done;
    CompetitionDbPath = path;
    if (!window.ShowRebuild("")) {
      MsgBox(kMsgRebuildUnavailable, MsgButtons::kOk, MsgIcon::kExclamation);
    }
    if (opens_done == opens_before) CompetitionDbPath = open_path;
  };
  if (!facts.foreign_objects.empty()) {
    if (MsgBox(ForeignObjectsMessage(facts.foreign_objects), MsgButtons::kYesNo,
               MsgIcon::kExclamation) == MsgAnswer::kYes) {
      hand_to_rebuild();
    }
    return false;
  }

  // The file that becomes the competition: the path, or what the conversion wrote.
  fs::path target = path;
  if (old_system) {
    if (MsgBox(maintenance::kMsgOldSystem, MsgButtons::kYesNo, MsgIcon::kExclamation) !=
        MsgAnswer::kYes) {
      return false;
    }
    std::optional<std::string> written = window.ShowOldSystemConversion(path);
    if (!written) {
      MsgBox(kMsgRebuildUnavailable, MsgButtons::kOk, MsgIcon::kExclamation);
      return false;
    }
    if (written->empty()) return false;
    target = *written;
    try {
      Step([&] {
        Database converted(target);
        schema = ReadSchemaDate(converted);
      });
    } catch (const LeaveProcedure&) {
      return false;
    }
  }

  SchemaCheck verdict = CheckSchemaDate(schema);
  if (verdict.verdict == SchemaVerdict::kLimited) {
    MsgBox(verdict.message, MsgButtons::kOk, MsgIcon::kExclamation);
  } else if (verdict.verdict == SchemaVerdict::kRebuild) {
    if (MsgBox(verdict.message, MsgButtons::kYesNo, MsgIcon::kExclamation) != MsgAnswer::kYes) {
      MsgBox(kMsgStopped, MsgButtons::kOk, MsgIcon::kCritical);
      return false;
    }
    hand_to_rebuild();
    return false;
  }

  // Only now is the journal of the file taken rolled back on the disk: judged once more, since it
  // may have changed while the operator read the messages.
  HotJournal rolled = HotJournal::kNone;
  std::string journal_why;
  try {
    Step([&] {
      rolled = RollBackHotJournal(
          target,
          [&](const Database& rolled_back) {
            journal_why = WhyRefused(LookAt(rolled_back));
            return journal_why.empty();
          },
          &journal_why);
    });
  } catch (const LeaveProcedure&) {
    return false;
  }
  if (rolled == HotJournal::kReadOnly) {
    MsgBox(HotJournalReadOnlyMessage(target), MsgButtons::kOk, MsgIcon::kExclamation);
    return false;
  }
  if (rolled == HotJournal::kUnplayable || rolled == HotJournal::kRefused) {
    refuse_journal(JournalPath(target), journal_why, false);
    return false;
  }

  bool result = false;
  try {
    Step([&] {
      // The new connection first: when it cannot be had, the open competition stays.
      FileOpenMark mark;
      mark.AcquireShared(target, kMarkWaitMs);
      // With the mark held no compaction of the file runs: what one stopped half-way left goes,
      // and what a stopped rebuild or write of it left.
      maintenance::RemoveCompactionLeftovers(target);
      RemoveStaleSideTemps(target);
      maintenance::RemoveKeptSecondNames(target);
      RemoveOwnTempsBeside(target);
      Database db(target);
      window.MenuSet00();
      CompetitionDb = std::move(db);
      CompetitionDbMark = std::move(mark);
      CompetitionDbPath = target;
      SchemaVersion = schema;
      ++opens_done;
      result = true;
    });
    // Nothing after this works without the connection.
    if (!result) return false;
    // Told now, not by the error box of every save.
    const bool read_only = CompetitionDb.ReadOnly() || Mod0070::MeetReadOnly(target);
    if (read_only) MsgBox(Mod0070::kMsgMeetReadOnly, MsgButtons::kOk, MsgIcon::kExclamation);
    if (!read_only) Step([&] { FileOpen_AddKetsujo(CompetitionDb); });
    Step([&] { window.SetCaption(CaptionFor(Mod0140::Get_Property(CompetitionDb, "競技会名"))); });
    Step([&] { window.Redraw_Tree(); });
    Step([&] {
      window.MenuSet01();
      window.ClearViewState();
    });
    Step([&] { DefaultFolder = Mod0000::PathFolder(path); });
    Step([&] { window.SetRecentFileItems(MRU_Read(SettingsFile, folders)); });
    Step([&] { MRU_Write(SettingsFile, CompetitionDbPath.string(), folders); });
  } catch (const LeaveProcedure&) {
  }
  return result;
}

}  // namespace

bool FileOpen(MainWindowPort& window, const std::string& astrFileName, const MruFolders& folders) {
  TraceScope trace("Frm0000.FileOpen");
  const bool opened = OpenCheckedFile(window, astrFileName, folders);
  // Prints and previews of this competition follow: LibreOffice starts now, in the background.
  if (opened) office::StartOfficeAhead();
  // A caller that closed the competition before (new, compaction, archive) and whose file was
  // refused leaves no competition: nothing of the old one stays on screen.
  if (!opened && !CompetitionDb.IsOpen()) window.ShowNoCompetition();
  return opened;
}

void mnuFileNew_Click(MainWindowPort& window, const fs::path& program_folder,
                      const MruFolders& folders) {
  TraceScope trace("Frm0000.mnuFileNew_Click");
  // Every statement of this command is passed over on failure, without the error box.
  try {
    FileDialogRequest request;
    request.title = "新規作成";
    request.filter = kCompetitionFileFilter;
    request.initial_folder = DefaultFolder.string();
    request.save = true;
    request.overwrite_prompt = true;
    std::optional<std::string> chosen = window.AskFileName(request);
    if (!chosen || chosen->empty()) return;
    fs::path target = fs::absolute(*chosen);

    DBDisConnect();
    window.ShowNoCompetition();
    const fs::path shell = program_folder / kTemplateFileName;
    std::error_code ec;
    if (!fs::is_regular_file(shell, ec)) {
      // The existing file stays when there is nothing to put in its place.
      Mod0000::CopyFileChecked(shell, target);
      return;
    }
    if (fs::equivalent(shell, target, ec)) {
      MsgBox(kMsgNotTemplateTarget, MsgButtons::kOk, MsgIcon::kCritical);
      return;
    }
    fs::remove(target, ec);  // the dialog has asked before overwriting
    if (Mod0000::CopyFileChecked(shell, target) > 0) return;
    // A template installed read-only must not make every new competition read-only.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                    ec);

    if (!FileOpen(window, target.string(), folders)) return;
    window.ShowCompetitionSettings();
  } catch (...) {
  }
}

void mnuFileOpen_Click(MainWindowPort& window, const MruFolders& folders) {
  TracedVoid("Frm0000.mnuFileOpen_Click", [&] {
    FileDialogRequest request;
    request.title = "開く";
    request.filter = kCompetitionFileFilter;
    request.initial_folder = DefaultFolder.string();
    request.must_exist = true;
    std::optional<std::string> chosen = window.AskFileName(request);
    if (chosen && !chosen->empty()) FileOpen(window, *chosen, folders);
  });
}

}  // namespace ryvale::app
