#pragma once
// The Excel templates of the program folder and what every Excel writer does with them: open a
// template, check that it holds what the writer needs, fill the competition's header cells,
// keep only the sheets made, save. A template that is missing or lacks a sheet, a name or a
// marker stops the writer with a message naming it, before anything is written.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/progress.h"
#include "office/xlsx/workbook.h"

namespace ryvale::excel {

inline constexpr const char* kTemplateBook = "Excel雛型.xlsx";
inline constexpr const char* kFieldInputVertical = "フィールド入力1.xlsx";
inline constexpr const char* kFieldInputHorizontal = "フィールド入力2.xlsx";
inline constexpr const char* kDummySheet = "dummy";

// The header names every output sheet with a head carries, and the property each is filled from.
struct HeaderName {
  const char* name;
  const char* property;
};
inline constexpr HeaderName kHeaderNames[] = {{"陸協名", "陸協名"},
                                              {"陸協コード", "陸協コード"},
                                              {"競技会名", "競技会名"},
                                              {"競技会コード", "大会コード"},
                                              {"主催団体", "主催団体"},
                                              {"競技場名", "競技場名"},
                                              {"競技場コード", "競技場コード"}};

// What a writer needs of one template sheet: its defined names (resolved on the sheet itself)
// and the marker texts it searches for.
struct SheetNeeds {
  std::string book;
  std::string sheet;  // "" the workbook's active sheet
  std::vector<std::string> names;
  std::vector<std::string> markers;
};

// Every sheet, name and marker the program uses, template by template.
const std::vector<SheetNeeds>& TemplateNeeds();
// The needs of one sheet (empty needs when the sheet is not listed).
SheetNeeds NeedsOf(std::string_view book, std::string_view sheet);

// The folder of the templates: the program's folder, or what a test set.
std::filesystem::path TemplateFolder();
void SetTemplateFolderForTesting(const std::filesystem::path& folder);
std::filesystem::path TemplatePath(std::string_view file);

// Opens a template and checks the sheets given; throws xlsx::XlsxError naming what is missing.
xlsx::Workbook OpenTemplate(std::string_view file, const std::vector<std::string>& sheets);
// "" when the sheet holds everything of `needs`, else what is missing, for the operator.
std::string MissingFrom(const xlsx::Workbook& wb, const SheetNeeds& needs);

// The seven header names of the sheet filled from the competition properties, in their order.
void FillHeaderNames(xlsx::Sheet& sheet, Database& db);
// Writes text into the named cell; an empty text clears it.
void SetNamed(xlsx::Sheet& sheet, std::string_view name, std::string_view text);

// Deletes every sheet not named in `keep`, selects the first kept one and saves the workbook.
void KeepAndSave(xlsx::Workbook& wb, const std::vector<std::string>& keep,
                 const std::filesystem::path& file);

// The end of a sheet output: `make` fills and saves a workbook, or answers false when there was
// nothing to output, which the operator is told; a spreadsheet error is shown. The progress ends
// at 100 either way. True when saved.
bool OutputBook(ProgressPanel& progress, const std::function<bool()>& make);

// The events `sql` reads from [マスタ_実施競技] (a SELECT with its WHERE), in
// their display order; only `event_id` unless it is 0.
Statement EventsInOrder(Database& db, std::string sql, int32_t event_id);

// Fills the progress bar when an output ends, however it ends.
class FullProgressAtEnd {
 public:
  explicit FullProgressAtEnd(ProgressPanel& p) : p_(p) {}
  ~FullProgressAtEnd() {
    p_.SetProgressValue(p_.Max());
    p_.Refresh();
  }
  FullProgressAtEnd(const FullProgressAtEnd&) = delete;
  FullProgressAtEnd& operator=(const FullProgressAtEnd&) = delete;

 private:
  ProgressPanel& p_;
};

}  // namespace ryvale::excel
