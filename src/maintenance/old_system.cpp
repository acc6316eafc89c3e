#include "maintenance/old_system.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

#include "core/competition_files.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/file_open_mark.h"
#include "core/file_utils.h"
#include "core/prompter.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/schema_limits.h"
#include "core/text_utils.h"
#include "maintenance/compaction.h"
#include "maintenance/value_fit.h"

namespace ryvale::maintenance {
namespace fs = std::filesystem;

namespace {

// The old tables and the columns the conversion reads; nothing else of the old file is taken,
// and a file without one of them is not converted. Teams and prefectures come in one of two
// layouts: as codes with tables of their own, or as names.
enum class Need { kAlways, kCodes, kNames };
struct OldColumn {
  const char* name;
  Need need = Need::kAlways;
};
struct OldTable {
  const char* name;
  Need need;
  std::vector<OldColumn> columns;
};
const std::vector<OldTable>& OldTables() {
  static const std::vector<OldTable> tables = {
      {"A_Mst_CptInfo",
       Need::kAlways,
       {{"CPTNAME"},
        {"CPTCODE"},
        {"GROUNDNAME"},
        {"GROUNDCODE"},
        {"RKNAME"},
        {"AUSPICES"},
        {"BGNDATE"},
        {"ENDDATE"},
        {"RANKALLDISP"}}},
      {"A_Mst_Class", Need::kAlways, {{"CLASS"}, {"CLASSNAME"}}},
      {"A_Mst_Competitor",
       Need::kAlways,
       {{"CLASS"},
        {"NUMBER"},
        {"BRANCHNO"},
        {"NAMEKANJI"},
        {"NAMEKANA"},
        {"GRADE"},
        {"TEAM", Need::kCodes},
        {"COUNTRY", Need::kCodes},
        {"TEAMNAME", Need::kNames},
        {"COUNTRYNAME", Need::kNames}}},
      {"A_Mst_Team", Need::kCodes, {{"TEAM"}, {"TEAMNAME"}}},
      {"A_Mst_Country", Need::kCodes, {{"COUNTRY"}, {"COUNTRYNAME"}}},
      {"A_Mst_Round",
       Need::kAlways,
       {{"CLASS"},
        {"EVENT"},
        {"ROUND"},
        {"ROUNDNAME"},
        {"NPERSON"},
        {"NGROUP"},
        {"QRANK"},
        {"QPLUS"},
        {"BGNDATE"},
        {"FIELDFLG"},
        {"RELAYFLG"},
        {"WINDFLG"},
        {"RECFORMAT1"}}},
      {"A_Mst_Event", Need::kAlways, {{"EVENT"}, {"EVENTNAME"}}},
      {"A_Rec_Record",
       Need::kAlways,
       {{"CLASS"},
        {"EVENT"},
        {"ROUND"},
        {"GROUP"},
        {"LANE"},
        {"NUMBER"},
        {"BRANCHNO"},
        {"NUMBER1"},
        {"NUMBER2"},
        {"NUMBER3"},
        {"NUMBER4"},
        {"BRANCHNO1"},
        {"BRANCHNO2"},
        {"BRANCHNO3"},
        {"BRANCHNO4"},
        {"RANK"},
        {"RECORD"},
        {"JUDGE"},
        {"WIND"},
        {"TEAM", Need::kCodes},
        {"RELAYTEAM", Need::kCodes},
        {"TEAMNAME", Need::kNames}}},
  };
  return tables;
}

std::string Bracket(std::string_view name) { return "[" + std::string(name) + "]"; }

bool IsNull(const DbValue& v) { return std::holds_alternative<std::monostate>(v); }

// A code as the new file keeps it: as text.
std::string CodeText(const DbValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", *d);
    return text;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return "";
}

// The number at the start of a value's text (leading blanks skipped), rounded to a whole
// number; nullopt for Null, no number or one past a billion.
std::optional<int64_t> LeadingWhole(const DbValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  std::string text = CodeText(v);
  size_t p = text.find_first_not_of(' ');
  if (p == std::string::npos) return std::nullopt;
  size_t end = p;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  while (end < text.size() &&
         (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
    ++end;
  const std::string number = text.substr(p, end - p);
  char* stop = nullptr;
  const double d = std::strtod(number.c_str(), &stop);
  if (stop == number.c_str() || !std::isfinite(d) || std::fabs(d) > 1e9) return std::nullopt;
  const std::optional<DbValue> r = FitValue(DbValue(d), ColumnAffinity::kInteger);
  if (!r || !std::holds_alternative<int64_t>(*r)) return std::nullopt;
  return std::get<int64_t>(*r);
}

// The same, 0 where there is none.
int64_t LeadingNumber(const DbValue& v) { return LeadingWhole(v).value_or(0); }

// A flag of the old file: non-zero is true, Null false.
bool Flag(const DbValue& v) {
  if (IsNull(v)) return false;
  if (const auto* i = std::get_if<int64_t>(&v)) return *i != 0;
  if (const auto* d = std::get_if<double>(&v)) return *d != 0;
  const std::string t = Mod0000::TrimSpaces(std::get<std::string>(v));
  return !(t.empty() || t == "0" || SameName(t, "false") || SameName(t, "no"));
}

// Year, month and day at the start of a date value ("2009-05-02 00:00:00", "2009/5/2").
std::optional<std::array<int, 3>> DateParts(const DbValue& v) {
  const std::string t = CodeText(v);
  int y = 0, m = 0, d = 0;
  char s1 = 0, s2 = 0;
  if (std::sscanf(t.c_str(), "%4d%c%2d%c%2d", &y, &s1, &m, &s2, &d) != 5) return std::nullopt;
  if ((s1 != '/' && s1 != '-') || s2 != s1 || m < 1 || m > 12 || d < 1 || d > 31) {
    return std::nullopt;
  }
  return std::array<int, 3>{y, m, d};
}

// A date property: a date of the old file as "YYYY/MM/DD"; text as it was stored.
DbValue DateProperty(const DbValue& v) {
  const std::string t = CodeText(v);
  // Only what the reader made of a date value has this exact form.
  if (t.size() == 19 && t[4] == '-' && t[13] == ':') {
    if (auto p = DateParts(v)) {
      char text[16];
      std::snprintf(text, sizeof text, "%04d/%02d/%02d", (*p)[0], (*p)[1], (*p)[2]);
      return std::string(text);
    }
  }
  return v;
}

// One old competitor, its team and prefecture resolved.
struct OldCompetitor {
  DbValue name, kana, grade, team, country;
};

struct EventInfo {
  int64_t id = 0;
  int kind = 0;
};

int RoundIndex(const std::string& code) {
  if (code == "1") return 0;
  if (code == "3") return 1;
  if (code == "4") return 2;
  return -1;
}

}  // namespace

std::string ProposedConversionName(const fs::path& old_file) {
  std::string name = Mod0000::PathFileName(old_file);
  if (name.size() >= 4) {
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".mdb") name = name.substr(0, name.size() - 4) + ".qrl";
  }
  return "変換-" + name;
}

OldSystemConversion::OldSystemConversion(ConversionWindow& window, fs::path program_folder)
    : window_(window), program_folder_(std::move(program_folder)) {
  window_.Progress().Refresh();  // Form_Load
}

OldSystemConversion::~OldSystemConversion() {
  target_.Close();
  std::error_code ec;
  if (!temp_.empty()) fs::remove(temp_, ec);
  temp_file_.Release();
}

void OldSystemConversion::Timer1_Timer() {
  TraceScope trace("Frm9100.Timer1_Timer");
  mstrWriteFile.clear();
  TargetDialog dialog{"変換先データベース", kCompetitionFileFilter,
                      Mod0000::PathFolder(mstrReadFile), ProposedConversionName(mstrReadFile)};
  std::optional<std::string> chosen = window_.AskTarget(dialog);
  if (!chosen || chosen->empty()) return;
  std::error_code ec;
  const fs::path target = fs::absolute(*chosen, ec);
  if (fs::equivalent(target, mstrReadFile, ec) ||
      target.lexically_normal() == fs::absolute(mstrReadFile, ec).lexically_normal()) {
    MsgBox(kMsgTargetIsSource, MsgButtons::kOk, MsgIcon::kCritical, kConversionTitle);
    return;
  }
  if (fs::equivalent(target, program_folder_ / kTemplateFileName, ec)) {
    MsgBox(kMsgTargetIsTemplate, MsgButtons::kOk, MsgIcon::kCritical, kConversionTitle);
    return;
  }
  mstrWriteFile = target.string();
  window_.Progress().SetMsg(kMsgConverting);
  window_.Progress().SetFileName(mstrWriteFile);
  window_.PaintNow();
  if (Data_Exchange()) {
    window_.Progress().SetMsg(kMsgConversionDone);
    if (!left_out_.empty()) {
      std::string text = kMsgConversionLeftOut;
      const size_t shown = std::min<size_t>(left_out_.size(), 30);
      for (size_t i = 0; i < shown; ++i) text += "\r" + left_out_[i];
      if (left_out_.size() > shown) {
        text += "\rほか " + std::to_string(left_out_.size() - shown) + " 件";
      }
      MsgBox(text, MsgButtons::kOk, MsgIcon::kExclamation, kConversionTitle);
    }
  } else {
    mstrWriteFile.clear();
    window_.Progress().SetMsg(kMsgConversionFailed);
  }
}

bool OldSystemConversion::LoadOldTables() {
  std::unique_ptr<TableSource> source;
  try {
    std::error_code ec;
    if (fs::file_size(mstrReadFile, ec) == 0 && !ec) throw SourceDamaged("空のファイルです");
    source = OpenTableSource(mstrReadFile);
    // The position of each column in the old file's table, where it has one.
    std::map<std::string, std::optional<std::vector<SourceColumn>>> columns_of;
    for (const OldTable& t : OldTables()) columns_of[t.name] = source->Columns(t.name);
    auto position = [&](const char* table, const char* column) -> std::optional<size_t> {
      const auto& columns = columns_of.at(table);
      if (!columns) return std::nullopt;
      for (size_t j = columns->size(); j-- > 0;) {
        if (SameName((*columns)[j].name, column)) return j;
      }
      return std::nullopt;
    };
    const bool codes =
        position("A_Mst_Competitor", "TEAM") && position("A_Mst_Competitor", "COUNTRY");
    const bool names =
        position("A_Mst_Competitor", "TEAMNAME") && position("A_Mst_Competitor", "COUNTRYNAME");
    code_layout_ = codes && (!names || (columns_of.at("A_Mst_Team").has_value() &&
                                        columns_of.at("A_Mst_Country").has_value()));
    const Need layout = code_layout_ ? Need::kCodes : Need::kNames;
    auto needed = [&](Need need) { return need == Need::kAlways || need == layout; };

    // Everything the conversion reads is there, or nothing is converted.
    std::string missing;
    for (const OldTable& t : OldTables()) {
      if (!needed(t.need)) continue;
      if (!columns_of.at(t.name)) {
        missing += std::string("\rテーブル ") + t.name + " がありません";
        continue;
      }
      for (const OldColumn& c : t.columns) {
        if (!needed(c.need)) continue;
        const std::optional<size_t> at = position(t.name, c.name);
        if (!at) {
          missing += std::string("\rテーブル ") + t.name + " に列 [" + c.name + "] がありません";
        } else if ((*columns_of.at(t.name))[*at].kind == ColumnKind::kOther) {
          missing +=
              std::string("\rテーブル ") + t.name + " の列 [" + c.name + "] が読めない型です";
        }
      }
    }
    if (!missing.empty())
      throw SourceDamaged("旧システムのデータとして足りないものがあります" + missing);

    OldSystemDb = Database(":memory:", Database::Mode::kCreate);
    Transaction tx(OldSystemDb);
    for (const OldTable& t : OldTables()) {
      std::string ddl, params;
      std::vector<size_t> read;  // the old file's columns read
      std::vector<int> slot_of;  // each column's place among them, -1: none
      for (const OldColumn& c : t.columns) {
        ddl += (ddl.empty() ? "" : ", ") + Bracket(c.name);
        params += params.empty() ? "?" : ", ?";
        const std::optional<size_t> at = needed(c.need) ? position(t.name, c.name) : std::nullopt;
        slot_of.push_back(at ? static_cast<int>(read.size()) : -1);
        if (at) read.push_back(*at);
      }
      OldSystemDb.ExecScript("CREATE TABLE " + Bracket(t.name) + " (" + ddl + ")");
      if (!columns_of.at(t.name) || !needed(t.need)) continue;
      Statement insert =
          OldSystemDb.Prepare("INSERT INTO " + Bracket(t.name) + " VALUES (" + params + ")");
      source->ReadColumns(t.name, read, [&](const std::vector<TableValue>& row) {
        for (size_t k = 0; k < slot_of.size(); ++k) {
          insert.Bind(static_cast<int>(k) + 1,
                      slot_of[k] < 0 ? DbValue(kNull) : ToDbValue(row[slot_of[k]]));
        }
        insert.Run();
        insert.Reset();
        return true;
      });
    }
    tx.Commit();
    return true;
  } catch (const Error& e) {
    MsgBox(std::string("ファイルを読み込めないため変換できません。\r") + e.what(), MsgButtons::kOk,
           MsgIcon::kCritical, kConversionTitle);
    return false;
  }
}

bool OldSystemConversion::Data_Exchange() {
  TraceScope trace("Frm9100.Data_Exchange");
  left_out_.clear();
  const fs::path target = mstrWriteFile;
  auto fail = [&] {
    target_.Close();
    std::error_code ec;
    if (!temp_.empty()) fs::remove(temp_, ec);
    temp_.clear();
    temp_file_.Release();
    return false;
  };
  try {
    // The copy of the template is filled under a temporary name of the target beside it, once
    // what a stopped conversion into it left is gone.
    if (!Step([&] {
          RemoveStaleSideTemps(target);
          if (const int e = temp_file_.Create(target, true)) {
            errno = e;
            ThrowErrno(target.string());
          }
          temp_ = temp_file_.path();
        })) {
      return fail();
    }
    if (Mod0000::CopyFileChecked(program_folder_ / kTemplateFileName, temp_) > 0) {
      return fail();
    }
    if (!LoadOldTables()) return fail();
    if (!Step([&] {
          target_ = Database(temp_);
          target_.ExecScript("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF");
        })) {
      return fail();
    }
    window_.Progress().SetMax(100);
    window_.Progress().SetProgressValue(0);
    struct StepOf {
      bool (OldSystemConversion::*run)();
      int progress;
    };
    static constexpr StepOf kSteps[] = {
        {&OldSystemConversion::Exchange0, 10}, {&OldSystemConversion::Exchange1, 25},
        {&OldSystemConversion::Exchange2, 40}, {&OldSystemConversion::Exchange3, 55},
        {&OldSystemConversion::Exchange4, 70}, {&OldSystemConversion::Exchange5, 85},
        {&OldSystemConversion::Exchange6, 100}};
    // The steps' one transaction is one guarded step: a write that ended it (a full disk) is told
    // once, and 再試行 runs every step again from the template copy as it was.
    const size_t left_before = left_out_.size();
    bool exchanged = false;
    if (!Step([&] {
          left_out_.resize(left_before);
          Transaction tx(target_);
          for (const StepOf& s : kSteps) {
            if (!(this->*s.run)()) return;
            window_.Progress().SetProgressValue(s.progress);
          }
          tx.Commit();
          exchanged = true;
        }) ||
        !exchanged) {
      return fail();
    }
    bool placed = false;
    bool busy = false;
    const bool done = Step([&] {
      target_.ExecScript("PRAGMA optimize");
      target_.Close();
      {
        Database check(temp_, Database::Mode::kReadOnly);
        const std::string result = check.QueryText("PRAGMA integrity_check").value_or("");
        if (result != "ok") {
          throw Error(errnum::kDbGeneral, "変換したデータベースに不整合があります: " + result);
        }
      }
      std::error_code ec;
      FileOpenMark mark;
      if (fs::exists(target, ec) && !mark.TryAcquireExclusive(target)) {
        busy = true;
        return;
      }
      fs::permissions(temp_,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::others_read,
                      fs::perm_options::replace, ec);
      ReplaceSteps steps;
      if (steps.Sync(temp_) != 0 || steps.Rename(temp_, target) != 0) {
        throw Error(errnum::kPermissionDenied, "変換先に書き込めません: " + target.string());
      }
      temp_.clear();
      temp_file_.Release();
      steps.Sync(target.parent_path());
      placed = true;
    });
    if (busy) {
      MsgBox(kMsgTargetInUse, MsgButtons::kOk, MsgIcon::kExclamation, kConversionTitle);
      return fail();
    }
    if (!done || !placed) return fail();
    return true;
  } catch (const LeaveProcedure&) {
    return fail();
  }
}

// The codes in the lines come from the old file: shown printable.
void OldSystemConversion::Leave(const std::string& line) { left_out_.push_back(Printable(line)); }

std::optional<DbValue> OldSystemConversion::Text(const std::string& table,
                                                 const std::string& column, const DbValue& value,
                                                 const std::string& where) {
  std::optional<DbValue> fit =
      FitValue(value, ColumnAffinity::kText, schema::TextByteLimit(table, column));
  if (!fit) Leave("値 " + Bracket(table) + Bracket(column) + " " + where + ": 入りません");
  return fit;
}

// Properties from the first row of A_Mst_CptInfo.
bool OldSystemConversion::Exchange0() {
  return Traced("Frm9100.Exchange0", false, [&] {
    static constexpr std::pair<const char*, const char*> kProperties[] = {
        {"競技会名", "CPTNAME"},        {"大会コード", "CPTCODE"}, {"競技場名", "GROUNDNAME"},
        {"競技場コード", "GROUNDCODE"}, {"陸協名", "RKNAME"},      {"主催団体", "AUSPICES"},
        {"期日1", "BGNDATE"},           {"期日2", "ENDDATE"},      {"入賞順位", "RANKALLDISP"}};
    Statement first = OldSystemDb.Prepare("SELECT * FROM [A_Mst_CptInfo] ORDER BY rowid LIMIT 1");
    if (!first.Step()) return true;
    for (const auto& [property, column] : kProperties) {
      DbValue v = first.Value(column);
      if (std::string_view(column) == "BGNDATE" || std::string_view(column) == "ENDDATE") {
        v = DateProperty(v);
      }
      const std::optional<DbValue> text = Text("マスタ_プロパティ", "値", v, property);
      target_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)",
                      property, text.value_or(kNull));
    }
    return true;
  });
}

