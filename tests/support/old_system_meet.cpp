#include "support/old_system_meet.h"

namespace ryvale::test {
namespace {

using V = JetValue;
const V N{};
V I(int64_t v) { return V(v); }
V T(const char* v) { return V(std::string(v)); }
V B(bool v) { return V(v); }
JetColumn Text(const char* n, int chars = 30) { return {n, JetType::kText, chars}; }
JetColumn Int(const char* n) { return {n, JetType::kInteger}; }
JetColumn Long(const char* n) { return {n, JetType::kLong}; }

}  // namespace

std::vector<JetTable> OldSystemTables(bool code_layout) {
  std::vector<JetTable> t;
  t.push_back({"A_Mst_CptInfo",
               {Text("CPTNAME"),
                Text("CPTCODE"),
                Text("GROUNDNAME"),
                Text("GROUNDCODE"),
                Text("RKNAME"),
                Text("AUSPICES"),
                {"BGNDATE", JetType::kDateTime},
                {"ENDDATE", JetType::kDateTime},
                Int("RANKALLDISP")},
               {{T("旧県大会"), T("03123456"), T("県営競技場"), T("301"), T("県陸協"), T("県"),
                 V(JetDate{2003, 5, 2}), V(JetDate{2003, 5, 3}), I(8)},
                {T("二行目"), N, N, N, N, N, N, N, N}}});
  t.push_back({"A_Mst_Class",
               {Text("CLASS", 4), Text("CLASSNAME")},
               {{T("B"), T("一般女子")}, {T("A"), T("一般男子")}, {T("C"), T("高校男子")}}});
  t.push_back({"A_Mst_Event",
               {Text("EVENT", 4), Text("EVENTNAME")},
               {{T("100"), T("100m")}, {T("200"), T("走幅跳")}, {T("300"), T("4x100mR")}}});
  JetTable rounds{"A_Mst_Round",
                  {Text("CLASS", 4),
                   Text("EVENT", 4),
                   Int("ROUND"),
                   Text("ROUNDNAME", 10),
                   Text("NPERSON", 6),
                   Text("NGROUP", 6),
                   Text("QRANK", 4),
                   Text("QPLUS", 4),
                   {"BGNDATE", JetType::kDateTime},
                   {"FIELDFLG", JetType::kBoolean},
                   {"RELAYFLG", JetType::kBoolean},
                   {"WINDFLG", JetType::kBoolean},
                   Text("RECFORMAT1", 12)},
                  {}};
  const V day2 = V(JetDate{2003, 5, 2}), day3 = V(JetDate{2003, 5, 3});
  rounds.rows = {
      {T("B"), T("100"), I(3), T("準決勝"), T("8"), T("1"), T("2"), T("0"), day2, B(false),
       B(false), B(true), T("0.0")},
      {T("B"), T("100"), I(1), T("予選"), T("8人"), T("2組"), T("3"), T("2"), day2, B(false),
       B(false), B(true), T("0.0")},
      {T("B"), T("100"), I(2), T("予選2"), T("8"), T("4"), T("1"), T("0"), day2, B(false), B(false),
       B(true), T("0.0")},
      {T("B"), T("100"), I(4), T("決勝"), T("8"), T("1"), T("9"), T("9"), day3, B(false), B(false),
       B(true), T("0.0")},
      {T("A"), T("300"), I(4), T("決勝"), T("8"), T("1"), N, N, day3, B(false), B(true), B(false),
       T("0'00.00")},
      {T("A"), T("200"), I(4), T("決勝"), T("12"), T("2"), N, N, day3, B(true), B(true), B(true),
       T("0.00")},
  };
  t.push_back(rounds);

  JetTable competitors{"A_Mst_Competitor",
                       {Text("CLASS", 4), Long("NUMBER"), Int("BRANCHNO"), Text("NAMEKANJI"),
                        Text("NAMEKANA"), Text("GRADE", 4)},
                       {}};
  if (code_layout) {
    competitors.columns.push_back(Text("TEAM", 4));
    competitors.columns.push_back(Text("COUNTRY", 4));
  } else {
    competitors.columns.push_back(Text("TEAMNAME"));
    competitors.columns.push_back(Text("COUNTRYNAME"));
  }
  auto team = [&](const char* code, const char* name) { return code_layout ? T(code) : T(name); };
  competitors.rows = {
      {T("B"), I(101), I(0), T("山田花子"), T("ﾔﾏﾀﾞﾊﾅｺ"), T(" 2 "), team("T1", "県立高"),
       team("12", "千葉")},
      {T("B"), I(101), I(1), T("山田花子二"), N, N, team("T1", "県立高"), team("12", "千葉")},
      {T("B"), I(102), I(0), T("佐藤"), N, N, team("T2", "市立高"), team("12", "千葉")},
      {T("B"), I(103), I(0), T("鈴木"), N, N, code_layout ? T("T9") : N, team("13", "東京")},
      {T("A"), I(201), I(0), T("一走"), N, T("1"), team("T1", "県立高"), team("12", "千葉")},
      {T("A"), I(202), I(0), T("二走"), N, T("2"), team("T1", "県立高"), team("12", "千葉")},
      {T("A"), I(203), I(0), T("三走"), N, T("3"), team("T1", "県立高"), team("12", "千葉")},
      {T("A"), I(205), I(2), T("外部選手"), N, T(" 3 "), N, N},
      {T("A"), I(210), I(0), T("高橋"), N, T(" 2 "), team("T2", "市立高"), team("13", "東京")},
  };
  t.push_back(competitors);
  if (code_layout) {
    t.push_back({"A_Mst_Team",
                 {Text("TEAM", 4), Text("TEAMNAME")},
                 {{T("T1"), T("県立高")}, {T("T2"), T("市立高")}}});
    t.push_back({"A_Mst_Country",
                 {Text("COUNTRY", 4), Text("COUNTRYNAME")},
                 {{T("12"), T("千葉")}, {T("13"), T("東京")}}});
  }

  JetTable rec{"A_Rec_Record",
               {Text("CLASS", 4), Text("EVENT", 4), Int("ROUND"), Int("GROUP"), Int("LANE"),
                Long("NUMBER"), Int("BRANCHNO"), Long("NUMBER1"), Long("NUMBER2"), Long("NUMBER3"),
                Long("NUMBER4"), Int("BRANCHNO1"), Int("BRANCHNO2"), Int("BRANCHNO3"),
                Int("BRANCHNO4"), Int("RANK"), Long("RECORD"), Text("JUDGE", 6), Int("WIND")},
               {}};
  if (code_layout) {
    rec.columns.push_back(Text("TEAM", 4));
    rec.columns.push_back(Text("RELAYTEAM", 4));
  } else {
    rec.columns.push_back(Text("TEAMNAME"));
  }
  auto row = [&](const char* cls, const char* event, int round, int group, int lane, V number,
                 int branch, int rank, V record, V judge, V wind) {
    std::vector<V> r = {T(cls), T(event), I(round), I(group), I(lane), number, I(branch),
                        N,      N,        N,        N,        N,       N,      N,
                        N,      I(rank),  record,   judge,    wind};
    r.push_back(N);
    if (code_layout) r.push_back(N);
    return r;
  };
  rec.rows = {
      row("B", "100", 1, 1, 6, I(102), 0, 3, N, T("DNS"), I(5)),
      row("B", "100", 1, 1, 3, I(101), 0, 1, I(1234), N, I(12)),
      row("B", "100", 1, 1, 4, I(101), 1, 2, I(1256), T("ZZ"), I(7)),
      row("B", "100", 1, 2, 5, I(103), 0, 1, I(1301), N, N),
      row("B", "100", 1, 2, 7, N, 0, 2, I(1333), N, I(8)),
      row("B", "100", 2, 1, 1, I(102), 0, 1, I(1200), N, I(0)),
      row("B", "100", 4, 1, 4, I(101), 0, 1, I(1199), T("S"), I(-3)),
      row("A", "100", 1, 1, 1, I(201), 0, 1, I(1100), N, N),
      row("A", "200", 1, 1, 0, I(210), 0, 2, I(650), N, I(10)),
      row("A", "200", 1, 1, 0, I(205), 2, 1, I(660), N, I(11)),
      row("A", "200", 4, 1, 0, I(210), 0, 1, I(712), N, I(15)),
      row("A", "200", 4, 1, 0, I(205), 2, 2, I(700), N, N),
      row("A", "200", 4, 2, 0, I(201), 0, 3, I(690), T("記録なし"), I(-2)),
  };
  auto relay = [&](int lane, int rank, V n4, int b4) {
    std::vector<V> r = row("A", "300", 4, 1, lane, N, 0, rank, I(4512 + lane), N, N);
    r[7] = I(201);
    r[8] = I(202);
    r[9] = I(203);
    r[10] = n4;
    r[11] = I(0);
    r[12] = I(0);
    r[13] = I(0);
    r[14] = I(b4);
    if (code_layout) {
      r[19] = T("T1");
      r[20] = T("A");
    } else {
      r[19] = T("県立高A");
    }
    return r;
  };
  rec.rows.push_back(relay(2, 1, I(205), 2));
  rec.rows.push_back(relay(3, 2, N, 0));
  t.push_back(rec);
  return t;
}

}  // namespace ryvale::test
