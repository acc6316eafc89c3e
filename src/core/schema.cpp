#include "core/schema.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/error.h"
#include "core/schema_sql.h"
#include "core/template_rows.h"

namespace ryvale::schema {

namespace fs = std::filesystem;

bool NeedsRebuild(std::string_view schema_date) {
  if (schema_date >= kCurrentSchemaDate) return false;
  for (const char* usable : {"2009/01/01", "2008/01/01", "2007/01/02", "2006/01/26"}) {
    if (schema_date == usable) return false;
  }
  return true;
}

bool Keeps(const Database& db, LaterPart part) {
  switch (part) {
    case LaterPart::kRecordedMark:
      return db.ColumnExists("マスタ_実施競技", "記録済状況");
    case LaterPart::kGroundConditions:
      return db.TableExists("マスタ_グラウンドコンディション");
    case LaterPart::kCheckLog:
      return db.TableExists("ログ_チェック日時");
    case LaterPart::kRoundTimes:
      return db.ColumnExists("マスタ_実施競技", "開始時刻0");
    case LaterPart::kFieldGroup:
      return db.ColumnExists("マスタ_フィールド", "集計部門");
    case LaterPart::kHeldAside:
      return db.TableExists("保留_組外選手");
    case LaterPart::kAloneHiddenPlace:
      return db.TableExists("保留_単独着順");
    case LaterPart::kPlaceGivenUp:
      return db.TableExists("保留_返上着順");
  }
  return false;
}

std::string KeptSource(const Database& db, std::string_view table) {
  std::string lacked;
  if (table == "マスタ_実施競技") {
    if (!Keeps(db, LaterPart::kRecordedMark)) lacked += ", NULL AS [記録済状況]";
    if (!Keeps(db, LaterPart::kRoundTimes)) {
      for (const char* stem : {"開始時刻", "招集時刻", "バック"}) {
        for (char r : {'0', '1', '2'}) lacked += std::string(", NULL AS [") + stem + r + "]";
      }
    }
  } else if (table == "マスタ_フィールド" && !Keeps(db, LaterPart::kFieldGroup)) {
    lacked += ", NULL AS [集計部門]";
  }
  const std::string name = "[" + std::string(table) + "]";
  return lacked.empty() ? name : "(SELECT *" + lacked + " FROM " + name + ")";
}

void DeleteEvent(Database& db, int64_t event_id) {
  static constexpr const char* kStatements[] = {
      "DELETE FROM [マスタ_実施競技] WHERE [ID] = ?",
      "DELETE FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?",
      "DELETE FROM [マスタ_エントリー] WHERE [種目ID] = ?",
      "DELETE FROM [マスタ_Rエントリー] WHERE [種目ID] = ?",
      "DELETE FROM [マスタ_トラック記録] WHERE [種目ID] = ?",
      "DELETE FROM [マスタ_トラック風] WHERE [種目ID] = ?",
      "DELETE FROM [マスタ_フィールド] WHERE [種目ID] = ?",
      "DELETE FROM [マスタ_写真判定状況] WHERE [種目ID] = ?",
  };
  Transaction tx(db);
  for (const char* sql : kStatements) db.Execute(sql, event_id);
  DeleteKeptAside(db, event_id);
  tx.Commit();
}

void DeleteKeptAside(Database& db, int64_t event_id, int round) {
  // -1 matches every round: the bound value stands in for the column itself.
  if (Keeps(db, LaterPart::kHeldAside)) {
    db.Execute("DELETE FROM [保留_組外選手] WHERE [種目ID] = ? AND ? IN (-1, [ラウンド])",
               event_id, round);
  }
  if (Keeps(db, LaterPart::kAloneHiddenPlace)) {
    db.Execute("DELETE FROM [保留_単独着順] WHERE [種目ID] = ? AND ? IN (-1, [ラウンド])",
               event_id, round);
  }
  if (Keeps(db, LaterPart::kPlaceGivenUp)) {
    db.Execute("DELETE FROM [保留_返上着順] WHERE [種目ID] = ? AND ? IN (-1, [ラウンド])", event_id,
               round);
  }
}

void CreateTables(Database& db) {
  Transaction tx(db);
  db.ExecScript(kCompetitionSql);
  tx.Commit();
}

void FillTemplateRows(Database& db) {
  Transaction tx(db);
  db.Execute("INSERT INTO [更新日] ([更新日]) VALUES (?)", kCurrentSchemaDate);

  Statement number = db.Prepare("INSERT INTO [番号テーブル] ([番号]) VALUES (?)");
  for (int n = 1; n <= kLastNumber; ++n) {
    number.BindAll(n).Run();
    number.Reset();
  }

  Statement status =
      db.Prepare("INSERT INTO [マスタ_失格棄権] ([失格棄権コード], [失棄表示順]) VALUES (?, ?)");
  for (const StatusCodeRow& row : kStatusCodes) {
    status.BindAll(row.code, row.display_order).Run();
    status.Reset();
  }

  Statement counter = db.Prepare("INSERT INTO [マスタ_タイムテーブル更新回数] ([ID]) VALUES (?)");
  for (int id : kViewCounterIds) {
    counter.BindAll(id).Run();
    counter.Reset();
  }

  Statement event = db.Prepare(
      "INSERT INTO [マスタ_種目] ([ID], [種目名称], [種目種類], [タイム表示], [風計測])"
      " VALUES (?, ?, ?, ?, ?)");
  int id = 0;
  for (const EventNameRow& row : kEventNames) {
    event.BindAll(++id, row.name, row.event_class, row.time_display, row.wind).Run();
    event.Reset();
  }

  Statement division = db.Prepare("INSERT INTO [マスタ_部門] ([ID], [部門名称]) VALUES (?, ?)");
  id = 0;
  for (const char* name : kDivisionNames) {
    division.BindAll(++id, name).Run();
    division.Reset();
  }
  tx.Commit();
}

namespace {

// The file is built under a private name beside the target and linked into place at the end, so
// the target either does not exist or is complete, and an existing file is never replaced.
fs::path UniqueSibling(const fs::path& path) {
  std::string tmpl = (path.parent_path() / (path.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) {
    throw Error(errnum::kPathNotFound,
                "Cannot create a file beside " + path.string() + ": " + std::strerror(errno));
  }
  // mkstemp makes the file private; the template is copied into shared folders.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return fs::path(tmpl);
}

void RemoveQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  fs::remove(fs::path(path.string() + "-journal"), ec);
}

}  // namespace

void CreateTemplateFile(const fs::path& path) {
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
    throw Error(errnum::kFileAlreadyExists, "File already exists: " + path.string());
  }
  fs::path temp = UniqueSibling(path);
  try {
    {
      Database db(temp, Database::Mode::kCreate);
      CreateTables(db);
      FillTemplateRows(db);
      db.Close();
    }
    if (link(temp.c_str(), path.c_str()) != 0) {
      int err = errno;
      if (err == EEXIST) {
        throw Error(errnum::kFileAlreadyExists, "File already exists: " + path.string());
      }
      // Some shared folders know no hard links; a rename is the next best, after one more look.
      if (fs::exists(path, ec)) {
        throw Error(errnum::kFileAlreadyExists, "File already exists: " + path.string());
      }
      fs::rename(temp, path);
    }
  } catch (...) {
    RemoveQuietly(temp);
    throw;
  }
  RemoveQuietly(temp);
}

}  // namespace ryvale::schema
