// Database texts through the programme and results writer: whatever a text column holds
// (control characters, broken UTF-8, markup, anything an import or an old file let in), the body
// of every kind of document is XML that a strict reader takes (with its property elements in the
// standard's order and no table without rows). The input is a list of texts,
// each a length byte and that many bytes; they fill the text columns of a small competition in
// turn (a missing text reads as empty).

#include <string>
#include <vector>

#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "import_fuzz_support.h"
#include "output/programme_docx.h"
#include "ranking/ranking_wiring.h"
#include "support/xml_check.h"

namespace {

using ryvale::fuzz_import::Texts;

void Fill(ryvale::Database& db, Texts& t) {
  db.Execute(
      "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('県大会出場表記変更', ?)",
      t.Next());
  db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('集計除外部門', ?)",
             t.Next());
  // A track event (heats, a final, wind), a relay and a field event, all of one division.
  const std::string division = t.Next();
  const std::string track = t.Next();
  const std::string relay = t.Next();
  const std::string field = t.Next();
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [規格], [種目種類], "
      "[風計測],"
      " [組数0], [レーン数0], [組数2], [レーン数2], [ラウンド呼称0], [ラウンド呼称2], [日付0],"
      " [開始時刻0], [開始時刻2], [通過着0], [通過プラス0]) VALUES (1, 1, ?, ?, ?, 0, 1, 2, 3, 1,"
      " 3, ?, ?, ?, ?, ?, 1, 1)",
      division, track, t.Next(), t.Next(), t.Next(), t.Next(), t.Next(), t.Next());
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [組数0],"
      " [レーン数0], [ラウンド呼称0]) VALUES (2, 2, ?, ?, 1, 1, 2, ?)",
      division, relay, t.Next());
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [風計測],"
      " [ラウンド呼称2]) VALUES (3, 3, ?, ?, 2, 1, ?)",
      division, field, t.Next());
  for (int heat = 1; heat <= 2; ++heat) {
    for (int lane = 1; lane <= 3; ++lane) {
      db.Execute(
          "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
          "[競技者名],"
          " [競技者名カナ], [学年], [所属], [所属カナ], [都道府県], [集計部門], [参考記録])"
          " VALUES (1, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          heat, lane, heat * 10 + lane, t.Next(), t.Next(), t.Next(), t.Next(), t.Next(), t.Next(),
          t.Next(), t.Next());
      db.Execute(
          "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
          " [着順], [記録], [備考]) VALUES (1, 0, ?, ?, ?, ?, ?, ?)",
          heat, lane, lane, lane, 1000 + heat * 7 + lane * 3, t.Next());
    }
    db.Execute(
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (1, 0, ?, ?)",
        heat, heat * 7 - 10);
  }
  for (int lane = 1; lane <= 2; ++lane) {
    db.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
        " [チーム名カナ], [都道府県], [集計部門], [参考記録], [ナンバー1], [競技者名1],"
        " [競技者名カナ1], [学年1], [ナンバー2], [競技者名2], [走順1], [走順2])"
        " VALUES (2, 0, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 2)",
        lane, t.Next(), t.Next(), t.Next(), t.Next(), t.Next(), lane * 10 + 1, t.Next(), t.Next(),
        t.Next(), lane * 10 + 2, t.Next());
    db.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録], [備考]) VALUES (2, 0, 1, ?, ?, ?, ?, ?)",
        lane, lane, lane, 4000 + lane, t.Next());
  }
  for (int order = 1; order <= 3; ++order) {
    db.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], "
        "[競技者名カナ],"
        " [学年], [所属], [所属カナ], [都道府県], [集計部門], [記録], [風], [備考])"
        " VALUES (3, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        order, 30 + order, t.Next(), t.Next(), t.Next(), t.Next(), t.Next(), t.Next(), t.Next(),
        700 - order, order * 5 - 10, t.Next());
  }
  db.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [計測単位])"
      " VALUES (1, ?, 1, 0)",
      t.Next());
  for (const std::string& event : {track, relay, field}) {
    db.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録], [樹立日],"
        " [競技者名], [所属], [都道府県], [リレーオーダー1], [リレーオーダー2])"
        " VALUES (1, ?, ?, 1000, ?, ?, ?, ?, ?, ?)",
        division, event, t.Next(), t.Next(), t.Next(), t.Next(), t.Next(), t.Next());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  fuzz_import::SetUpOnce();
  static const bool wired = (InstallRankingHooks(), true);
  (void)wired;
  if (size == 0 || size > 16 * 1024) return 0;
  Database db(":memory:", Database::Mode::kCreate);
  schema::CreateTables(db);
  schema::FillTemplateRows(db);
  SchemaVersion = schema::kCurrentSchemaDate;
  SelectedEvents = {0};
  const uint8_t switches = data[0];
  Texts texts(data + 1, size - 1);
  Fill(db, texts);

  const struct {
    int kind;
    int32_t event;
    int32_t round;
  } runs[] = {{Frm9460::kProgram, 0, -1},  {Frm9460::kDaily, 0, -1}, {Frm9460::kResult, 0, -1},
              {Frm9460::kStartList, 0, 0}, {Frm9460::kShiryo, 1, 0}, {Frm9460::kOrder, 2, 0}};
  for (const auto& r : runs) {
    Frm9460::Params p;
    p.pmintKbn = r.kind;
    p.pmlngEventID = r.event;
    p.pmlngRound = r.round;
    p.pmstrTitle = "見出し";
    p.pmblnPrtGR = true;
    p.pmblnDspTime = true;
    p.pmblnSogo = true;
    p.pmblnBest8 = switches & 1;
    p.pmblnKenDisp = switches & 2;
    p.pmbytKenMae = (switches >> 2) & 1;
    p.pmbytRubyName = (switches >> 3) & 1;
    p.pmbytRubyTeam = (switches >> 4) & 1;
    p.pmblnSepRound = switches & 32;
    p.pmblnField = switches & 64;
    p.pmbytTeamChk = switches >> 6;
    std::string body;
    if (!Frm9460::Writer(db, p).MakeXML_document(body)) continue;  // abandoned: nothing is packed
    const std::string problem = test::XmlProblem(body);
    if (!problem.empty()) std::fprintf(stderr, "kind %d: %s\n", r.kind, problem.c_str());
    IMPORT_FUZZ_CHECK(problem.empty(), "a body part a strict XML reader refuses");
    const std::string order = test::OoxmlProblem(body);
    if (!order.empty()) std::fprintf(stderr, "kind %d: %s\n", r.kind, order.c_str());
    IMPORT_FUZZ_CHECK(order.empty(), "properties out of order or a table without rows");
  }
  return 0;
}
