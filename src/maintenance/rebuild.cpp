#include "maintenance/rebuild.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <set>

#include "core/competition_files.h"
#include "core/error_handling.h"
#include "core/file_open_mark.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/hot_journal.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/round_counts.h"
#include "core/round_marks.h"
#include "core/schema.h"
#include "core/schema_limits.h"
#include "maintenance/value_fit.h"
#include "ranking/status_places.h"

namespace ryvale::maintenance {
namespace fs = std::filesystem;

namespace {

constexpr const char* kProperties = "マスタ_プロパティ";

// Every identifier below comes from the program's own schema, never from a file: the source's
// columns are matched against the template's by name and written as the template spells them.
std::string Bracket(std::string_view name) { return "[" + std::string(name) + "]"; }

struct TemplateColumn {
  std::string name;
  ColumnAffinity affinity;
  int byte_limit;  // of a text column, in CP932 bytes (0: none)
};

// The columns of the current schema, table by table, from the schema the template is made of.
const std::map<std::string, std::vector<TemplateColumn>>& TemplateColumns() {
  static const std::map<std::string, std::vector<TemplateColumn>> columns = [] {
    std::map<std::string, std::vector<TemplateColumn>> out;
    Database db(":memory:", Database::Mode::kCreate);
    schema::CreateTables(db);
    for (const char* table : kRebuildTables) {
      Statement st = db.Prepare("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
      st.Bind(1, table);
      while (st.Step()) {
        out[table].push_back(
            {st.Text(0), AffinityOf(st.Text(1)), schema::TextByteLimit(table, st.Text(0))});
      }
    }
    return out;
  }();
  return columns;
}

// The work files are private and made afresh by every run: the journal in memory (a failed step
// still rolls back), no flush.
// The result is flushed when it is put in place.
Database OpenScratch(const fs::path& path, Database::Mode mode = Database::Mode::kReadWrite) {
  Database db(path, mode);
  db.ExecScript("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF");
  return db;
}

// The value as a template column of the given affinity and byte limit takes it: as it is when
// it fits, else converted; refused is nullopt. Values that fit as they are go across untouched.
std::optional<sqlite3_value*> AsIs(sqlite3_value* v, ColumnAffinity affinity, int limit) {
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL) return v;
  if (type == SQLITE_INTEGER && affinity != ColumnAffinity::kText) return v;
  if (type == SQLITE_TEXT && affinity == ColumnAffinity::kText) {
    const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                static_cast<size_t>(sqlite3_value_bytes(v)));
    if (text.empty()) return v;
    const std::optional<size_t> bytes = Cp932TextBytes(text);
    if (bytes && (limit <= 0 || *bytes <= static_cast<size_t>(limit))) return v;
  }
  return std::nullopt;
}

DbValue ValueOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return sqlite3_value_double(v);
    case SQLITE_TEXT:
      return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                         static_cast<size_t>(sqlite3_value_bytes(v)));
    default:
      return kNull;
  }
}

// fit_value(value, affinity, limit, row, column): the value as the column takes it, Null when
// refused, which is told to the function's listener with the row and column given. A value that
// fits as it is is given back without a copy.
using RefusalListener = std::function<void(const std::string& row, const std::string& column)>;

void FitValueFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto affinity = static_cast<ColumnAffinity>(sqlite3_value_int(argv[1]));
  const int limit = sqlite3_value_int(argv[2]);
  if (std::optional<sqlite3_value*> v = AsIs(argv[0], affinity, limit)) {
    sqlite3_result_value(ctx, *v);
    return;
  }
  const std::optional<DbValue> fit = FitValue(ValueOf(argv[0]), affinity, limit);
  if (!fit) {
    auto* listener = static_cast<RefusalListener*>(sqlite3_user_data(ctx));
    const auto text = [](sqlite3_value* v) {
      const unsigned char* t = sqlite3_value_text(v);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    if (listener && *listener) (*listener)(text(argv[3]), text(argv[4]));
  }
  if (!fit || std::holds_alternative<std::monostate>(*fit)) {
    sqlite3_result_null(ctx);
  } else if (const auto* i = std::get_if<int64_t>(&*fit)) {
    sqlite3_result_int64(ctx, *i);
  } else if (const auto* d = std::get_if<double>(&*fit)) {
    sqlite3_result_double(ctx, *d);
  } else {
    const std::string& text = std::get<std::string>(*fit);
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

void RegisterFitFunction(Database& db, RefusalListener* listener) {
  sqlite3_create_function_v2(db.handle(), "fit_value", 5, SQLITE_UTF8, listener, FitValueFunction,
                             nullptr, nullptr, nullptr);
}

// Inside the transaction of a procedure: kept when its step ends normally, rolled back when an
// error leaves it, so that a step the operator skips leaves nothing of itself.
class StepSavepoint {
 public:
  explicit StepSavepoint(Database& db) : tx_(db), exceptions_(std::uncaught_exceptions()) {}
  ~StepSavepoint() {
    if (std::uncaught_exceptions() != exceptions_) return;
    try {
      tx_.Commit();
    } catch (...) {
    }
  }
  StepSavepoint(const StepSavepoint&) = delete;
  StepSavepoint& operator=(const StepSavepoint&) = delete;

 private:
  Transaction tx_;
  int exceptions_;
};

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

// SQLite's own lock, held by a connection of anyone (a program without the open-file mark).
bool SqliteBusy(const fs::path& path) {
  if (ProbeFileKind(path) != FileKind::kSqlite) return false;
  try {
    Database probe(path);
    probe.SetBusyTimeout(1000);
    probe.ExecScript("BEGIN EXCLUSIVE");
    probe.ExecScript("ROLLBACK");
  } catch (const DbError& e) {
    if (!e.transient()) throw;
    return true;
  }
  return false;
}

// Whether another user has the file open: the open-file mark of every copy of the program, and
// SQLite's lock. This program's own mark on the open competition is set aside for the look.
bool InUseByOthers(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return false;
  const bool ours = CompetitionDbMark.Held() && SameFile(CompetitionDbPath, path);
  if (ours) CompetitionDbMark.Release();
  bool free = false;
  {
    FileOpenMark probe;
    free = probe.TryAcquireExclusive(path) && !SqliteBusy(path);
  }
  if (ours) CompetitionDbMark.AcquireShared(path, Database::kDefaultBusyTimeoutMs);
  return !free;
}

// The round label of the damage lines: division, event and round name joined, Null adding nothing.
std::string RoundLabel(const Statement& st, int round) {
  return st.Text("部門名") + st.Text("種目名") + st.Text("ラウンド呼称" + std::to_string(round));
}

}  // namespace

std::string ProposedRebuildName(const fs::path& source) {
  std::string name = Mod0000::PathFileName(source);
  if (ProbeFileKind(source) == FileKind::kJetCompetition && name.size() >= 4) {
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".mdb") name = name.substr(0, name.size() - 4) + ".qrl";
  }
  return "再構築-" + name;
}

