#include "output/newspaper_text.h"

#include <cstdio>
#include <utility>

#include "core/error_handling.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/properties.h"
#include "core/relay_order.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/vb_format.h"
#include "core/width_kana.h"
#include "output/newspaper_words.h"
#include "ranking/field_ranking.h"
#include "ranking/overall_ranking.h"

namespace Frm9020 {

namespace {

using ryvale::Statement;
using ryvale::text_export::LineValue;
using ryvale::text_export::TextFile;

constexpr int kField = 2;
constexpr int kRelay = 1;

std::string Digits3(int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%03lld", static_cast<long long>(n));
  return buf;
}

// The index (from 1) of word in list, added at its end when it is not there yet.
size_t IndexOf(std::vector<std::string>& list, const std::string& word) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == word) return i + 1;
  }
  list.push_back(word);
  return list.size();
}

// One event and ranking group per row: the group is the three slot tables' groups run together
// (Null and empty alike are no group), the round the highest of its entries (relay slots when the
// event has no individual ones, 2 for a field event's rows); the entry pool and the excluded
// group left out.
constexpr const char* kEventsSql =
    "SELECT E.[ID], E.[部門名], E.[種目名], E.[種目種類], E.[タイム表示], E.[使用マスタID],"
    "       E.[計測単位0], E.[計測単位1], E.[計測単位2], J.[集計部門0], MAX(J.[ラウンド]), "
    "E.[表示順]"
    "  FROM [マスタ_実施競技] AS E"
    "  JOIN (SELECT E2.[ID] AS [種目ID],"
    "               IFNULL(R.[集計部門], '') || IFNULL(N.[集計部門], '')"
    "                 || IFNULL(F.[集計部門], '') COLLATE JET AS [集計部門0],"
    "               COALESCE(N.[ラウンド], R.[ラウンド], 2) AS [ラウンド]"
    "          FROM [マスタ_実施競技] AS E2"
    "          LEFT JOIN [マスタ_Rエントリー] AS R ON R.[種目ID] = E2.[ID]"
    "          LEFT JOIN [マスタ_エントリー] AS N ON N.[種目ID] = E2.[ID]"
    "          LEFT JOIN [マスタ_フィールド] AS F ON F.[種目ID] = E2.[ID]) AS J"
    "    ON J.[種目ID] = E.[ID]"
    " WHERE J.[ラウンド] <> 9 AND (J.[集計部門0] = '' OR J.[集計部門0] <> ?)"
    " GROUP BY E.[ID], J.[集計部門0]"
    " ORDER BY E.[表示順], J.[集計部門0] COLLATE JET, E.[ID]";

// "5123点" (0 gives "点"), "1㍍75", or the time with Japanese units.
std::string MarkText(const NewspaperEvent& e, const Statement& row, int col) {
  const std::optional<int64_t> mark = row.OptInt64(col);
  if (e.EventKind == kField) {
    if (!mark) return {};
    return ryvale::VbFormat(*mark, e.TimeDisplay == 2 ? "#\\点" : "0\\㍍00");
  }
  return Mod0000::FormatTimeJp(mark, e.TimeDisplay, e.TimingUnit);
}

// A row with a status has no place, whatever its place column holds: it is not listed.
const std::string kPlacedOnly = " AND IFNULL([失格棄権], '') = ''";

}  // namespace

Writer::Writer(ryvale::Database& db, ryvale::ProgressPanel* progress)
    : db_(db), progress_(progress) {}

void Writer::Set_GroupKey(std::string& division, std::string& remainder, NewspaperEvent& event) {
  DivisionWords w = SplitDivision(division);
  division = w.header;
  remainder = w.remainder;
  if (event.SortKey.size() < 9) event.SortKey.resize(9, '0');
  event.SortKey.replace(0, 3, Digits3(static_cast<int64_t>(IndexOf(HeaderWords, division))));
  const std::string r = Digits3(static_cast<int64_t>(IndexOf(Remainders, remainder)));
  event.SortKey.replace(event.SortKey.size() - 3, 3, r);
}

void Writer::Sort_EventList() {
  const size_t n = EventList.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (EventList[i].SortKey > EventList[j].SortKey) std::swap(EventList[i], EventList[j]);
    }
  }
}