// One competitor master per class, named by its code until Exchange6.
bool OldSystemConversion::Exchange1() {
  return Traced("Frm9100.Exchange1", false, [&] {
    int64_t order =
        target_.QueryInt("SELECT MAX([表示順]) + 1 FROM [マスタ_競技者M名称]").value_or(0);
    Statement classes = OldSystemDb.Prepare(
        "SELECT [CLASS] FROM [A_Mst_Class] ORDER BY [CLASS] COLLATE JET, rowid");
    while (classes.Step()) {
      const std::string code = CodeText(classes.Value(0));
      const std::optional<DbValue> name =
          Text("マスタ_競技者M名称", "マスタ名称", code, "CLASS=" + code);
      target_.Execute("INSERT INTO [マスタ_競技者M名称] ([マスタ名称], [表示順]) VALUES (?, ?)",
                      name.value_or(kNull), order++);
    }
    return true;
  });
}

namespace {

// Master IDs by class code: the masters made by Exchange1 still bear the codes as names.
std::map<std::string, int64_t> MastersByClass(Database& target) {
  std::map<std::string, int64_t> out;
  Statement st =
      target.Prepare("SELECT [マスタ名称], [ID] FROM [マスタ_競技者M名称] ORDER BY [ID]");
  while (st.Step()) out.emplace(st.Text(0), st.Int64(1));
  return out;
}

// The competitors of the old file with their team and prefecture names, in class and bib order.
// The codes are looked up by key: a missing code gives Null names.
std::string CompetitorQuery(bool code_layout) {
  if (code_layout) {
    return "SELECT c.[CLASS], c.[NUMBER], c.[BRANCHNO], c.[NAMEKANJI], c.[NAMEKANA], c.[GRADE],"
           " (SELECT t.[TEAMNAME] FROM [A_Mst_Team] t WHERE t.[TEAM] = c.[TEAM] ORDER BY t.rowid"
           " LIMIT 1),"
           " (SELECT p.[COUNTRYNAME] FROM [A_Mst_Country] p WHERE p.[COUNTRY] = c.[COUNTRY]"
           " ORDER BY p.rowid LIMIT 1)"
           " FROM [A_Mst_Competitor] c ORDER BY c.[CLASS] COLLATE JET, c.[NUMBER], c.rowid";
  }
  return "SELECT c.[CLASS], c.[NUMBER], c.[BRANCHNO], c.[NAMEKANJI], c.[NAMEKANA], c.[GRADE],"
         " c.[TEAMNAME], c.[COUNTRYNAME]"
         " FROM [A_Mst_Competitor] c ORDER BY c.[CLASS] COLLATE JET, c.[NUMBER], c.rowid";
}

}  // namespace