Rebuild::Rebuild(RebuildWindow& window, RebuildSetup setup)
    : window_(window), setup_(std::move(setup)) {
  // Form_Load: the panel painted, txtMsg empty.
  window_.Progress().Refresh();
}

Rebuild::~Rebuild() { RemoveWorkFiles(); }

void Rebuild::Say(const std::string& line) { window_.AppendMessage(line); }

void Rebuild::RemoveWorkFiles() {
  std::error_code ec;
  work_.Close();
  for (const fs::path& p : {mstrShellFile, compacted_}) {
    if (!p.empty()) fs::remove(p, ec);
  }
  mstrShellFile.clear();
  compacted_.clear();
  // Every connection to it is closed by now.
  compacted_temp_.Release();
}

bool Rebuild::OpenSource() {
  try {
    // A killed writer's journal is judged as the open judges it, and its rollback read from a
    // copy in memory (OpenTableSource); nothing of the source or its journal is written. The
    // repair reads the rollback it can play, else the file as it stands, and says which.
    std::optional<Database> copy;
    if (ProbeFileKind(setup_.source) == FileKind::kSqlite && setup_.repair) {
      if (std::optional<RepairSource> repair = CopyForRepair(setup_.source)) {
        for (const std::string& note : repair->notes) Say(note);
        copy = std::move(repair->copy);
      }
    }
    source_ = copy ? OpenSqliteTableSource(std::move(*copy), setup_.source)
                   : OpenTableSource(setup_.source);
    bool any = false;
    for (const char* t : schema::kDataTables) any = any || source_->HasTable(t);
    if (!any) {
      // Where the list of tables is lost, that is what is wrong.
      if (source_->CatalogDamaged()) source_->TableNames();
      MsgBox(kMsgNoCompetitionData, MsgButtons::kOk, MsgIcon::kCritical, kRebuildTitle);
      return false;
    }
    source_schema.clear();
    if (source_->HasTable("更新日")) {
      try {
        source_->ReadRows("更新日", [&](const std::vector<TableValue>& row) {
          if (!row.empty()) {
            const DbValue v = ToDbValue(row[0]);
            if (const auto* s = std::get_if<std::string>(&v)) source_schema = *s;
          }
          return false;
        });
      } catch (const SourceDamaged&) {
        // An unreadable date reads as none: the file counts as old.
      }
    }
    return true;
  } catch (const Error& e) {
    MsgBox(std::string(kMsgSourceUnreadable) + "\r" + e.what(), MsgButtons::kOk, MsgIcon::kCritical,
           kRebuildTitle);
    return false;
  }
}

