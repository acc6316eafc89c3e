// Database texts through the .doc writers and the converter: whatever a text column holds
// (control characters, broken UTF-8, markup, references, characters Shift-JIS cannot hold), every
// kind of work file the writers make is Shift-JIS the converter takes, never refuses, and turns
// into parts a strict XML reader takes. The input is a switches byte, then texts, each a length
// byte and that many bytes, filling the text columns of a small competition in turn.

#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "import_fuzz_support.h"
#include "office/word_html_converter.h"
#include "office/word_html_styles.h"
#include "output/word_affiliation.h"
#include "output/word_programme.h"
#include "ranking/ranking_wiring.h"
#include "support/xml_check.h"

namespace {

using ryvale::fuzz_import::Texts;

void Fill(ryvale::Database& db, Texts& t) {
  db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('集計除外部門', ?)",
             t.Next());
  db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('競技会名', ?)",
             t.Next());
  db.Execute(
      "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('ラウンド通過表示', '1')");
  const std::string division = t.Next();
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [規格], [種目種類], "
      "[風計測],"
      " [組数0], [レーン数0], [組数2], [レーン数2], [ラウンド呼称0], [ラウンド呼称2], [通過着0],"
      " [通過プラス0], [県出場人数]) VALUES (1, 1, ?, ?, ?, 0, 1, 2, 3, 1, 3, ?, ?, 1, 1, 3)",
      division, t.Next(), t.Next(), t.Next(), t.Next());
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [組数0],"
      " [レーン数0], [ラウンド呼称0]) VALUES (2, 2, ?, ?, 1, 2, 2, ?)",
      division, t.Next(), t.Next());
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [風計測],"
      " [ラウンド呼称2]) VALUES (3, 3, ?, ?, 2, 1, ?)",
      division, t.Next(), t.Next());
  for (int heat = 1; heat <= 2; ++heat) {
    for (int lane = 1; lane <= 3; ++lane) {
      for (int round : {0, 9}) {
        db.Execute(
            "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
            " [競技者名], [競技者名カナ], [学年], [所属], [所属カナ], [都道府県], [集計部門],"
            " [参考記録], [順位]) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            round, heat, lane, heat * 10 - lane, t.Next(), t.Next(), t.Next(), t.Next(), t.Next(),
            t.Next(), t.Next(), t.Next(), lane);
      }
      db.Execute(
          "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
          " [着順], [記録], [記録詳細], [備考], [失格棄権]) VALUES (1, 0, ?, ?, ?, ?, ?, ?, ?, ?)",
          heat, lane, lane, lane, 1000 + heat * 7 + lane * 3, 10000 + lane, t.Next(),
          lane == 3 ? std::optional<std::string>("失格") : std::nullopt);
      db.Execute(
          "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
          " [チーム名カナ], [都道府県], [集計部門], [集計所属名], [参考記録], [ナンバー1],"
          " [競技者名1], [競技者名カナ1], [学年1], [ナンバー2], [競技者名2], [走順1], [走順2])"
          " VALUES (2, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 2)",
          heat, lane, t.Next(), t.Next(), t.Next(), t.Next(), t.Next(), t.Next(), lane * 10 + 1,
          t.Next(), t.Next(), t.Next(), lane * 10 + 2, t.Next());
      db.Execute(
          "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
          " [着順], [記録], [備考]) VALUES (2, 0, ?, ?, ?, ?, ?, ?)",
          heat, lane, lane, lane, 4000 + heat + lane, t.Next());
    }
    db.Execute(
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (1, 0, ?, 12)",
        heat);
  }
  for (int order = 1; order <= 3; ++order) {
    db.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], "
        "[競技者名カナ],"
        " [学年], [所属], [所属カナ], [都道府県], [集計部門], [記録], [風], [公認記録], [備考])"
        " VALUES (3, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        order, 30 + order, t.Next(), t.Next(), t.Next(), t.Next(), t.Next(), t.Next(), t.Next(),
        700 - order, order * 5 - 10, 690, t.Next());
  }
}