bool OldSystemConversion::Exchange2() {
  return Traced("Frm9100.Exchange2", false, [&] {
    const std::map<std::string, int64_t> masters = MastersByClass(target_);
    Statement old = OldSystemDb.Prepare(CompetitorQuery(code_layout_));
    Statement insert = target_.Prepare(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ],"
        " [学年], [所属], [都道府県], [無効]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const std::string t = "マスタ_競技者詳細";
    while (old.Step()) {
      const std::string cls = CodeText(old.Value(0));
      const std::string where = "CLASS=" + cls + " NUMBER=" + CodeText(old.Value(1)) +
                                " BRANCHNO=" + CodeText(old.Value(2));
      auto master = masters.find(cls);
      if (master == masters.end()) {
        Leave("競技者 " + where + ": クラスがありません");
        continue;
      }
      std::optional<DbValue> number = FitValue(old.Value(1), ColumnAffinity::kInteger);
      if (!number) Leave("値 [" + t + "][ナンバー] " + where + ": 入りません");
      const DbValue branch = old.Value(2);
      insert.BindAll(master->second, number.value_or(kNull),
                     Text(t, "競技者名", old.Value(3), where).value_or(kNull),
                     Text(t, "競技者名カナ", old.Value(4), where).value_or(kNull),
                     Text(t, "学年", old.Value(5), where).value_or(kNull),
                     Text(t, "所属", old.Value(6), where).value_or(kNull),
                     Text(t, "都道府県", old.Value(7), where).value_or(kNull),
                     !IsNull(branch) && LeadingNumber(branch) != 0);
      insert.Run();
      insert.Reset();
    }
    return true;
  });
}

