#include "output/excel/excel_templates.h"

#include "core/file_utils.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "output/output_dialog_frame.h"

namespace ryvale::excel {

namespace fs = std::filesystem;

namespace {

fs::path& FolderOverride() {
  static fs::path folder;
  return folder;
}

std::vector<std::string> WithHeader(std::vector<std::string> names) {
  for (const HeaderName& h : kHeaderNames) names.insert(names.begin(), h.name);
  return names;
}

}  // namespace

const std::vector<SheetNeeds>& TemplateNeeds() {
  static const std::vector<SheetNeeds> needs = [] {
    std::vector<SheetNeeds> n;
    const std::vector<std::string> list_names =
        WithHeader({"タイトル", "署名1", "署名2", "署名3", "署名名称1", "署名名称2", "署名名称3"});
    n.push_back({kTemplateBook, "一覧表", list_names, {}});
    n.push_back({kTemplateBook, "一覧表8列", list_names, {}});
    n.push_back({kTemplateBook, "書式", {"個人種目", "リレー種目"}, {}});
    n.push_back({kTemplateBook, "書式8列", {"個人種目", "リレー種目"}, {}});
    for (int kind = 1; kind <= 5; ++kind) {
      n.push_back({kTemplateBook,
                   "記録用紙" + std::to_string(kind),
                   WithHeader({"種目名", "日付時刻"}),
                   {}});
    }
    n.push_back({kTemplateBook, "風力用紙", {"種目名", "競技会名", "日付"}, {}});
    n.push_back({kTemplateBook, "オーダー用紙", {}, {}});
    n.push_back(
        {kTemplateBook,
         "タイムテーブル1",
         {},
         {"<日付>", "<トラック>", "<D1>", "<フィールド>", "<D2>", "<順序番号>", "<部門>", "<種目>",
          "<規格>", "<ラウンド>", "<組数>", "<進出条件>", "<開始時刻>", "<招集時刻>"}});
    n.push_back({kTemplateBook,
                 "トラック風速",
                 {},
                 {"<競技会名>", "<日付>", "<D1>", "<部門>", "<種目>", "<規格>", "<ラウンド>",
                  "<組>", "<開始時刻>"}});
    n.push_back({kTemplateBook, "公認申請書", {}, {}});
    n.push_back({kTemplateBook, kDummySheet, {}, {}});
    n.push_back({kFieldInputVertical,
                 "",
                 {"種目名", "試技順", "最高記録", "順位", "高さ", "試技内容"},
                 {}});
    std::vector<std::string> horizontal{"種目名", "試技順", "記録最高", "順位", "風最高"};
    for (int k = 1; k <= 6; ++k) {
      horizontal.push_back("記録" + std::to_string(k));
      horizontal.push_back("風" + std::to_string(k));
    }
    n.push_back({kFieldInputHorizontal, "", horizontal, {}});
    return n;
  }();
  return needs;
}

SheetNeeds NeedsOf(std::string_view book, std::string_view sheet) {
  for (const SheetNeeds& n : TemplateNeeds()) {
    if (n.book == book && n.sheet == sheet) return n;
  }
  return {std::string(book), std::string(sheet), {}, {}};
}

fs::path TemplateFolder() {
  if (!FolderOverride().empty()) return FolderOverride();
  return Mod0000::SystemFolderPath(Mod0000::kCsidlProgramFiles);
}

void SetTemplateFolderForTesting(const fs::path& folder) { FolderOverride() = folder; }

fs::path TemplatePath(std::string_view file) { return TemplateFolder() / std::string(file); }

std::string MissingFrom(const xlsx::Workbook& wb, const SheetNeeds& needs) {
  const int index = needs.sheet.empty() ? wb.ActiveSheet() : wb.SheetIndex(needs.sheet);
  const std::string where = "雛型ファイル「" + needs.book + "」";
  if (index < 0) return where + "にシート「" + needs.sheet + "」がありません。";
  const xlsx::Sheet& s = wb.sheet(index);
  for (const std::string& name : needs.names) {
    if (!s.FindNamedRange(name)) {
      return where + "のシート「" + s.Name() + "」に名前「" + name + "」がありません。";
    }
  }
  for (const std::string& marker : needs.markers) {
    if (s.Find(marker, false).empty()) {
      return where + "のシート「" + s.Name() + "」に「" + marker + "」がありません。";
    }
  }
  return {};
}

xlsx::Workbook OpenTemplate(std::string_view file, const std::vector<std::string>& sheets) {
  const fs::path path = TemplatePath(file);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    throw xlsx::XlsxError("雛型ファイルが見つかりません。\n" + path.string());
  }
  xlsx::Workbook wb = [&] {
    try {
      return xlsx::Workbook::Open(path);
    } catch (const xlsx::XlsxError& e) {
      throw xlsx::XlsxError("雛型ファイルを読み込めません。\n" + path.string() + "\n" + e.what());
    }
  }();
  for (const std::string& sheet : sheets) {
    const std::string missing = MissingFrom(wb, NeedsOf(file, sheet));
    if (!missing.empty()) throw xlsx::XlsxError(missing);
  }
  return wb;
}

void SetNamed(xlsx::Sheet& sheet, std::string_view name, std::string_view text) {
  const xlsx::Range r = sheet.NamedRange(name);
  sheet.SetText(r.row1, r.col1, text);
}

void FillHeaderNames(xlsx::Sheet& sheet, Database& db) {
  for (const HeaderName& h : kHeaderNames) {
    SetNamed(sheet, h.name, Mod0140::Get_Property(db, h.property));
  }
}

void KeepAndSave(xlsx::Workbook& wb, const std::vector<std::string>& keep, const fs::path& file) {
  for (int i = wb.SheetCount() - 1; i >= 0; --i) {
    bool kept = false;
    for (const std::string& k : keep) kept |= wb.sheet(i).Name() == k;
    if (!kept) wb.DeleteSheet(i);
  }
  wb.SelectSheet(0);
  wb.Save(file);
}

bool OutputBook(ProgressPanel& progress, const std::function<bool()>& make) {
  bool saved = false;
  try {
    saved = make();
    if (!saved) {
      MsgBox(output::kNoData, MsgButtons::kOk, MsgIcon::kInformation);
    }
  } catch (const xlsx::XlsxError& e) {
    MsgBox(e.what(), MsgButtons::kOk, MsgIcon::kCritical);
  }
  progress.SetProgressValue(100);
  progress.Refresh();
  return saved;
}

Statement EventsInOrder(Database& db, std::string sql, int32_t event_id) {
  if (event_id != 0) sql += " AND [ID] = ?";
  sql += " ORDER BY [表示順]";
  Statement st = db.Prepare(sql);
  if (event_id != 0) st.BindAll(event_id);
  return st;
}

}  // namespace ryvale::excel
