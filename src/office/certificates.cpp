#include "office/certificates.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/master_propagation.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/relay_order.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/selection_helpers.h"
#include "core/settings_values.h"
#include "core/text_utils.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "ranking/field_ranking.h"
#include "ranking/overall_ranking.h"

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::Statement;

namespace Mod6090 {

namespace {

constexpr const char* kTable = "[一時_記録証]";

std::string Text(const std::optional<int64_t>& v) { return v ? std::to_string(*v) : ""; }

// A wind in tenths of m/s: "+1.2", "-0.3", "0.0".
std::string Wind(const std::optional<int64_t>& v) {
  if (!v) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld.%lld",
                *v > 0   ? "+"
                : *v < 0 ? "-"
                         : "",
                static_cast<long long>(std::llabs(*v) / 10),
                static_cast<long long>(std::llabs(*v) % 10));
  return buf;
}

// A day as "YYYY/MM/DD" or "MM/DD" (year 0 when it has none); nullopt for any other text.
struct Day {
  int year = 0, month = 0, day = 0;
};
std::optional<Day> ReadDay(std::string_view text) {
  std::vector<int> parts;
  size_t pos = 0;
  const std::string t = Mod0000::TrimSpaces(std::string(text));
  while (pos <= t.size()) {
    const size_t slash = t.find('/', pos);
    const std::string part = t.substr(pos, slash == std::string::npos ? slash : slash - pos);
    if (part.empty() || part.size() > 4 ||
        part.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    parts.push_back(std::atoi(part.c_str()));
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  Day d;
  if (parts.size() == 3) {
    d = {parts[0], parts[1], parts[2]};
  } else if (parts.size() == 2) {
    d = {0, parts[0], parts[1]};
  } else {
    return std::nullopt;
  }
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  return d;
}

// The day as a certificate states it, "2026年6月13日". A round's day is stored without its
// year: it takes the year of the first meet day, or of the last one for a meet that runs into a
// new year and a day before the first day's month and day. Text that is no day stays as it is.
std::string CertificateDate(const std::string& day, const std::string& first,
                            const std::string& last) {
  std::optional<Day> d = ReadDay(day.empty() ? first : day);
  if (!d) return day.empty() ? first : day;
  if (d->year == 0) {
    const std::optional<Day> f = ReadDay(first), l = ReadDay(last);
    if (f && f->year) d->year = f->year;
    if (l && l->year && (!f || !f->year ||
                         (l->year > f->year && std::pair(d->month, d->day) <
                                                   std::pair(f->month, f->day)))) {
      d->year = l->year;
    }
  }
  std::string out = d->year ? std::to_string(d->year) + "年" : std::string();
  return out + std::to_string(d->month) + "月" + std::to_string(d->day) + "日";
}

// The heat numbers of a comma list ("1,3"); entries that are no number are passed over.
std::vector<int64_t> Heats(const std::string& list) {
  std::vector<int64_t> out;
  size_t pos = 0;
  while (pos <= list.size()) {
    const size_t comma = list.find(',', pos);
    const std::string item = Mod0000::TrimSpaces(
        list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
    char* end = nullptr;
    const long long v = std::strtoll(item.c_str(), &end, 10);
    if (!item.empty() && end && *end == '\0') out.push_back(v);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return out;
}

// «順位名» and «順位»: what a certificate's rank is a rank of, and the rank. A qualifying round of
// several heats certifies the heat: its place beside the heat ("2組", "1着"). Otherwise, a final
// run in several heats as one held in one, the rank within the ranking group beside the group's
// name, the division's for an athlete of none ("高校", "1位"); an athlete without a rank (a group
// left out of the ranking) gets neither.
std::pair<std::string, std::string> RankOf(bool heats, const std::optional<int64_t>& heat,
                                           const std::optional<int64_t>& place,
                                           const std::string& group,
                                           const std::optional<int64_t>& group_rank,
                                           const std::string& division) {
  if (heats) {
    if (!heat || !place) return {};
    return {std::to_string(*heat) + "組", std::to_string(*place) + "着"};
  }
  if (!group_rank) return {};
  const std::string name = Mod0000::TrimSpaces(group);
  return {name.empty() ? division : name, std::to_string(*group_rank) + "位"};
}

Database OpenScratch(const fs::path& path) {
  Database scratch(path, Database::Mode::kCreate);
  // A scratch file of one job: nothing to protect against a crash.
  scratch.ExecScript("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;");
  CreateTable(scratch);
  return scratch;
}

struct Event {
  int kind = 0;  // 0 track, 1 relay, 2 field
  int time_display = 0;
  bool wind = false;
  int32_t master = 0;
  std::string division, name;
  std::string round_name[3], date[3];
  int64_t heats[3]{}, lanes[3]{};
  int unit[3]{};
};

std::optional<Event> ReadEvent(Database& db, int32_t eventId) {
  Statement st = db.Prepare(
      "SELECT [種目種類], [タイム表示], [風計測], [使用マスタID], [部門名], [種目名], [規格],"
      " [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [日付0], [日付1], [日付2],"
      " [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2],"
      " [計測単位0], [計測単位1], [計測単位2] FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(eventId);
  if (!st.Step()) return std::nullopt;
  Event e;
  e.kind = st.Int(0);
  e.time_display = st.Int(1);
  e.wind = st.Int(2) != 0;
  e.master = st.Int(3);
  e.division = st.Text(4);
  e.name = st.Text(5);
  const std::string kikaku = Mod0000::TrimSpaces(st.Text(6));
  if (!kikaku.empty()) e.name += "[" + kikaku + "]";
  for (int r = 0; r < 3; ++r) {
    e.round_name[r] = st.Text(7 + r);
    e.date[r] = st.Text(10 + r);
    e.heats[r] = ryvale::rounds::HeatCount(st.OptInt64(13 + r));
    e.lanes[r] = ryvale::rounds::LaneCount(st.OptInt64(16 + r), r);
    e.unit[r] = st.Int(19 + r);
  }
  return e;
}

}  // namespace

void CreateTable(Database& scratch) {
  std::string ddl = std::string("CREATE TABLE IF NOT EXISTS ") + kTable +
                    " ([ID] INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const std::string& c : ryvale::office::CertificateColumns()) {
    ddl += ", [" + c + "] " + (c == "記録証枚数" ? "INTEGER" : "TEXT");
  }
  ddl += ")";
  scratch.ExecScript(ddl);
}

void TableClear(const fs::path& scratch) {
  ryvale::TracedVoid("Mod6090.TableClear", [&] {
    Database db = OpenScratch(scratch);
    db.ExecScript(std::string("DELETE FROM ") + kTable);
  });
}

int32_t OutputKirokusho(ryvale::ProgressPanel* progress, Database& db, const fs::path& scratch,
                        int32_t eventId, int32_t round, const std::string& heats, int32_t lane,
                        int32_t copies, bool rank) {
  return ryvale::Traced("Mod6090.OutputKirokusho", int32_t{0}, [&]() -> int32_t {
    const std::optional<Event> ev = ReadEvent(db, eventId);
    if (!ev) return 0;
    std::vector<int> rounds;
    if (ev->kind == 2) {
      if (round == -1 || round == 2) rounds.push_back(2);
    } else if (round == -1) {
      for (int r = 0; r < 3; ++r) {
        if (ev->heats[r] * ev->lanes[r] > 0) rounds.push_back(r);
      }
    } else if (round >= 0 && round <= 2) {
      rounds.push_back(round);
    }
    const std::vector<int64_t> heatList = Heats(heats);
    if (!heats.empty() && heatList.empty()) return 0;

    if (progress) {
      progress->SetMsg("記録証を作成しています...");
      progress->Refresh();
    }
    const std::string meet = Mod0140::Get_Property(db, "競技会名");
    const std::string firstDay = Mod0140::Get_Property(db, "期日1");
    const std::string lastDay = Mod0140::Get_Property(db, "期日2");
    const std::string venue = Mod0140::Get_Property(db, "競技場名");

    Database out = OpenScratch(scratch);
    ryvale::Transaction tx(out);
    std::string insert = std::string("INSERT INTO ") + kTable + " (";
    std::string marks;
    const std::vector<std::string>& columns = ryvale::office::CertificateColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
      insert += (i ? ", [" : "[") + columns[i] + "]";
      marks += i ? ", ?" : "?";
    }
    insert += ") VALUES (" + marks + ")";
    Statement put = out.Prepare(insert);
    int32_t written = 0;
    auto write = [&](int r, std::map<std::string, std::string> v) {
      v["競技会名"] = meet;
      v["期日"] = CertificateDate(ev->date[r], firstDay, lastDay);
      v["競技場名"] = venue;
      v["部門名"] = ev->division;
      v["種目名"] = ev->name;
      v["ラウンド呼称"] = ev->round_name[r];
      put.Reset();
      for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == "記録証枚数") {
          put.Bind(static_cast<int>(i + 1), copies);
        } else {
          put.Bind(static_cast<int>(i + 1), v[columns[i]]);
        }
      }
      put.Run();
      ++written;
    };

    for (int r : rounds) {
      if (rank) {
        Mod0190::EntryCmptUpdate(db, eventId, static_cast<int16_t>(r), ev->master,
                                 static_cast<int16_t>(ev->kind));
        if (ev->kind == 2) {
          Mod0110::RankField(db, eventId);
        } else {
          Mod0110::RankAll(db, eventId, r);
        }
      }
      if (ev->kind == 2) {
        // One source for every rank the certificate prints: the jumper's place, as the results
        // print it, and the group's rank counted from those places, so that they never tell
        // two orders apart (a mark changed after the places were given included).
        struct Jumper {
          std::map<std::string, std::string> v;
          std::string group;
          std::optional<int64_t> place;
        };
        std::vector<Jumper> jumpers;
        Statement st = db.Prepare(
            "SELECT [試技順], [記録], [風], IFNULL([順位], [推定順位]), [競技者名], [競技者名カナ],"
            " [学年], [所属], [都道府県], [失格棄権], [集計部門]"
            " FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [記録] > 0"
            " ORDER BY IFNULL([順位], [推定順位]) IS NULL, IFNULL([順位], [推定順位]), [試技順]");
        st.BindAll(eventId);
        while (st.Step()) {
          // A mark kept by a row with a status is no result to certify.
          if (ryvale::HasStatus(st.Text(9))) continue;
          const std::string place = Text(st.OptInt64(3));
          jumpers.push_back({{{"レーン", Text(st.OptInt64(0))},
                              {"記録", Mod0000::TrimSpaces(Mod0000::FormatFieldMark(
                                           st.OptInt64(1), ev->time_display))},
                              {"風", ev->wind ? Wind(st.OptInt64(2)) : ""},
                              {"着順", place},
                              {"総合順位", place},
                              {"競技者名", st.Text(4)},
                              {"競技者名カナ", st.Text(5)},
                              {"学年", st.Text(6)},
                              {"所属", st.Text(7)},
                              {"都道府県", st.Text(8)}},
                             st.Text(10),
                             st.OptInt64(3)});
        }
        st = Statement();
        for (Jumper& j : jumpers) {
          if (lane != 0 && j.v["レーン"] != std::to_string(lane)) continue;
          std::optional<int64_t> group_rank;
          if (j.place) {
            group_rank = 1;
            for (const Jumper& o : jumpers) {
              if (o.place && *o.place < *j.place &&
                  Mod0000::TrimSpaces(o.group) == Mod0000::TrimSpaces(j.group)) {
                ++*group_rank;
              }
            }
          }
          std::tie(j.v["順位名"], j.v["順位"]) =
              RankOf(false, std::nullopt, std::nullopt, j.group, group_rank, ev->division);
          write(r, std::move(j.v));
        }
        continue;
      }
      std::string heatCondition;
      for (size_t i = 0; i < heatList.size(); ++i) heatCondition += i ? ", ?" : "?";
      if (!heatCondition.empty()) heatCondition = " AND r.[組] IN (" + heatCondition + ")";
      const bool relay = ev->kind == 1;
      std::string entry = relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
      std::string who =
          relay ? "e.[チーム名], e.[都道府県], e.[集計所属名], e.[競技者名1], e.[競技者名2],"
                  " e.[競技者名3], e.[競技者名4], e.[競技者名5], e.[競技者名6], e.[競技者名7],"
                  " e.[競技者名8], e.[走順1], e.[走順2], e.[走順3], e.[走順4], e.[走順5],"
                  " e.[走順6], e.[走順7], e.[走順8]"
                : "e.[競技者名], e.[競技者名カナ], e.[学年], e.[所属], e.[都道府県]";
      Statement st = db.Prepare(
          "SELECT r.[組], r.[レーン], r.[着順], r.[総合順位], r.[記録], w.[風], " + who +
          ", r.[失格棄権], r.[順位集計部門] FROM [マスタ_トラック記録] AS r LEFT JOIN " + entry +
          " AS e ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
          " AND e.[レーン] = r.[レーン]"
          " LEFT JOIN [マスタ_トラック風] AS w ON w.[種目ID] = r.[種目ID]"
          " AND w.[ラウンド] = r.[ラウンド] AND w.[組] = r.[組]"
          " WHERE r.[種目ID] = ? AND r.[ラウンド] = ? AND r.[記録] IS NOT NULL"
          " AND (? = 0 OR r.[レーン] = ?)" +
          heatCondition +
          " GROUP BY r.[ID] ORDER BY r.[組], r.[着順] IS NULL, r.[着順], r.[レーン]");
      st.BindAll(eventId, r, lane, lane);
      for (size_t i = 0; i < heatList.size(); ++i) {
        st.Bind(static_cast<int>(5 + i), static_cast<long long>(heatList[i]));
      }
      const int cStatus = st.ColumnIndex("失格棄権");
      const int cGroup = st.ColumnIndex("順位集計部門");
      // The final (round 2) is ranked across its heats; a qualifying round by heat.
      const bool by_heat = ev->heats[r] > 1 && r != 2;
      while (st.Step()) {
        // A time kept by a row with a status (a disqualified runner or team) is no result to
        // certify.
        if (ryvale::HasStatus(st.Text(cStatus))) continue;
        std::map<std::string, std::string> v{
            {"組", Text(st.OptInt64(0))},
            {"レーン", Text(st.OptInt64(1))},
            {"着順", Text(st.OptInt64(2))},
            {"総合順位", Text(st.OptInt64(3))},
            {"記録", Mod0000::FormatTimeJp(st.OptInt64(4), ev->time_display, ev->unit[r])},
            {"風", ev->wind ? Wind(st.OptInt64(5)) : ""}};
        std::tie(v["順位名"], v["順位"]) = RankOf(by_heat, st.OptInt64(0), st.OptInt64(2),
                                                  st.Text(cGroup), st.OptInt64(3), ev->division);
        if (relay) {
          v["チーム名"] = st.Text(6);
          v["都道府県"] = st.Text(7);
          v["所属"] = st.Text(8);
          Mod0160::Set_OrderTbl(st);
          for (int leg = 1; leg <= 4; ++leg) {
            const int16_t member = Mod0160::Get_MemberIdx(leg);
            v["走者" + std::to_string(leg)] = member > 0 ? st.Text(8 + member) : "";
          }
        } else {
          v["競技者名"] = st.Text(6);
          v["競技者名カナ"] = st.Text(7);
          v["学年"] = st.Text(8);
          v["所属"] = st.Text(9);
          v["都道府県"] = st.Text(10);
        }
        write(r, std::move(v));
      }
    }
    tx.Commit();
    return written;
  });
}

std::vector<ryvale::office::CertificateRow> ReadRows(const fs::path& scratch) {
  std::vector<ryvale::office::CertificateRow> rows;
  ryvale::TracedVoid("Mod6090.ReadRows", [&] {
    rows.clear();
    Database db = OpenScratch(scratch);
    Statement st = db.Prepare(std::string("SELECT * FROM ") + kTable + " ORDER BY [ID]");
    const std::vector<std::string>& columns = ryvale::office::CertificateColumns();
    while (st.Step()) {
      ryvale::office::CertificateRow row;
      for (const std::string& c : columns) row.values[c] = st.Text(c);
      row.copies = st.Int("記録証枚数");
      rows.push_back(std::move(row));
    }
  });
  return rows;
}

}  // namespace Mod6090