// Events and their rounds: old rounds 1, 3 and 4 are rounds 0, 1 and 2.
bool OldSystemConversion::Exchange3() {
  return Traced("Frm9100.Exchange3", false, [&] {
    const std::map<std::string, int64_t> masters = MastersByClass(target_);
    int64_t order = target_.QueryInt("SELECT MAX([表示順]) + 1 FROM [マスタ_実施競技]").value_or(0);
    Statement rounds = OldSystemDb.Prepare(
        "SELECT [CLASS], [EVENT], [ROUND], [ROUNDNAME], [NPERSON], [NGROUP], [QRANK], [QPLUS],"
        " [BGNDATE], [FIELDFLG], [RELAYFLG], [WINDFLG], [RECFORMAT1] FROM [A_Mst_Round]"
        " ORDER BY [CLASS] COLLATE JET, [EVENT] COLLATE JET, [ROUND], rowid");
    const std::string t = "マスタ_実施競技";
    std::string cls, event;
    bool first = true;
    int64_t id = 0;
    while (rounds.Step()) {
      const std::string c = CodeText(rounds.Value(0)), e = CodeText(rounds.Value(1));
      const std::string where = "CLASS=" + c + " EVENT=" + e;
      const std::string format = CodeText(rounds.Value(12));
      if (first || c != cls || e != event) {
        first = false;
        cls = c;
        event = e;
        const int kind = Flag(rounds.Value(9)) ? 2 : Flag(rounds.Value(10)) ? 1 : 0;
        auto master = masters.find(c);
        // Rounds without an old row hold no heats and no lanes.
        target_.Execute(
            "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [種目種類], [風計測],"
            " [タイム表示], [使用マスタID], [組数0], [組数1], [組数2], [レーン数0], [レーン数1],"
            " [レーン数2]) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0)",
            Text(t, "部門名", c, where).value_or(kNull),
            Text(t, "種目名", e, where).value_or(kNull), order++, kind, Flag(rounds.Value(11)),
            format.find('\'') != std::string::npos ? 1 : 0,
            master == masters.end() ? int64_t{0} : master->second);
        id = target_.LastInsertId();
      }
      const int r = RoundIndex(CodeText(rounds.Value(2)));
      if (r < 0) continue;
      const std::string n = std::to_string(r);
      std::optional<std::string> day;
      if (auto p = DateParts(rounds.Value(8))) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d/%02d", (*p)[1], (*p)[2]);
        day = text;
      }
      // A hand-timed round is one whose format does not end in two digits of hundredths; one
      // without a format (Null or no characters) is timed electronically.
      const bool electronic = format.size() >= 2 && format.substr(format.size() - 2) == "00";
      const int unit = format.empty() || electronic ? 0 : 1;
      // Heats and lanes as the event dialog takes them: a count beyond is named and cut to the
      // limit, and results beyond it are named where they find no row.
      auto count = [&](const DbValue& v, const char* column, int limit) -> int64_t {
        const std::string text = Mod0000::TrimSpaces(CodeText(v));
        const std::optional<int64_t> n = LeadingWhole(v);
        if (!n && text.empty()) return 0;
        const int64_t kept = std::clamp<int64_t>(n.value_or(0), 0, limit);
        if (!n || *n != kept) {
          Leave("ラウンド " + where + " ROUND=" + CodeText(rounds.Value(2)) + ": " + column + " " +
                text + " は入りません（" + std::to_string(kept) + " にしました）");
        }
        return kept;
      };
      // A final takes up to 899 lanes (road races) and a field event as many trial orders.
      const int64_t lanes = count(rounds.Value(4), "NPERSON", ryvale::rounds::MostLanes(r));
      const int64_t heats = count(rounds.Value(5), "NGROUP", ryvale::rounds::kMaxHeats);
      target_.Execute("UPDATE [マスタ_実施競技] SET [ラウンド呼称" + n + "] = ?, [レーン数" + n +
                          "] = ?, [組数" + n + "] = ?, [日付" + n + "] = ?, [計測単位" + n +
                          "] = ? WHERE [ID] = ?",
                      Text(t, "ラウンド呼称" + n, rounds.Value(3), where).value_or(kNull), lanes,
                      heats, day, unit, id);
      if (r < 2) {
        target_.Execute("UPDATE [マスタ_実施競技] SET [通過着" + n + "] = ?, [通過プラス" + n +
                            "] = ? WHERE [ID] = ?",
                        LeadingNumber(rounds.Value(6)), LeadingNumber(rounds.Value(7)), id);
      }
    }
    target_.ExecScript(
        "INSERT OR IGNORE INTO [マスタ_実施競技_更新回数] ([ID]) SELECT [ID] FROM "
        "[マスタ_実施競技]");
    return true;
  });
}