RebuildOutcome Rebuild::Timer1_Timer() {
  TraceScope trace("Frm4040.Timer1_Timer");
  // The file of the open competition: CompetitionDbPath names the source while an open hands a
  // file over.
  const fs::path reopen = CompetitionDb.IsOpen() ? CompetitionDb.path() : fs::path();
  bool closed = false;
  auto abort = [&] {
    RemoveWorkFiles();
    window_.Progress().SetMsg(kMsgRebuildStopped);
    window_.SetCloseEnabled(true);
    // The competition that was open before the job comes back.
    if (closed && !reopen.empty() && setup_.open_result) setup_.open_result(reopen.string());
    return RebuildOutcome::kAborted;
  };
  if (!OpenSource()) return abort();
  if (source_schema > schema::kCurrentSchemaDate &&
      MsgBox(kMsgNewerVersion, MsgButtons::kYesNo, MsgIcon::kExclamation, kRebuildTitle) !=
          MsgAnswer::kYes) {
    return abort();
  }

  std::string chosen = pstrFileName;
  if (chosen.empty()) {
    TargetDialog dialog{"変換先データベース", kCompetitionFileFilter,
                        Mod0000::PathFolder(setup_.source), ProposedRebuildName(setup_.source)};
    std::optional<std::string> answer = window_.AskTarget(dialog);
    if (!answer) return RebuildOutcome::kClosed;
    if (answer->empty()) {
      MsgBox(kMsgBadFileName, MsgButtons::kOk, MsgIcon::kCritical, kRebuildTitle);
      return RebuildOutcome::kClosed;
    }
    chosen = *answer;
  }
  std::error_code ec;
  const fs::path target = fs::absolute(chosen, ec);
  const bool in_place = SameFile(target, setup_.source);
  // A Jet file is never written, and a damaged file is kept as it is.
  if (in_place && (setup_.repair || ProbeFileKind(setup_.source) != FileKind::kSqlite)) {
    MsgBox(kMsgTargetIsSource, MsgButtons::kOk, MsgIcon::kCritical, kRebuildTitle);
    return RebuildOutcome::kClosed;
  }
  if (SameFile(target, setup_.program_folder / kTemplateFileName)) {
    MsgBox(kMsgTargetIsTemplate, MsgButtons::kOk, MsgIcon::kCritical, kRebuildTitle);
    return RebuildOutcome::kClosed;
  }
  bool busy = false;
  try {
    Step([&] { busy = InUseByOthers(target); });
  } catch (const LeaveProcedure&) {
    return abort();
  }
  if (busy) {
    MsgBox(kMsgTargetInUse, MsgButtons::kOk, MsgIcon::kExclamation, kRebuildTitle);
    return abort();
  }

  window_.SetCloseEnabled(false);
  window_.Progress().SetMsg(kMsgRebuilding);
  window_.Progress().SetFileName(target.string());
  window_.PaintNow();
  kept_ = in_place ? OldFileName(target.parent_path(), target.filename().string()) : fs::path();

  if (!DatabaseChange()) return abort();

  // The result compacted beside the target and checked before anything is replaced.
  try {
    bool done = Step([&] {
      std::error_code ec;
      if (!compacted_.empty()) fs::remove(compacted_, ec);  // of a step retried
      compacted_.clear();
      compacted_temp_.Release();
      // What a rebuild or a write of this target stopped half-way left beside it goes first.
      RemoveStaleSideTemps(target);
      // Owner only while it is filled: the file it copies may be closed to others.
      if (const int e = compacted_temp_.Create(target, true)) {
        errno = e;
        ThrowErrno(target.string());
      }
      compacted_ = compacted_temp_.path();
      {
        Database shell(mstrShellFile);
        shell.Execute("VACUUM INTO ?", compacted_.string());
      }
      Database check(compacted_, Database::Mode::kReadOnly);
      const std::string result = check.QueryText("PRAGMA integrity_check").value_or("");
      if (result != "ok") {
        throw Error(errnum::kDbGeneral, "再構築したデータベースに不整合があります: " + result);
      }
    });
    if (!done) return abort();
  } catch (const LeaveProcedure&) {
    return abort();
  }

  if (setup_.close_competition) setup_.close_competition();
  closed = true;
  if (!Place(target)) return abort();
  RemoveWorkFiles();

  window_.Progress().SetMsg(kMsgRebuildDone);
  window_.SetCloseEnabled(true);
  if (setup_.open_result) setup_.open_result(target.string());
  return RebuildOutcome::kDone;
}

bool Rebuild::Place(const fs::path& target) {
  ReplaceSteps own_steps;
  ReplaceSteps& steps = setup_.steps ? *setup_.steps : own_steps;
  const fs::path folder = target.parent_path();
  try {
    bool placed = false;
    bool refused = false;
    const bool done = Step([&] {
      std::error_code ec;
      FileOpenMark mark;  // held to the end: nobody opens the target meanwhile
      const bool exists = fs::exists(target, ec);
      if (exists && (!mark.TryAcquireExclusive(target) || SqliteBusy(target))) {
        refused = true;
        return;
      }
      const auto mode = exists ? fs::status(target, ec).permissions()
                               : (fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
      fs::permissions(compacted_, mode, fs::perm_options::replace, ec);
      if (steps.Sync(compacted_) != 0) ThrowErrno(compacted_.string());
      if (!exists) {
        if (steps.Rename(compacted_, target) != 0) ThrowErrno(compacted_.string());
        compacted_.clear();
        placed = true;
        steps.Sync(folder);
        return;
      }
      // In place the old file gets its second name first, so that it is never only under a
      // name the clean-up of work files would take; where hard links are missing, a copy.
      bool linked = false;
      if (!kept_.empty()) {
        if (steps.Link(target, kept_) == 0) {
          linked = true;
        } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
          fs::copy_file(target, kept_, fs::copy_options::none, ec);
          if (ec || steps.Sync(kept_) != 0) {
            fs::remove(kept_, ec);
            ThrowErrno(kept_.string());
          }
        } else {
          ThrowErrno(target.string() + " -> " + kept_.string());
        }
      }
      if (steps.Exchange(compacted_, target) == 0) {
        placed = true;
        // The old file, now under the work name, goes: kept in place keeps it under kept_.
        steps.Unlink(compacted_);
      } else {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
          const int e = errno;
          if (linked) steps.Unlink(kept_);
          errno = e;
          ThrowErrno(compacted_.string() + " <-> " + target.string());
        }
        if (steps.Rename(compacted_, target) != 0) {
          const int e = errno;
          if (linked) steps.Unlink(kept_);
          errno = e;
          ThrowErrno(compacted_.string() + " -> " + target.string());
        }
        placed = true;
      }
      compacted_.clear();
      steps.Sync(folder);
    });
    if (refused) {
      MsgBox(kMsgTargetInUse, MsgButtons::kOk, MsgIcon::kExclamation, kRebuildTitle);
      return false;
    }
    return done && placed;
  } catch (const LeaveProcedure&) {
    return false;
  }
}

bool Rebuild::DatabaseChange() {
  TraceScope trace("Frm4040.DatabaseChange");
  for (size_t i = 0; i < kRebuildTables.size(); ++i) mstrTableName[i] = kRebuildTables[i];
  try {
    if (!Step([&] {
          // The work database is scratch SQLite in memory, on one connection for every step.
          work_ = Database(":memory:", Database::Mode::kCreate);
          round_marks::Never(work_);
          work_.ExecScript("PRAGMA temp_store = MEMORY");
        })) {
      return false;
    }
  } catch (const LeaveProcedure&) {
    return false;
  }
  const bool ran = DatabaseChange1() && DatabaseChange2() && DatabaseChange4() &&
                   DatabaseChange6() && DatabaseChange7() && DatabaseChange8() && DeleteLogFile() &&
                   DatabaseChange9();
  if (!ran) {
    window_.Progress().SetProgressValue(0);
    return false;
  }
  window_.Progress().SetMsg(kMsgCheckingDamage);
  window_.Progress().SetProgressValue(0);
  window_.PaintNow();
  const bool checked = DatabaseCheck();
  window_.EnableMessages();
  window_.Progress().SetProgressValue(100);
  return checked;
}