namespace Frm6090 {

namespace {

void Tell(const std::string& text, ryvale::MsgIcon icon) {
  ryvale::MsgBox(text, ryvale::MsgButtons::kOk, icon, ryvale::kAppTitle);
}

void Show(const Params& p, const std::string& msg) {
  if (!p.pmOwnerProgress) return;
  p.pmOwnerProgress->SetMsg(msg);
  p.pmOwnerProgress->Refresh();
}

}  // namespace

int CopiesOf(const std::string& text) {
  const std::string digits = Mod0000::TrimSpaces(text);
  long v = 0;
  size_t i = 0;
  for (; i < digits.size() && i < 6 && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    v = v * 10 + (digits[i] - '0');
  }
  if (v < 1) return 1;
  return v > 99 ? 99 : static_cast<int>(v);
}

Outcome Run(Database& db, const Params& p) {
  Outcome outcome;
  ryvale::TraceScope trace("Frm6090.Form_Load");
  const fs::path file =
      p.pmstrKirokushoFile.empty() ? ryvale::CertificateDbPath1 : fs::path(p.pmstrKirokushoFile);
  std::string why;
  const std::optional<ryvale::office::CertificateTemplate> tpl =
      ryvale::office::CertificateTemplate::Load(file, &why);
  if (!tpl) {
    Tell(why, ryvale::MsgIcon::kExclamation);
    return outcome;
  }
  Show(p, "記録証を作成しています...");
  fs::path scratch;
  fs::path work;
  auto cleanUp = [&] {
    std::error_code ec;
    if (!scratch.empty()) fs::remove(scratch, ec);
    if (!work.empty()) fs::remove_all(work, ec);
  };
  try {
    if (!ryvale::Step([&] { scratch = Mod0000::NewTempFileName("db"); })) {
      cleanUp();
      return outcome;
    }
    Mod6090::TableClear(scratch);
    outcome.rows =
        Mod6090::OutputKirokusho(p.pmOwnerProgress, db, scratch, p.pmlngSelID, p.pmlngSelRound,
                                 p.pmstrFilter, p.pmlngSelLane, CopiesOf(p.pmintBusu));
    if (outcome.rows == 0) {
      cleanUp();
      Show(p, "");
      Tell(kNothingToPrint, ryvale::MsgIcon::kExclamation);
      return outcome;
    }
    const std::vector<ryvale::office::CertificateRow> rows = Mod6090::ReadRows(scratch);
    fs::path document;
    if (!ryvale::Step([&] {
          work = Mod6001::NewTempFolder();
          document = work / "kirokusho.docx";
          Mod6001::ZipEntries(document, tpl->MergePackage(rows));
        })) {
      cleanUp();
      return outcome;
    }
    Show(p, p.pmbolPreview ? "プレビューを準備しています..." : "印刷しています...");
    const ryvale::office::ActionResult act =
        p.pmbolPreview ? ryvale::office::Preview(document, p.waiting)
                       : ryvale::office::Print(document, p.printer, 1, p.waiting);
    cleanUp();
    if (!act.ok) {
      Show(p, act.message.substr(0, act.message.find('\n')));
      Tell(act.message, ryvale::MsgIcon::kExclamation);
      return outcome;
    }
    outcome.printed = true;
    Show(p, "処理が終了しました");
  } catch (const ryvale::LeaveProcedure&) {
    cleanUp();
  }
  return outcome;
}

}  // namespace Frm6090
