// The field rows of the federation files: horizontal jumps and throws (03LNG) with six trials,
// vertical jumps (04HIG) with thirty heights, and combined events (05DEC) with their points.

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "exchange/federation_output.h"
#include "exchange/field_input_sheet.h"
#include "output/excel/field_input.h"

namespace ryvale::exchange {

namespace {

std::string FieldSql() {
  return "SELECT * FROM (" + Mod0200::QuerySql("フィールド記録") + ") WHERE [種目ID] = ?";
}
constexpr const char* kFieldOrder = " ORDER BY [記録] DESC, [順位補正], [試技順]";

std::string MarkText(const Statement& st, const char* column, int time_display) {
  return Mod0000::TrimSpaces(Mod0000::FormatFieldMark(st.OptInt64(column), time_display));
}

}  // namespace

void FederationOutput::OutputCSV_03LNG(const std::filesystem::path& import_folder) {
  TracedVoid("Frm4080.OutputCSV_03LNG", [&] {
    const std::optional<FieldInputSheet> sheet = OpenFieldSheet(import_folder, false);
    const int64_t total =
        db_.QueryInt("SELECT COUNT(*) FROM (" + FieldSql() + ")", CurEventId).value_or(0);
    Statement st = db_.Prepare(FieldSql() + kFieldOrder);
    st.BindAll(CurEventId);
    int64_t written = 0;
    while (st.Step()) {
      const std::string class_text =
          ClassText(st.Text("集計部門"), CurDivision, Meet.ExcludedDivision);
      const std::string order = st.Text("試技順");
      const std::string mark = MarkText(st, "記録", CurTimeDisplay);
      const std::string official = MarkText(st, "公認記録", CurTimeDisplay);
      // A legal mark kept beside a status on a row without a mark goes with its wind too.
      const bool legal = !official.empty() && official != "記録なし";
      std::string wind, official_wind;
      if (!mark.empty() && CurWindMeasured) wind = WindText(st.OptInt64("風"));
      if ((!mark.empty() || legal) && CurWindMeasured) {
        official_wind = WindText(st.OptInt64("公認風"));
      }
      const Frm4080::SplitRemark remark = Frm4080::SeparateBiko(st.Text("備考"), NewRecordWords);
      const std::string remark_field = RemarkField(st.Text("失格棄権"), remark.rest);
      std::vector<std::string> f = Common(class_text);
      f.reserve(45);
      f.push_back(CurSpec);
      f.push_back(CurRoundName);
      f.push_back(CurQualifyText);
      f.push_back("");
      f.push_back(order);
      f.push_back(ShownPlace(st.Text("順位"), st.Text("失格棄権")));
      f.push_back("");
      f.push_back(st.Text("ナンバー"));
      f.push_back(st.Text("競技者名"));
      f.push_back("");
      f.push_back(HalfReading(st.Text("競技者名カナ")));
      f.push_back(st.Text("所属"));
      f.push_back("");
      f.push_back(Frm4080::CutSeibetsu(st.Text("学年")));
      f.push_back(Prefecture(st.Text("都道府県")));
      f.push_back(mark);
      f.push_back(remark.new_record);
      f.push_back(Star(wind));
      f.push_back("");
      f.push_back(remark_field);
      f.push_back("");
      bool taken = false;
      if (sheet) {
        FieldTrialRow t =
            sheet->Horizontal(order, mark, official, st.Text("失格棄権"),
                              Frm9430::PlausibleMarkLimit(CurEventName), CurWindMeasured);
        if (t.ok) {
          f.insert(f.end(), t.columns.begin(), t.columns.end());
          taken = true;
        } else {
          Note(t.prefix + CurDivision + " " + CurEventName + " 試技順" + order);
        }
      }
      if (!taken) {
        f.push_back(legal ? official : std::string());
        f.push_back(Star(official_wind));
      }
      f.resize(45);
      Line(f);
      RowDone(++written, total);
    }
  });
}

void FederationOutput::OutputCSV_04HIG(const std::filesystem::path& import_folder) {
  TracedVoid("Frm4080.OutputCSV_04HIG", [&] {
    const std::optional<FieldInputSheet> sheet = OpenFieldSheet(import_folder, true);
    // The header has thirty pairs: a workbook with another number of height columns has its
    // pairs cut or padded, and says so once.
    if (sheet && sheet->HeightColumns() != kFederationHeights) {
      Note("高さの列数が" + std::to_string(kFederationHeights) + "ではありません(" +
           std::to_string(sheet->HeightColumns()) + "列):" + CurDivision + " " + CurEventName);
    }
    const int64_t total =
        db_.QueryInt("SELECT COUNT(*) FROM (" + FieldSql() + ")", CurEventId).value_or(0);
    Statement st = db_.Prepare(FieldSql() + kFieldOrder);
    st.BindAll(CurEventId);
    int64_t written = 0;
    while (st.Step()) {
      const std::string class_text =
          ClassText(st.Text("集計部門"), CurDivision, Meet.ExcludedDivision);
      const std::string order = st.Text("試技順");
      const std::string mark = MarkText(st, "記録", CurTimeDisplay);
      const Frm4080::SplitRemark remark = Frm4080::SeparateBiko(st.Text("備考"), NewRecordWords);
      const std::string remark_field = RemarkField(st.Text("失格棄権"), remark.rest);
      std::vector<std::string> f = Common(class_text);
      f.reserve(91);
      f.push_back(CurRoundName);
      f.push_back(CurQualifyText);
      f.push_back("");
      f.push_back(order);
      f.push_back(ShownPlace(st.Text("順位"), st.Text("失格棄権")));
      f.push_back("");
      f.push_back(st.Text("ナンバー"));
      f.push_back(st.Text("競技者名"));
      f.push_back("");
      f.push_back(HalfReading(st.Text("競技者名カナ")));
      f.push_back(st.Text("所属"));
      f.push_back("");
      f.push_back(Frm4080::CutSeibetsu(st.Text("学年")));
      f.push_back(Prefecture(st.Text("都道府県")));
      f.push_back(mark);
      f.push_back(remark.new_record);
      f.push_back("");
      f.push_back(remark_field);
      f.push_back("");
      if (sheet) {
        FieldTrialRow t = sheet->Vertical(order, mark, remark_field);
        if (t.ok) {
          t.columns.resize(2 * kFederationHeights);
          f.insert(f.end(), t.columns.begin(), t.columns.end());
        } else {
          Note(t.prefix + CurDivision + " " + CurEventName + " 試技順" + order);
        }
      }
      f.resize(91);
      Line(f);
      RowDone(++written, total);
    }
  });
}

void FederationOutput::OutputCSV_05DEC() {
  TracedVoid("Frm4080.OutputCSV_05DEC", [&] {
    const int64_t total =
        db_.QueryInt("SELECT COUNT(*) FROM (" + FieldSql() + ")", CurEventId).value_or(0);
    Statement st = db_.Prepare(FieldSql() + kFieldOrder);
    st.BindAll(CurEventId);
    int64_t written = 0;
    while (st.Step()) {
      const std::string class_text =
          ClassText(st.Text("集計部門"), CurDivision, Meet.ExcludedDivision);
      const Frm4080::SplitRemark remark = Frm4080::SeparateBiko(st.Text("備考"), NewRecordWords);
      std::vector<std::string> f = Common(class_text);
      f.reserve(62);
      f.push_back(ShownPlace(st.Text("順位"), st.Text("失格棄権")));
      f.push_back("");
      f.push_back(st.Text("ナンバー"));
      f.push_back(st.Text("競技者名"));
      f.push_back("");
      f.push_back(HalfReading(st.Text("競技者名カナ")));
      f.push_back(st.Text("所属"));
      f.push_back("");
      f.push_back(Frm4080::CutSeibetsu(st.Text("学年")));
      f.push_back(Prefecture(st.Text("都道府県")));
      f.push_back(st.Text("記録"));
      f.push_back(remark.new_record);
      f.push_back(RemarkField(st.Text("失格棄権"), remark.rest));
      f.resize(62);
      Line(f);
      RowDone(++written, total);
    }
  });
}

}  // namespace ryvale::exchange