std::vector<std::string> Rebuild::WorkColumns(Database& work, const std::string& table) {
  std::vector<std::string> out;
  Statement st = work.Prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
  st.Bind(1, table);
  while (st.Step()) out.push_back(st.Text(0));
  return out;
}

// The tables with the source's columns that the current schema knows; no keys, no types, so
// every value arrives as the source holds it.
bool Rebuild::DatabaseChange1() {
  return Traced("Frm4040.DatabaseChange1", false, [&] {
    Database& work = work_;
    Transaction tx(work);
    bool unreadable = false;
    for (size_t i = 0; i < mstrTableName.size() && !unreadable; ++i) {
      const std::string& t = mstrTableName[i];
      Step([&] {
        std::optional<std::vector<SourceColumn>> columns;
        try {
          columns = source_->Columns(t);
        } catch (const SourceDamaged& e) {
          if (!setup_.repair) {
            // Refused as a damaged page of rows is: past the error box the meet would go on
            // without the table.
            MsgBox(std::string(kMsgSourceUnreadable) + "\r" + e.what(), MsgButtons::kOk,
                   MsgIcon::kCritical, kRebuildTitle);
            unreadable = true;
            return;
          }
          Say("読み込めなかったデータがあります [" + t + "]");
          return;
        }
        if (!columns) {
          // A table whose entry in the damaged list of tables is lost.
          if (setup_.repair && source_->CatalogDamaged()) {
            Say("読み込めなかったデータがあります [" + t + "]");
          }
          return;
        }
        std::string ddl;
        std::set<std::string> taken;
        for (const SourceColumn& c : *columns) {
          for (const TemplateColumn& k : TemplateColumns().at(t)) {
            if (SameName(c.name, k.name) && taken.insert(k.name).second) {
              ddl += (ddl.empty() ? "" : ", ") + Bracket(k.name);
            }
          }
        }
        if (ddl.empty()) return;
        work.ExecScript("CREATE TABLE " + Bracket(t) + " (" + ddl + ")");
      });
    }
    if (unreadable) return false;
    tx.Commit();
    return true;
  });
}

bool Rebuild::DatabaseChange2() {
  return Traced("Frm4040.DatabaseChange2", false, [&] {
    Database& work = work_;
    work.ExecScript("CREATE TABLE [競技者マスタインデックス変換] ([元ID] INTEGER, [新ID] INTEGER)");
    return true;
  });
}

// Keys and relationships are not carried: the references are renumbered explicitly by
// DatabaseChange7, so the work tables need none.
bool Rebuild::DatabaseChange4() {
  return Traced("Frm4040.DatabaseChange4", false, [&] { return true; });
}

// An SQLite source's image, in memory as the schema "src" of the work database, so
// that its tables are copied by one statement each. A repair reads row by row, stepping over
// what is damaged.
bool Rebuild::AttachSqliteSource() {
  Database* db = source_->SqliteDatabase();
  if (!db || setup_.repair) return false;
  sqlite3_int64 size = 0;
  unsigned char* image = sqlite3_serialize(db->handle(), "main", &size, 0);
  if (!image) return false;
  // A WAL file's image is read as a rollback one: the memory holds its pages as they stand.
  if (size > 19 && image[18] == 2 && image[19] == 2) image[18] = image[19] = 1;
  try {
    work_.ExecScript("ATTACH ':memory:' AS src");
  } catch (const DbError&) {
    sqlite3_free(image);
    return false;
  }
  // A copy of the file, nothing written to it; not marked read-only, since the work database's
  // transactions take a write lock on every schema. On failure SQLite frees the image.
  if (sqlite3_deserialize(work_.handle(), "src", image, size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE) != SQLITE_OK) {
    work_.ExecScript("DETACH src");
    return false;
  }
  // An image SQLite will not read (a file cut short) is read row by row, which tells what it
  // cannot read; attached, it would fail every statement of the work database.
  try {
    work_.QueryInt("SELECT COUNT(*) FROM src.sqlite_master");
  } catch (const DbError&) {
    work_.ExecScript("DETACH src");
    return false;
  }
  return true;
}