Outcome Writer::OutputBest3(const std::filesystem::path& path) {
  Outcome outcome = Outcome::kNotWritten;
  TextFile out(ryvale::text_export::Layout::kFixed);
  ryvale::TracedVoid("Frm9020.OutputBest3", [&] {
    out.Clear();
    EventList.clear();
    const std::string excluded = Mod0140::Get_Property(db_, "集計除外部門");
    {
      Statement st = db_.Prepare(kEventsSql);
      st.BindAll(excluded);
      while (st.Step()) {
        NewspaperEvent e;
        e.SortKey = "000" + Digits3(st.Int64(11)) + "000";
        e.EventId = static_cast<int32_t>(st.Int64(0));
        e.Group = st.Text(9);
        std::string division = e.Group.empty() ? st.Text(1) : e.Group;
        std::string remainder;
        Set_GroupKey(division, remainder, e);
        e.HeaderWord = division;
        e.Remainder = remainder;
        e.EventName = st.Text(2);
        e.EventKind = static_cast<int>(st.OptInt64(3).value_or(0));
        e.TimeDisplay = static_cast<int>(st.OptInt64(4).value_or(0));
        e.MasterId = static_cast<int32_t>(st.OptInt64(5).value_or(0));
        e.Round = e.EventKind == kField ? 2 : static_cast<int>(st.OptInt64(10).value_or(2));
        if (e.Round >= 0 && e.Round <= 2) {
          e.TimingUnit = static_cast<int>(st.OptInt64(6 + e.Round).value_or(0));
        }
        EventList.push_back(std::move(e));
      }
    }
    if (EventList.empty()) {
      outcome = Outcome::kNoData;
      return;
    }
    Sort_EventList();
    if (progress_) {
      progress_->SetMax(static_cast<int>(EventList.size()));
      progress_->SetProgressValue(0);
    }
    out.Append("◇" + LineValue(Mod0140::Get_Property(db_, "競技会名")));
    out.EndLine();
    out.Append("（" + LineValue(Mod0140::Get_Property(db_, "競技場名")) + "）");
    std::string previous;
    for (size_t i = 0; i < EventList.size(); ++i) {
      const NewspaperEvent& e = EventList[i];
      if (e.HeaderWord != previous) {
        out.EndLine();
        out.Append("【" + LineValue(e.HeaderWord) + "】");
      }
      Mod0190::EntryCmptUpdate(db_, e.EventId, static_cast<int16_t>(e.Round), e.MasterId,
                               static_cast<int16_t>(e.EventKind));
      OutRec3(out, e);
      out.Append("\r");
      out.EndLine();
      if (progress_) progress_->SetProgressValue(static_cast<int>(i + 1));
      previous = e.HeaderWord;
    }
    outcome = Outcome::kWritten;
  });
  if (outcome != Outcome::kWritten) return outcome;
  return ryvale::text_export::WriteAndTell(out, path) ? Outcome::kWritten : Outcome::kNotWritten;
}

void Writer::OutRec3(TextFile& out, const NewspaperEvent& e) {
  const size_t mark = out.text().size();
  ryvale::TracedVoid("Frm9020.OutRec3", [&] {
    // Started again from the event's beginning when the operator retries.
    out.Truncate(mark);
    std::string sql;
    if (e.EventKind == kField) {
      Mod0110::RankField(db_, e.EventId);
      sql =
          "SELECT [順位], [競技者名], [所属], [都道府県], [備考], [記録] FROM [マスタ_フィールド]"
          " WHERE [種目ID] = ? AND [順位] <= 3";
      sql += kPlacedOnly;
    } else {
      Mod0110::RankAll(db_, e.EventId, e.Round);
      sql = "SELECT * FROM (" +
            Mod0200::QuerySql(e.EventKind == kRelay ? "トラック記録抽出リレー"
                                                    : "トラック記録抽出個人") +
            ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [総合順位] <= 3" + kPlacedOnly;
    }
    sql += " AND " + Mod0200::GroupKey() + " = ?";
    sql += e.EventKind == kField ? " ORDER BY [順位], [試技順], [ID]"
                                 : " ORDER BY [総合順位], [組], [画面表示順], [ID]";
    Statement st = db_.Prepare(sql);
    int p = 1;
    st.Bind(p++, e.EventId);
    if (e.EventKind != kField) st.Bind(p++, e.Round);
    st.Bind(p++, e.Group);
    const bool field = e.EventKind == kField;
    const int cPlace = field ? 0 : st.ColumnIndex("総合順位");
    const int cMark = field ? 5 : st.ColumnIndex("記録");
    const int cRemark = field ? 4 : st.ColumnIndex("備考");
    const int cKen = field ? 3 : st.ColumnIndex("都道府県");
    bool first = true;
    while (st.Step()) {
      if (first) {
        out.Append("▽" + LineValue(e.Remainder) + LineValue(Get_ShinbunShumoku(e.EventName)));
        first = false;
      }
      const int64_t place = st.Int64(cPlace);
      std::string text = Get_PlaceMark(place);
      const std::string ken = Mod0000::TrimSpaces(st.Text(cKen));
      std::string affiliation;
      if (e.EventKind == kRelay) {
        std::string team = st.Text("チーム名");
        std::string squeezed;
        for (char c : team) {
          if (c != ' ') squeezed += c;
        }
        text += ryvale::widthkana::ToWide(squeezed);
        if (!ken.empty()) text += "･" + st.Text(cKen);
        if (place == 1) {
          Mod0160::Set_OrderTbl(st);
          for (int leg = 1; leg <= 4; ++leg) {
            const int member = Mod0160::Get_MemberIdx(leg);
            if (member < 1) continue;
            affiliation += Get_ShinbunName(st.Text("競技者名" + std::to_string(member)), 0);
            if (leg < 4) affiliation += "・";
          }
        }
      } else {
        text += Get_ShinbunName(st.Text(field ? 1 : st.ColumnIndex("競技者名")), place);
        const std::string team = st.Text(field ? 2 : st.ColumnIndex("所属"));
        affiliation = ken.empty() ? team : team + "･" + ken;
      }
      if (!affiliation.empty()) text += "（" + affiliation + "）";
      if (place == 1) {
        text += MarkText(e, st, cMark);
        const std::string remark = st.Text(cRemark);
        if (!remark.empty()) text += "=" + remark;
      }
      out.Append(LineValue(text));
    }
  });
}

}  // namespace Frm9020