// The work file of a body, through the converter: taken, and every part well-formed.
void CheckConverted(const std::string& body, const char* what) {
  using namespace ryvale;
  static const std::string head = cp932::Encode(office::wordhtml::HeadTemplateText());
  const std::optional<std::string> bytes = cp932::TryEncode(body);
  if (!bytes) std::fprintf(stderr, "%s: a body Shift-JIS cannot hold\n", what);
  IMPORT_FUZZ_CHECK(bytes.has_value(), "a work file Shift-JIS cannot hold");
  std::vector<Mod6001::ZipEntry> parts;
  std::string why;
  const bool made = office::WordHtmlToDocxParts(head + *bytes, "題名", 1, &parts, &why);
  if (!made) std::fprintf(stderr, "%s: refused: %s\n", what, why.c_str());
  IMPORT_FUZZ_CHECK(made, "the converter refused a writer's work file");
  for (const auto& [name, xml] : parts) {
    const std::string problem = test::XmlProblem(xml) + test::OoxmlProblem(xml);
    if (!problem.empty()) std::fprintf(stderr, "%s %s: %s\n", what, name.c_str(), problem.c_str());
    IMPORT_FUZZ_CHECK(problem.empty(), "a part a strict XML reader refuses");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  fuzz_import::SetUpOnce();
  static const bool wired = (InstallRankingHooks(), true);
  (void)wired;
  if (size == 0 || size > 16 * 1024) return 0;
  // One competition for every input: building the schema cost more than the writers did.
  static Database db = [] {
    Database d(":memory:", Database::Mode::kCreate);
    schema::CreateTables(d);
    schema::FillTemplateRows(d);
    return d;
  }();
  SchemaVersion = schema::kCurrentSchemaDate;
  db.ExecScript("SAVEPOINT fuzz_input");
  const uint8_t switches = data[0];
  Texts texts(data + 1, size - 1);
  Fill(db, texts);
  const std::string title = texts.Next();

  const struct {
    int kind;
    int32_t event, round;
  } runs[] = {{Frm6100::kProgram, 0, -1},   {Frm6100::kDaily, 0, -1}, {Frm6100::kResult, 0, 0},
              {Frm6100::kStartList, 0, -1}, {Frm6100::kShiryo, 1, 0}, {Frm6100::kOrder, 2, 0}};
  for (const auto& r : runs) {
    SelectedEvents = {0};
    Frm6100::Params p;
    p.pmintKbn = r.kind;
    p.pmlngEventID = r.event;
    p.pmlngRound = r.round;
    p.pmstrTitle = title;
    p.pmblnSogo = true;
    p.pmblnNextDisp = true;
    p.pmblnBest8 = switches & 1;
    p.pmblnKenDisp = switches & 2;
    p.pmbytRubyName = (switches >> 2) & 1;
    p.pmbytRubyTeam = (switches >> 3) & 1;
    p.pmbytDistOpen = (switches >> 4) & 1;
    p.pmbytTeamChk = (switches >> 5) & 3;
    p.pmintShigijun = switches & 128;
    p.pmstrFilter = (switches & 128) ? "0,2" : "";
    std::string body;
    if (!Frm6100::Writer(db, p).WriteBody(body)) continue;
    CheckConverted(body, "programme writer");
  }
  for (int kind : {Frm6110::kResults, Frm6110::kEntries}) {
    Frm6110::Params p;
    p.pmbytNoDNS = switches & 1;
    Frm6110::Writer w(db, p);
    std::string body;
    const bool written = kind == Frm6110::kResults ? w.OutResult({}, body) : w.OutEntry({}, body);
    if (written) CheckConverted(body, "affiliation writer");
  }
  db.ExecScript("ROLLBACK TO fuzz_input; RELEASE fuzz_input");
  IMPORT_FUZZ_CHECK(!db.InTransaction(), "a transaction was left open");
  return 0;
}
