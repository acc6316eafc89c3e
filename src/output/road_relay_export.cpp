#include "output/road_relay_export.h"

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/result_values.h"
#include "core/text_export.h"
#include "core/vb_format.h"

namespace Frm9440 {

namespace {

// A whole number zero-filled to `pattern`; "" for none; a value that is no whole number as it is
// stored.
std::string Digits(const ryvale::Statement& st, int col, const char* pattern) {
  switch (sqlite3_column_type(st.handle(), col)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return ryvale::VbFormat(st.Int64(col), pattern);
    default:
      return ryvale::text_export::LineValue(st.Text(col));
  }
}

}  // namespace

bool OutputResult(ryvale::Database& db, ryvale::ProgressPanel* progress,
                  const std::filesystem::path& file, int32_t eventId, int32_t round) {
  ryvale::text_export::TextFile out(ryvale::text_export::Layout::kFixed);
  const bool read = ryvale::Traced("Frm9440.OutputResult", false, [&] {
    out.Clear();
    ryvale::Statement st = db.Prepare(
        "SELECT Q.[着順], Q.[ナンバー], Q.[記録], COUNT(*) OVER (), Q.[失格棄権] FROM (" +
        Mod0200::QuerySql("トラック記録抽出個人") +
        ") AS Q WHERE Q.[種目ID] = ? AND Q.[ラウンド] = ? AND Q.[ナンバー] IS NOT NULL"
        " ORDER BY Q.[組], Q.[総合順補正], Q.[着順補正], Q.[画面表示順], Q.[ID]");
    st.BindAll(eventId, round);
    int64_t rows = 0, done = 0;
    while (st.Step()) {
      if (rows == 0) rows = st.Int64(3);
      const std::string time = Digits(st, 2, "00000000");
      // A row with a status keeps the place preset for its slot, but has none.
      out.Append(ryvale::ShownPlace(Digits(st, 0, "0000"), st.Text(4)) + Digits(st, 1, "0000") +
                 time + time);
      out.EndLine();
      ++done;
      if (progress) progress->SetProgressValue(static_cast<int>(done * 100 / rows));
    }
    return true;
  });
  if (!read) return false;
  return ryvale::text_export::WriteAndTell(out, file);
}

}  // namespace Frm9440