bool Rebuild::DatabaseChange6() {
  return Traced("Frm4040.DatabaseChange6", false, [&] {
    Database& work = work_;
    bool unreadable = false;
    const bool attached = AttachSqliteSource();
    struct Detach {
      Database& db;
      bool attached;
      ~Detach() {
        try {
          if (attached) db.ExecScript("DETACH src");
        } catch (...) {
        }
      }
    } detach{work, attached};
    for (size_t i = 0; i < mstrTableName.size() && !unreadable; ++i) {
      const std::string& t = mstrTableName[i];
      Step([&] {
        if (!work.TableExists(t)) return;
        const std::vector<std::string> names = WorkColumns(work, t);
        const std::vector<SourceColumn> columns = *source_->Columns(t);
        // Source column of each work column.
        std::vector<size_t> from;
        for (const std::string& n : names) {
          for (size_t k = 0; k < columns.size(); ++k) {
            if (SameName(columns[k].name, n)) {
              from.push_back(k);
              break;
            }
          }
        }
        const bool id_first = !columns.empty() && SameName(columns[0].name, "ID");
        if (attached) {
          // The same rows and values as the row-by-row read gives: stored order, binary values
          // as Null, rows without an ID left out. SQLite finds the source's columns by the
          // template's names as SameName does (ASCII letters without case).
          std::string select;
          for (const std::string& n : names) {
            select += (select.empty() ? "" : ", ") + std::string("IIF(typeof(") + Bracket(n) +
                      ") = 'blob', NULL, " + Bracket(n) + ")";
          }
          const std::string where = id_first ? " WHERE typeof([ID]) NOT IN ('null', 'blob')" : "";
          Transaction tx(work);
          try {
            work.ExecScript("INSERT INTO main." + Bracket(t) + " SELECT " + select + " FROM src." +
                            Bracket(t) + where + " ORDER BY rowid");
            tx.Commit();
            return;
          } catch (const DbError&) {
            // Read row by row below, which tells what it cannot read.
            tx.Rollback();
          }
        }
        std::string sql = "INSERT INTO " + Bracket(t) + " VALUES (";
        for (size_t k = 0; k < names.size(); ++k) sql += k ? ", ?" : "?";
        Transaction tx(work);
        Statement insert = work.Prepare(sql + ")");
        try {
          source_->ReadRows(t, [&](const std::vector<TableValue>& row) {
            if (id_first && std::holds_alternative<std::monostate>(row[0])) return true;
            for (size_t k = 0; k < from.size(); ++k) {
              const TableValue& v = row[from[k]];
              const int at = static_cast<int>(k) + 1;
              // Bound straight from the row: only a date needs a text made for it.
              if (const auto* text = std::get_if<std::string>(&v)) {
                insert.Bind(at, std::string_view(*text));
              } else if (const auto* i = std::get_if<int64_t>(&v)) {
                insert.BindInt64(at, *i);
              } else {
                insert.Bind(at, ToDbValue(v));
              }
            }
            insert.Run();
            insert.Reset();
            return true;
          });
        } catch (const SourceDamaged& e) {
          if (setup_.repair) {
            Say("読み込めなかったデータがあります [" + t + "]");
          } else {
            tx.Rollback();
            MsgBox(std::string(kMsgSourceUnreadable) + "\r" + e.what(), MsgButtons::kOk,
                   MsgIcon::kCritical, kRebuildTitle);
            unreadable = true;
            return;
          }
        }
        tx.Commit();
      });
      window_.Progress().SetProgressValue(static_cast<int>((i + 1) * 33 / mstrTableName.size()));
    }
    return !unreadable;
  });
}

// IDs from 1 in ascending old ID, then every reference renumbered with its parent; rows whose
// parent is gone are left out and listed.
bool Rebuild::DatabaseChange7() {
  return Traced("Frm4040.DatabaseChange7", false, [&] {
    Database& work = work_;
    Transaction tx(work);
    // Old and new IDs of the parent tables.
    const std::map<std::string, std::string> parents = {{"マスタ_競技者M名称", "ids_master"},
                                                        {"マスタ_実施競技", "ids_event"},
                                                        {"マスタ_トラック記録", "ids_track"},
                                                        {"マスタ_大会記録ヘッダ", "ids_record"}};
    for (const auto& [table, ids] : parents) {
      work.ExecScript("CREATE TEMP TABLE " + ids + " (old PRIMARY KEY, new INTEGER) WITHOUT ROWID");
    }
    for (size_t i = 0; i < mstrTableName.size(); ++i) {
      const std::string& t = mstrTableName[i];
      Step([&] {
        StepSavepoint step(work);
        if (t == kProperties || !work.TableExists(t) || !work.ColumnExists(t, "ID")) return;
        auto parent = parents.find(t);
        // IDs that already count 1, 2, ... in stored order keep their numbers: nothing is
        // sorted or written, only the parents' old and new IDs are noted.
        const bool numbered = !work.QueryInt(
            "SELECT 1 FROM (SELECT [ID] AS old, row_number() OVER (ORDER BY rowid) AS new FROM " +
            Bracket(t) + ") WHERE old IS NOT new LIMIT 1");
        if (numbered) {
          const std::string pairs = "SELECT [ID], row_number() OVER (ORDER BY rowid) FROM " +
                                    Bracket(t) + " ORDER BY rowid";
          if (parent != parents.end()) {
            work.ExecScript("INSERT OR IGNORE INTO " + parent->second + " " + pairs);
          }
          if (t == "マスタ_競技者M名称") {
            work.ExecScript("INSERT INTO [競技者マスタインデックス変換] ([元ID], [新ID]) " + pairs);
          }
          return;
        }
        work.ExecScript(
            "DROP TABLE IF EXISTS temp.renumber;"
            "CREATE TEMP TABLE renumber (r INTEGER PRIMARY KEY, old, new INTEGER);"
            "INSERT INTO renumber SELECT rowid, [ID], row_number() OVER (ORDER BY [ID], rowid)"
            " FROM " +
            Bracket(t));
        // Only the rows whose number changes are written.
        work.ExecScript("UPDATE " + Bracket(t) + " SET [ID] = n.new FROM renumber n WHERE n.r = " +
                        Bracket(t) + ".rowid AND n.old IS NOT n.new");
        if (parent != parents.end()) {
          work.ExecScript("INSERT OR IGNORE INTO " + parent->second +
                          " SELECT old, new FROM renumber WHERE old IS NOT NULL ORDER BY new");
        }
        if (t == "マスタ_競技者M名称") {
          work.ExecScript(
              "INSERT INTO [競技者マスタインデックス変換] ([元ID], [新ID])"
              " SELECT old, new FROM renumber ORDER BY new");
        }
      });
      window_.Progress().SetProgressValue(
          static_cast<int>((i + 1) * 33 / mstrTableName.size() + 33));
    }
    struct Reference {
      const char* table;
      const char* column;
      const char* ids;
    };
    static constexpr Reference kReferences[] = {
        {"マスタ_競技者詳細", "マスタID", "ids_master"},
        {"マスタ_エントリー", "種目ID", "ids_event"},
        {"マスタ_Rエントリー", "種目ID", "ids_event"},
        {"マスタ_トラック記録", "種目ID", "ids_event"},
        {"マスタ_トラック風", "種目ID", "ids_event"},
        {"マスタ_フィールド", "種目ID", "ids_event"},
        {"マスタ_写真判定状況", "種目ID", "ids_event"},
        {"マスタ_大会記録本体", "マスタID", "ids_record"},
        {"ログ_チェック日時", "種目ID", "ids_event"},
        // What is kept aside names its athlete by bib, name or team, which stay as they are.
        {"保留_組外選手", "種目ID", "ids_event"},
        {"保留_単独着順", "種目ID", "ids_event"},
        {"保留_単独着順", "記録ID", "ids_track"},
        {"保留_返上着順", "種目ID", "ids_event"},
        {"保留_返上着順", "記録ID", "ids_track"},
    };
    for (const Reference& ref : kReferences) {
      Step([&] {
        StepSavepoint step(work);
        if (!work.TableExists(ref.table) || !work.ColumnExists(ref.table, ref.column)) return;
        const std::string t = Bracket(ref.table), c = Bracket(ref.column);
        const std::string orphan =
            c + " IS NULL OR " + c + " NOT IN (SELECT old FROM " + std::string(ref.ids) + ")";
        Statement lost = work.Prepare("SELECT " + c + ", COUNT(*) FROM " + t + " WHERE " + orphan +
                                      " GROUP BY " + c + " ORDER BY " + c);
        bool any = false;
        while (lost.Step()) {
          any = true;
          Say("参照先のないデータを除きました " + t + " " + c + "=" +
              (lost.IsNull(0) ? std::string("(なし)") : Printable(lost.Text(0))) + " " +
              lost.Text(1) + "件");
        }
        if (any) {
          work.ExecScript("DELETE FROM " + t + " WHERE " + orphan);
          // A parent's rows left out take their IDs with them: whatever refers to them goes too.
          const auto parent = parents.find(ref.table);
          if (parent != parents.end()) {
            work.ExecScript("DELETE FROM " + parent->second + " WHERE NOT EXISTS (SELECT 1 FROM " +
                            t + " x WHERE x.[ID] = " + parent->second + ".new)");
          }
        }
        // Only the rows whose reference changes are written (a number as text or real becomes
        // the integer it stands for).
        work.ExecScript("UPDATE " + t + " SET " + c + " = i.new FROM " + ref.ids +
                        " i WHERE i.old = " + t + "." + c + " AND (" + t + "." + c +
                        " IS NOT i.new OR typeof(" + t + "." + c + ") <> 'integer')");
      });
    }
    tx.Commit();
    return true;
  });
}