bool OldSystemConversion::Exchange4() {
  return Traced("Frm9100.Exchange4", false, [&] {
    Statement events = target_.Prepare(
        "SELECT [ID], [種目種類], [組数0], [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2]"
        " FROM [マスタ_実施競技] ORDER BY rowid");
    auto small = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, 0, 999)); };
    bool all = true;
    while (events.Step() && all) {
      const auto id = static_cast<int32_t>(events.Int64(0));
      const int16_t kind = small(events.Int64(1));
      if (kind == 2) {
        all = Mod0120::Entry_Add1(
            target_, id, kind,
            static_cast<int16_t>(ryvale::rounds::LaneCount(events.OptInt64(7), 2)));
      } else {
        for (int16_t r = 0; r <= 2 && all; ++r) {
          all = Mod0120::Entry_Add0(
              target_, id, r, kind,
              static_cast<int16_t>(ryvale::rounds::HeatCount(events.OptInt64(2 + 2 * r))),
              static_cast<int16_t>(ryvale::rounds::LaneCount(events.OptInt64(3 + 2 * r), r)));
        }
      }
    }
    return all;
  });
}

// The results into the slots made by Exchange4, every row found by all its keys.
bool OldSystemConversion::Exchange5() {
  return Traced("Frm9100.Exchange5", false, [&] {
    std::map<std::pair<std::string, std::string>, EventInfo> events;
    {
      Statement st =
          target_.Prepare("SELECT [部門名], [種目名], [ID], [種目種類] FROM [マスタ_実施競技]");
      while (st.Step()) {
        events.emplace(std::make_pair(st.Text(0), st.Text(1)),
                       EventInfo{st.Int64(2), static_cast<int>(st.Int64(3))});
      }
    }
    // Old competitors by class, bib and branch number.
    std::map<std::tuple<std::string, std::string, std::string>, OldCompetitor> competitors;
    {
      Statement st = OldSystemDb.Prepare(CompetitorQuery(code_layout_));
      while (st.Step()) {
        competitors.emplace(
            std::make_tuple(CodeText(st.Value(0)), CodeText(st.Value(1)), CodeText(st.Value(2))),
            OldCompetitor{st.Value(3), st.Value(4), st.Value(5), st.Value(6), st.Value(7)});
      }
    }
    const std::string team_name =
        code_layout_
            ? "TRIM(IFNULL((SELECT t.[TEAMNAME] FROM [A_Mst_Team] t WHERE t.[TEAM] = r.[TEAM]"
              " ORDER BY t.rowid LIMIT 1), '') || ' ' || IFNULL(r.[RELAYTEAM], ''))"
            : "r.[TEAMNAME]";
    Statement rows = OldSystemDb.Prepare(
        "SELECT r.[CLASS], r.[EVENT], r.[ROUND], r.[GROUP], r.[LANE], r.[NUMBER], r.[BRANCHNO],"
        " r.[RANK], r.[RECORD], r.[JUDGE], r.[WIND], " +
        team_name +
        ", r.[NUMBER1], r.[NUMBER2], r.[NUMBER3], r.[NUMBER4], r.[BRANCHNO1], r.[BRANCHNO2],"
        " r.[BRANCHNO3], r.[BRANCHNO4]"
        " FROM [A_Rec_Record] r ORDER BY r.[CLASS] COLLATE JET, r.[EVENT] COLLATE JET, r.[ROUND],"
        " r.[GROUP], r.[LANE], r.rowid");
    struct Row {
      std::vector<DbValue> v;
    };
    std::vector<Row> all;
    while (rows.Step()) {
      Row row;
      for (int i = 0; i < rows.ColumnCount(); ++i) row.v.push_back(rows.Value(i));
      all.push_back(std::move(row));
    }
    auto number_of = [&](const DbValue& v, const std::string& where, const char* column) {
      std::optional<DbValue> fit = FitValue(v, ColumnAffinity::kInteger);
      if (!fit) Leave(std::string("値 [") + column + "] " + where + ": 入りません");
      return fit.value_or(kNull);
    };
    auto status_of = [](const DbValue& judge) -> DbValue {
      const std::string s = Mod0000::ParseStatus(CodeText(judge));
      return s.empty() ? DbValue(kNull) : DbValue(s);
    };
    auto empty_null = [](std::optional<DbValue> v) -> DbValue {
      if (!v) return kNull;
      if (const auto* s = std::get_if<std::string>(&*v); s && s->empty()) return kNull;
      return *v;
    };

    std::string context_class, context_event, context_round;
    bool first = true;
    std::string previous_heat;
    int64_t position = 0, round_position = 0;
    // The row that took each slot (event, round, slot; a field event's trial orders are shared
    // by its rounds: round -1): its old round, and how it is named.
    struct Taken {
      std::string round;
      std::string named;
    };
    std::map<std::tuple<int64_t, int, std::string>, Taken> filled;
    for (const Row& row : all) {
      const std::vector<DbValue>& v = row.v;
      const std::string cls = CodeText(v[0]), ev = CodeText(v[1]), round_code = CodeText(v[2]);
      const std::string where = "CLASS=" + cls + " EVENT=" + ev + " ROUND=" + round_code +
                                " GROUP=" + CodeText(v[3]) + " LANE=" + CodeText(v[4]);
      auto event = events.find({cls, ev});
      if (event == events.end()) {
        Leave("記録 " + where + ": 種目がありません");
        continue;
      }
      const int kind = event->second.kind;
      if (first || cls != context_class || ev != context_event || round_code != context_round) {
        first = false;
        context_class = cls;
        context_event = ev;
        context_round = round_code;
        previous_heat.clear();
        round_position = 0;
      }
      const int round = RoundIndex(round_code);
      const int64_t id = event->second.id;
      if (kind != 2 && round < 0) {
        Leave("記録 " + where + ": ラウンドがありません");
        continue;
      }
      const std::string heat = CodeText(v[3]);
      const bool new_heat = previous_heat.empty() || heat != previous_heat;
      const DbValue group = number_of(v[3], where, "GROUP");
      const DbValue lane = number_of(v[4], where, "LANE");
      // LANE 0: the order of the row in its round (not in its group: groups would overwrite).
      const DbValue order = LeadingNumber(v[4]) == 0 ? DbValue(round_position + 1) : lane;
      // A second row of a round for a slot already filled would take the slot, and the first
      // row's result with it, over to its own athlete: it is left out and named instead. The
      // rounds of a field event share its trial orders: the higher round, which comes later,
      // takes the trial order, and the earlier round's row there is named.
      const std::string slot = kind == 2 ? CodeText(order) : CodeText(group) + "/" + CodeText(lane);
      const auto key = std::make_tuple(id, kind == 2 ? -1 : round, slot);
      const auto taken = filled.find(key);
      const bool replaces = taken != filled.end() && taken->second.round != round_code;
      if (taken != filled.end() && !replaces) {
        Leave("記録 " + where +
              (kind == 2 ? ": 試技順 " + CodeText(order) + " に先の記録があります"
                         : std::string(": 同じ組とレーンに先の記録があります")));
        continue;
      }
      // A row takes a position in its heat (and a field row a trial order) only once it has its
      // slot: a row without one (LANE 0 of a track event) leaves the positions to the others.
      const int64_t heat_position = new_heat ? 1 : position + 1;
      auto took = [&] {
        position = heat_position;
        previous_heat = heat;
        ++round_position;
        if (replaces) {
          Leave("記録 " + taken->second.named + ": 試技順 " + slot + " は ROUND=" + round_code +
                " の記録になりました");
        }
        filled[key] = {round_code, where + " NUMBER=" + CodeText(v[5])};
      };
      const bool outside = !IsNull(v[6]) && LeadingNumber(v[6]) > 0;

      auto competitor = competitors.find({cls, CodeText(v[5]), CodeText(v[6])});
      const OldCompetitor none{};
      const OldCompetitor& c = competitor == competitors.end() ? none : competitor->second;
      auto track_result = [&] {
        Statement st = target_.Prepare(
            "UPDATE [マスタ_トラック記録] SET [着順] = ?, [レーン] = ?, [記録] = ?,"
            " [失格棄権] = IIF(?, ?, [失格棄権])"
            " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [画面表示順] = ?");
        st.BindAll(number_of(v[7], where, "RANK"), lane, number_of(v[8], where, "RECORD"),
                   !IsNull(v[9]), status_of(v[9]), id, round, group, position);
        if (st.Run() == 0) Leave("記録 " + where + ": 入る記録行がありません");
      };
      if (kind == 0) {
        const std::string t = "マスタ_エントリー";
        Statement st = target_.Prepare(
            "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?,"
            " [学年] = IIF(?, ?, [学年]), [所属] = ?, [都道府県] = ?,"
            " [マスタ外] = IIF(?, 1, [マスタ外])"
            " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ?");
        st.BindAll(
            number_of(v[5], where, "NUMBER"), empty_null(Text(t, "競技者名", c.name, where)),
            Text(t, "競技者名カナ", c.kana, where).value_or(kNull), !IsNull(c.grade),
            Text(t, "学年", DbValue(Mod0000::TrimSpaces(CodeText(c.grade))), where).value_or(kNull),
            empty_null(Text(t, "所属", c.team, where)),
            Text(t, "都道府県", c.country, where).value_or(kNull), outside, id, round, group, lane);
        if (st.Run() == 0) {
          Leave("記録 " + where + ": 入る枠がありません");
          continue;
        }
        took();
        if (new_heat && !IsNull(v[10])) {
          target_.Execute(
              "UPDATE [マスタ_トラック風] SET [風] = ? WHERE [種目ID] = ? AND [ラウンド] = ? AND "
              "[組] = ?",
              number_of(v[10], where, "WIND"), id, round, group);
        }
        track_result();
      } else if (kind == 1) {
        const std::string t = "マスタ_Rエントリー";
        std::string sql = "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [都道府県] = ?";
        for (int n = 1; n <= 4; ++n) {
          const std::string k = std::to_string(n);
          sql += ", [走順" + k + "] = ?, [ナンバー" + k + "] = ?, [マスタ外" + k +
                 "] = IIF(?, 1, [マスタ外" + k + "]), [競技者名" + k + "] = IIF(?, ?, [競技者名" +
                 k + "]), [学年" + k + "] = IIF(?, ?, [学年" + k + "])";
        }
        sql += " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ?";
        Statement st = target_.Prepare(sql);
        int p = 0;
        st.Bind(++p, empty_null(Text(t, "チーム名", v[11], where)));
        st.Bind(++p, Text(t, "都道府県", c.country, where).value_or(kNull));
        for (int n = 1; n <= 4; ++n) {
          const std::string k = std::to_string(n);
          const DbValue& member_number = v[11 + n];
          const DbValue& member_branch = v[15 + n];
          const bool member_outside = !IsNull(member_branch) && LeadingNumber(member_branch) > 0;
          // A member outside the master is looked up under the row's class, bib and branch.
          const OldCompetitor* m = nullptr;
          if (member_outside) {
            auto found = competitors.find({cls, CodeText(member_number), CodeText(member_branch)});
            if (found != competitors.end()) m = &found->second;
          }
          st.Bind(++p, n);
          st.Bind(++p, number_of(member_number, where, "NUMBER"));
          st.Bind(++p, member_outside);
          st.Bind(++p, m != nullptr);
          st.Bind(++p,
                  m ? Text(t, "競技者名" + k, m->name, where).value_or(kNull) : DbValue(kNull));
          st.Bind(++p, m != nullptr);
          st.Bind(++p, m ? Text(t, "学年" + k, m->grade, where).value_or(kNull) : DbValue(kNull));
        }
        st.Bind(++p, id);
        st.Bind(++p, round);
        st.Bind(++p, group);
        st.Bind(++p, lane);
        if (st.Run() == 0) {
          Leave("記録 " + where + ": 入る枠がありません");
          continue;
        }
        took();
        track_result();
      } else if (kind == 2) {
        const std::string t = "マスタ_フィールド";
        // What the earlier round's athlete left there (the columns written only when the old row
        // holds them) goes with that athlete.
        if (replaces) {
          target_.Execute(
              "UPDATE [マスタ_フィールド] SET [ナンバー] = NULL, [競技者名] = NULL,"
              " [競技者名カナ] = NULL, [学年] = NULL, [所属] = NULL, [都道府県] = NULL,"
              " [記録] = NULL, [風] = NULL, [順位] = NULL, [マスタ外] = 0, [失格棄権] = NULL"
              " WHERE [種目ID] = ? AND [試技順] = ?",
              id, order);
        }
        Statement st = target_.Prepare(
            "UPDATE [マスタ_フィールド] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?,"
            " [学年] = IIF(?, ?, [学年]), [所属] = ?, [都道府県] = ?, [記録] = ?,"
            " [風] = IIF(?, ?, [風]), [順位] = ?, [マスタ外] = IIF(?, 1, [マスタ外]),"
            " [失格棄権] = IIF(?, ?, [失格棄権]) WHERE [種目ID] = ? AND [試技順] = ?");
        st.BindAll(
            number_of(v[5], where, "NUMBER"), empty_null(Text(t, "競技者名", c.name, where)),
            Text(t, "競技者名カナ", c.kana, where).value_or(kNull), !IsNull(c.grade),
            Text(t, "学年", DbValue(Mod0000::TrimSpaces(CodeText(c.grade))), where).value_or(kNull),
            empty_null(Text(t, "所属", c.team, where)),
            Text(t, "都道府県", c.country, where).value_or(kNull), number_of(v[8], where, "RECORD"),
            !IsNull(v[10]), number_of(v[10], where, "WIND"), number_of(v[7], where, "RANK"),
            outside, !IsNull(v[9]), status_of(v[9]), id, order);
        if (st.Run() == 0) {
          Leave("記録 " + where + ": 入る試技順がありません");
          continue;
        }
        took();
      }
    }
    return true;
  });
}

