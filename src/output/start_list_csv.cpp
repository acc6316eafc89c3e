#include "output/start_list_csv.h"

#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/round_counts.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "output/text_listing_values.h"

namespace Frm9170 {

namespace {

using ryvale::Statement;

constexpr int kTrack = 0;
constexpr int kRelay = 1;
constexpr int kField = 2;

// The first round with heats and lanes; 2 when none has.
int FirstHeldRound(const Statement& ev, int heats0) {
  for (int r = 0; r < 3; ++r) {
    if (ryvale::rounds::HeatCount(ev.OptInt64(heats0 + r)) *
            ryvale::rounds::LaneCount(ev.OptInt64(heats0 + 3 + r), r) >
        0) {
      return r;
    }
  }
  return 2;
}

}  // namespace

SexWord SexOf(std::string_view division) {
  if (division.find("男") != std::string_view::npos) return {"男", "0"};
  if (division.find("女") != std::string_view::npos) return {"女", "1"};
  const std::string narrow = ryvale::widthkana::ToNarrow(division);
  if (narrow.find('M') != std::string::npos) return {"男", "0"};
  if (narrow.find('W') != std::string::npos) return {"女", "1"};
  return {};
}

std::string BibText(const Statement& row, int col) {
  switch (sqlite3_column_type(row.handle(), col)) {
    case SQLITE_INTEGER:
      return std::to_string(row.Int64(col));
    case SQLITE_FLOAT: {
      const double d = row.Double(col);
      const auto n = static_cast<int64_t>(d);
      return static_cast<double>(n) == d ? std::to_string(n) : std::string();
    }
    default:
      return {};
  }
}

std::string GetNameKana(ryvale::Database& db, int32_t eventId, std::string_view bib) {
  return ryvale::Traced("Frm9170.GetNameKana", std::string(), [&] {
    const std::string digits(bib);
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return std::string();
    }
    Statement st = db.Prepare(
        "SELECT C.[競技者名カナ] FROM [マスタ_競技者詳細] AS C"
        " INNER JOIN [マスタ_実施競技] AS E ON C.[マスタID] = E.[使用マスタID]"
        " WHERE E.[ID] = ? AND C.[ナンバー] = ? AND C.[無効] = 0 ORDER BY C.[ID]");
    st.BindAll(eventId, static_cast<int64_t>(std::stoll(digits)));
    if (!st.Step()) return std::string();
    return ryvale::output::HalfKana(st.Text(0));
  });
}

EntryWriter::EntryWriter(ryvale::Database& db, ryvale::ProgressPanel* progress)
    : db_(db), progress_(progress) {}

bool EntryWriter::OutputEntryMain(const std::filesystem::path& file, int32_t eventId,
                                  bool withKikaku) {
  const bool done = ryvale::Traced("Frm9170.OutputEntryMain", false, [&] {
    out_.Clear();
    std::vector<int32_t> events;
    if (eventId != 0) {
      events = {eventId, 0};
    } else {
      if (ryvale::SelectedEvents.empty() || ryvale::SelectedEvents[0] == 0) {
        Mod3030::SelectAllEvents(db_);
      }
      events = ryvale::SelectedEvents;
    }
    if (progress_) {
      progress_->SetMax(static_cast<int>(events.size()) - 1);
      progress_->SetProgressValue(0);
    }
    int done = 0;
    for (int32_t id : events) {
      if (id == 0) break;
      ryvale::Step([&] {
        Statement ev = db_.Prepare(
            "SELECT [ID], [種目種類], [使用マスタID], [部門名], [種目名], [規格],"
            " [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2]"
            " FROM [マスタ_実施競技] WHERE [ID] = ?");
        ev.BindAll(id);
        if (!ev.Step()) {
          throw ryvale::Error(3021, "種目がありません (ID " + std::to_string(id) + ")");
        }
        event_id_ = id;
        kind_ = static_cast<int>(ev.OptInt64(1).value_or(-1));
        division_ = ev.Text(3);
        event_name_ = ryvale::output::EventText(ev.Text(4), ev.Text(5), withKikaku);
        sex_ = SexOf(division_);
        const int round = FirstHeldRound(ev, 6);
        const auto master = static_cast<int32_t>(ev.OptInt64(2).value_or(0));
        ev = Statement();
        Mod0190::EntryCmptUpdate(db_, id, static_cast<int16_t>(round), master,
                                 static_cast<int16_t>(kind_));
        if (kind_ == kTrack || kind_ == kField) {
          OutputEntry1(round);
        } else if (kind_ == kRelay) {
          OutputEntry2(round);
        }
      });
      if (progress_) progress_->SetProgressValue(++done);
    }
    return true;
  });
  if (!done) return false;
  return ryvale::text_export::WriteAndTell(out_, file);
}

void EntryWriter::OutputEntry1(int round) {
  const size_t mark = out_.text().size();
  ryvale::TracedVoid("Frm9170.OutputEntry1", [&] {
    out_.Truncate(mark);
    const bool field = kind_ == kField;
    Statement st = db_.Prepare(
        field ? "SELECT 1, [試技順], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属],"
                " [所属カナ], [都道府県] FROM [マスタ_フィールド] WHERE [種目ID] = ?"
                " ORDER BY [試技順], [ID]"
              : "SELECT [組], [レーン], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属],"
                " [所属カナ], [都道府県] FROM [マスタ_エントリー]"
                " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [レーン], [ID]");
    st.Bind(1, event_id_);
    if (!field) st.Bind(2, round);
    while (st.Step()) {
      out_.Line({division_, sex_.word, event_name_, st.Text(0), st.Text(1), sex_.code,
                 BibText(st, 2), Mod0000::AlignName(st.Text(3), 10), st.Text(4), st.Text(5),
                 st.Text(6), st.Text(7), st.Text(8)});
    }
  });
}

void EntryWriter::OutputEntry2(int round) {
  const size_t mark = out_.text().size();
  ryvale::TracedVoid("Frm9170.OutputEntry2", [&] {
    out_.Truncate(mark);
    std::string sql = "SELECT [組], [レーン], [チーム名], [チーム名カナ], [都道府県]";
    for (const char* c : {"ナンバー", "競技者名", "競技者名カナ", "学年", "マスタ外"}) {
      for (int n = 1; n <= 8; ++n) sql += std::string(", [") + c + std::to_string(n) + "]";
    }
    sql +=
        " FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " ORDER BY [組], [レーン], [ID]";
    Statement st = db_.Prepare(sql);
    st.BindAll(event_id_, round);
    const bool stored_readings = ryvale::SchemaVersion >= "2008/01/01";
    constexpr int kBib = 5, kName = 13, kKana = 21, kGrade = 29, kOut = 37;
    while (st.Step()) {
      for (int n = 0; n < 8; ++n) {
        const std::string bib = BibText(st, kBib + n);
        std::string kana;
        if (stored_readings) {
          kana = st.Text(kKana + n);
        } else if (st.OptInt64(kOut + n).value_or(1) == 0) {
          kana = GetNameKana(db_, event_id_, bib);
        }
        out_.Line({division_, sex_.word, event_name_, st.Text(0), st.Text(1), sex_.code, bib,
                   Mod0000::AlignName(st.Text(kName + n), 10), kana, st.Text(kGrade + n),
                   st.Text(2), st.Text(3), st.Text(4)});
      }
    }
  });
}

}  // namespace Frm9170