bool Rebuild::DatabaseChange8() {
  return Traced("Frm4040.DatabaseChange8", false, [&] {
    Database& work = work_;
    if (work.TableExists("マスタ_実施競技") &&
        work.ColumnExists("マスタ_実施競技", "使用マスタID")) {
      // An unknown master, or none, is 0.
      work.Execute(
          "UPDATE [マスタ_実施競技] SET [使用マスタID] = IFNULL((SELECT [新ID] FROM "
          "[競技者マスタインデックス変換] WHERE [元ID] = [マスタ_実施競技].[使用マスタID]), 0)");
    }
    return true;
  });
}

bool Rebuild::DeleteLogFile() {
  return Traced("Frm4040.DeleteLogFile", false, [&] {
    Database& work = work_;
    if (!work.TableExists("ログ_チェック日時") ||
        !work.ColumnExists("ログ_チェック日時", "チェック日時")) {
      return true;
    }
    auto day = [&](const char* name) -> std::string {
      if (!work.TableExists(kProperties) || !work.ColumnExists(kProperties, "値") ||
          !work.ColumnExists(kProperties, "プロパティ名")) {
        return "";
      }
      const std::optional<std::string> v = work.QueryText(
          "SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ? ORDER BY rowid", name);
      return v.value_or("");
    };
    Mod5000::CheckDateDelete(work, day("期日1"), day("期日2"), source_schema);
    return true;
  });
}