// The class and event names in place of the codes.
bool OldSystemConversion::Exchange6() {
  return Traced("Frm9100.Exchange6", false, [&] {
    auto name_of = [&](const char* sql, const std::string& code) -> std::optional<DbValue> {
      Statement st = OldSystemDb.Prepare(sql);
      st.Bind(1, code);
      while (st.Step()) {
        if (CodeText(st.Value(0)) == code) return st.Value(1);
      }
      return std::nullopt;
    };
    constexpr const char* kClass =
        "SELECT [CLASS], [CLASSNAME] FROM [A_Mst_Class] WHERE CAST([CLASS] AS TEXT) = ? ORDER BY "
        "rowid";
    constexpr const char* kEvent =
        "SELECT [EVENT], [EVENTNAME] FROM [A_Mst_Event] WHERE CAST([EVENT] AS TEXT) = ? ORDER BY "
        "rowid";
    {
      std::vector<std::pair<int64_t, std::string>> masters;
      Statement st =
          target_.Prepare("SELECT [ID], [マスタ名称] FROM [マスタ_競技者M名称] ORDER BY [ID]");
      while (st.Step()) masters.emplace_back(st.Int64(0), st.Text(1));
      for (const auto& [id, code] : masters) {
        std::optional<DbValue> name = name_of(kClass, code);
        if (!name) continue;
        std::optional<DbValue> text =
            Text("マスタ_競技者M名称", "マスタ名称", *name, "CLASS=" + code);
        if (text)
          target_.Execute("UPDATE [マスタ_競技者M名称] SET [マスタ名称] = ? WHERE [ID] = ?", *text,
                          id);
      }
    }
    std::vector<std::tuple<int64_t, std::string, std::string>> events;
    {
      Statement st =
          target_.Prepare("SELECT [ID], [部門名], [種目名] FROM [マスタ_実施競技] ORDER BY [ID]");
      while (st.Step()) events.emplace_back(st.Int64(0), st.Text(1), st.Text(2));
    }
    for (const auto& [id, cls, ev] : events) {
      std::optional<DbValue> class_name = name_of(kClass, cls);
      std::optional<DbValue> event_name = name_of(kEvent, ev);
      if (!class_name || !event_name) continue;
      const std::string where = "CLASS=" + cls + " EVENT=" + ev;
      std::optional<DbValue> a = Text("マスタ_実施競技", "部門名", *class_name, where);
      std::optional<DbValue> b = Text("マスタ_実施競技", "種目名", *event_name, where);
      if (a && b) {
        target_.Execute("UPDATE [マスタ_実施競技] SET [部門名] = ?, [種目名] = ? WHERE [ID] = ?",
                        *a, *b, id);
      }
    }
    return true;
  });
}

}  // namespace ryvale::maintenance