bool Rebuild::DatabaseChange9() {
  return Traced("Frm4040.DatabaseChange9", false, [&] {
    mstrShellFile = Mod0000::NewTempFileName("MDB");
    if (Mod0000::CopyFileChecked(setup_.program_folder / kTemplateFileName, mstrShellFile) > 0) {
      return false;
    }
    Database& work = work_;
    std::string table;  // the table being merged, for the list of refused values
    bool by_id = true;  // its rows are told by ID, else by their place
    RefusalListener refused = [&](const std::string& row, const std::string& column) {
      Say("移せなかった値 " + Bracket(table) + " " + (by_id ? "ID=" + row : row + "行目") + " " +
          Bracket(column));
    };
    RegisterFitFunction(work, &refused);
    work.Execute("ATTACH ? AS shell", mstrShellFile.string());
    work.ExecScript("PRAGMA shell.journal_mode = MEMORY; PRAGMA shell.synchronous = OFF");
    struct Detach {
      Database& db;
      ~Detach() {
        try {
          db.ExecScript("DETACH shell");
        } catch (...) {
        }
      }
    } detach{work};
    Transaction tx(work);
    places_given_up_kept_ = work.TableExists("保留_返上着順");
    for (size_t i = 0; i < mstrTableName.size(); ++i) {
      const std::string& t = mstrTableName[i];
      Step([&] {
        StepSavepoint step(work);
        // A template made before a table added since gives a file without it (schema::Keeps).
        if (std::find(schema::kTablesAddedSince.begin(), schema::kTablesAddedSince.end(), t) !=
                schema::kTablesAddedSince.end() &&
            !work.QueryInt("SELECT 1 FROM shell.sqlite_master WHERE type = 'table' AND name = ?",
                           t)) {
          return;
        }
        work.ExecScript("DELETE FROM shell." + Bracket(t));
        if (!work.TableExists(t)) return;
        const std::vector<std::string> have = WorkColumns(work, t);
        std::vector<const TemplateColumn*> into;
        for (const TemplateColumn& k : TemplateColumns().at(t)) {
          if (std::find(have.begin(), have.end(), k.name) != have.end()) into.push_back(&k);
        }
        if (into.empty()) return;
        const bool has_id = std::find(have.begin(), have.end(), "ID") != have.end();
        // Each value as the template's column takes it, Null where it is refused (and listed
        // with the row: its ID, or its place in the table).
        const std::string row = has_id ? "[ID]" : "row_number() OVER (ORDER BY rowid)";
        by_id = has_id;
        // An integer column whose values are all whole numbers (or Null) goes across as it is.
        // Only the integer columns are counted: the others are fitted anyway.
        std::string census;
        std::vector<int> counted(into.size(), -1);
        int n_counted = 0;
        for (size_t k = 0; k < into.size(); ++k) {
          if (into[k]->affinity != ColumnAffinity::kInteger) continue;
          census += (n_counted ? ", " : "") + std::string("IFNULL(SUM(typeof(") +
                    Bracket(into[k]->name) + ") NOT IN ('integer', 'null')), 0)";
          counted[k] = n_counted++;
        }
        std::optional<Statement> odd;
        if (n_counted > 0) {
          odd.emplace(work.Prepare("SELECT " + census + " FROM " + Bracket(t)));
          odd->Step();
        }
        std::string columns, fitted;
        for (size_t k = 0; k < into.size(); ++k) {
          columns += (k ? ", " : "") + Bracket(into[k]->name);
          fitted += k ? ", " : "";
          if (counted[k] >= 0 && odd->Int64(counted[k]) == 0) {
            fitted += Bracket(into[k]->name);
            continue;
          }
          fitted += "fit_value(" + Bracket(into[k]->name) + ", " +
                    std::to_string(static_cast<int>(into[k]->affinity)) + ", " +
                    std::to_string(into[k]->byte_limit) + ", " + row + ", '" + into[k]->name + "')";
        }
        // The kept file of an earlier rebuild lies beside that file, not beside this one.
        const std::string where =
            t == kProperties && std::find(have.begin(), have.end(), "プロパティ名") != have.end()
                ? " WHERE [プロパティ名] IS NOT ?"
                : "";
        const std::string order = has_id ? " ORDER BY [ID], rowid" : " ORDER BY rowid";
        table = t;
        Statement copy = work.Prepare("INSERT INTO shell." + Bracket(t) + " (" + columns +
                                      ") SELECT " + fitted + " FROM " + Bracket(t) + where + order);
        if (!where.empty()) copy.Bind(1, kKeptFileProperty);
        copy.Run();
      });
      window_.Progress().SetProgressValue(
          static_cast<int>((i + 1) * 33 / mstrTableName.size() + 67));
    }
    work.ExecScript(
        "INSERT OR IGNORE INTO shell.[マスタ_実施競技_更新回数] ([ID]) SELECT [ID] FROM "
        "shell.[マスタ_実施競技]");
    for (int r = 0; r <= 2; ++r) {
      const std::string n = std::to_string(r);
      work.ExecScript("UPDATE shell.[マスタ_実施競技] SET [組数" + n + "] = 0 WHERE [組数" + n +
                      "] IS NULL");
      work.ExecScript("UPDATE shell.[マスタ_実施競技] SET [レーン数" + n + "] = 0 WHERE [レーン数" +
                      n + "] IS NULL");
      // Counts no event can hold are cut to what the event dialog allows, and named: the damage
      // check would fill every slot of them.
      const std::pair<std::string, int64_t> counts[] = {
          {"組数" + n, ryvale::rounds::kMaxHeats}, {"レーン数" + n, ryvale::rounds::MostLanes(r)}};
      for (const auto& [column, most] : counts) {
        const std::string c = Bracket(column);
        const std::string beyond = " WHERE " + c + " < 0 OR " + c + " > ?";
        Statement cut = work.Prepare("SELECT [ID], " + c + " FROM shell.[マスタ_実施競技]" +
                                     beyond + " ORDER BY [ID]");
        cut.BindAll(most);
        while (cut.Step()) {
          Say("値を直しました [マスタ_実施競技] ID=" + cut.Text(0) + " " + c + " " + cut.Text(1) +
              " は入りません（" + (cut.Int64(1) < 0 ? "0" : std::to_string(most)) +
              " にしました）");
        }
        work.Execute(
            "UPDATE shell.[マスタ_実施競技] SET " + c + " = MIN(MAX(" + c + ", 0), ?)" + beyond,
            most, most);
      }
    }
    if (!kept_.empty()) {
      work.Execute("INSERT INTO shell.[マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)",
                   kKeptFileProperty, kept_.filename().string());
    }
    tx.Commit();
    return true;
  });
}

// Every slot row the rounds require, inserted with its key columns and listed, set-based per
// round over [番号テーブル].
bool Rebuild::DatabaseCheck() {
  return Traced("Frm4040.DatabaseCheck", false, [&] {
    Database shell = OpenScratch(mstrShellFile);
    // The same few statements serve every event and round: prepared once.
    std::map<std::string, Statement> prepared;
    auto prepare = [&](const std::string& sql) -> Statement& {
      auto it = prepared.find(sql);
      if (it == prepared.end()) {
        it = prepared.emplace(sql, shell.Prepare(sql)).first;
      } else {
        it->second.Reset();
      }
      return it->second;
    };
    const int64_t count = shell.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]").value_or(0);
    std::vector<int64_t> events;
    {
      Statement st = shell.Prepare("SELECT [ID] FROM [マスタ_実施競技] ORDER BY rowid");
      while (st.Step()) events.push_back(st.Int64(0));
    }
    int64_t done = 0;
    Transaction all(shell);
    for (int64_t e : events) {
      Step([&] {
        Statement& ev = prepare(
            "SELECT [部門名], [種目名], [種目種類], [風計測], [ラウンド呼称0], [組数0], "
            "[レーン数0],"
            " [ラウンド呼称1], [組数1], [レーン数1], [ラウンド呼称2], [組数2], [レーン数2]"
            " FROM [マスタ_実施競技] WHERE [ID] = ?");
        ev.Bind(1, e);
        if (!ev.Step()) return;
        if (ev.IsNull("種目種類")) return;
        const int64_t kind = ev.Int64("種目種類");
        const bool wind = !ev.IsNull("風計測") && ev.Int64("風計測") != 0;
        Transaction tx(shell);
        for (int r = 0; r <= 2; ++r) {
          const std::string label = RoundLabel(ev, r);
          const int64_t heats = ev.Int64("組数" + std::to_string(r));
          const int64_t lanes = ev.Int64("レーン数" + std::to_string(r));
          auto slots = [&](const std::string& table, const char* position, const char* line_head,
                           const char* after) {
            const std::string find =
                " FROM [番号テーブル] h, [番号テーブル] l WHERE h.[番号] <= ?2 AND l.[番号] <= ?3"
                " AND NOT EXISTS (SELECT 1 FROM " +
                table +
                " x WHERE x.[種目ID] = ?1 AND x.[ラウンド] = ?4 AND x.[組] = h.[番号] AND x." +
                position + " = l.[番号])";
            Statement& missing =
                prepare("SELECT h.[番号], l.[番号]" + find + " ORDER BY h.[番号], l.[番号]");
            missing.BindAll(e, heats, lanes, r);
            bool any = false;
            while (missing.Step()) {
              any = true;
              Say(std::string(line_head) + label + missing.Text(0) + "組" + missing.Text(1) +
                  after);
            }
            if (!any) return;
            Statement& insert = prepare("INSERT INTO " + table + " ([種目ID], [ラウンド], [組], " +
                                        position + ") SELECT ?1, ?4, h.[番号], l.[番号]" + find +
                                        " ORDER BY h.[番号], l.[番号]");
            insert.BindAll(e, heats, lanes, r);
            insert.Run();
          };
          if (kind == 0 || kind == 1) {
            slots(kind == 0 ? "[マスタ_エントリー]" : "[マスタ_Rエントリー]", "[レーン]",
                  "エントリーデータ破損 ", "レーン");
            slots("[マスタ_トラック記録]", "[画面表示順]", "トラック記録データ破損 ", "");
          }
          if (kind == 0 && wind) {
            const std::string find =
                " FROM [番号テーブル] h WHERE h.[番号] <= ?2 AND NOT EXISTS (SELECT 1 FROM "
                "[マスタ_トラック風] x WHERE x.[種目ID] = ?1 AND x.[ラウンド] = ?3 AND x.[組] = "
                "h.[番号])";
            Statement& missing = prepare("SELECT h.[番号]" + find + " ORDER BY h.[番号]");
            missing.BindAll(e, heats, r);
            bool any = false;
            while (missing.Step()) {
              any = true;
              Say("風速データ破損 " + label + missing.Text(0) + "組");
            }
            if (any) {
              Statement& insert = prepare(
                  "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組]) SELECT ?1, ?3, "
                  "h.[番号]" +
                  find + " ORDER BY h.[番号]");
              insert.BindAll(e, heats, r);
              insert.Run();
            }
          }
          if (kind == 2 && r == 2) {
            // The trial orders up to the last one held, as many as a field event can have.
            const int64_t orders = std::min<int64_t>(
                shell
                    .QueryInt("SELECT MAX([試技順]) FROM [マスタ_フィールド] WHERE [種目ID] = ?", e)
                    .value_or(0),
                ryvale::rounds::kMaxFinalLanes);
            const std::string find =
                " FROM [番号テーブル] o WHERE o.[番号] <= ?2 AND NOT EXISTS (SELECT 1 FROM "
                "[マスタ_フィールド] x WHERE x.[種目ID] = ?1 AND x.[試技順] = o.[番号])";
            Statement& missing = prepare("SELECT o.[番号]" + find + " ORDER BY o.[番号]");
            missing.BindAll(e, orders);
            bool any = false;
            while (missing.Step()) {
              any = true;
              Say("フィールドデータ破損 " + label + "試技順" + missing.Text(0));
            }
            if (any) {
              Statement& insert = prepare(
                  "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順]) SELECT ?1, o.[番号]" +
                  find + " ORDER BY o.[番号]");
              insert.BindAll(e, orders);
              insert.Run();
            }
          }
        }
        tx.Commit();
      });
      ++done;
      window_.Progress().SetProgressValue(static_cast<int>(done * 100 / count));
    }
    // A file made before it kept which rows of nobody a status left opens with them worked
    // out from its rows, as it took them.
    if (!places_given_up_kept_) Step([&] { ranking::WorkOutPlacesGivenUp(shell); });
    all.Commit();
    return true;
  });
}

}  // namespace ryvale::maintenance
