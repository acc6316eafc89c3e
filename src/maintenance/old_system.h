#pragma once
// The conversion of a competition of the old system (Frm9100 without its widgets): the old tables
// (A_Mst_..., A_Rec_Record) are read once into memory and converted in seven steps into a copy of
// the template, which takes the target's name only when every step has run and the result passed
// integrity_check. The old file is never written and cannot be the target.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/file_utils.h"
#include "core/progress.h"
#include "core/table_source.h"
#include "maintenance/rebuild.h"

namespace ryvale::maintenance {

inline constexpr const char* kConversionTitle = "旧システムデータ変換";
inline constexpr const char* kMsgConverting = "変換しています";
inline constexpr const char* kMsgConversionDone = "変換が完了しました";
inline constexpr const char* kMsgConversionFailed = "エラーのため変換ができませんでした";
inline constexpr const char* kMsgConversionLeftOut =
    "次のデータは変換できなかったため、変換先に入っていません。";

// What the window does for the conversion.
class ConversionWindow {
 public:
  virtual ~ConversionWindow() = default;
  virtual ProgressPanel& Progress() = 0;  // ctlProgress1
  virtual std::optional<std::string> AskTarget(const TargetDialog& dialog) = 0;
  virtual void PaintNow() {}
};

// "変換-" + the file name, ".mdb" (any case) made ".qrl".
std::string ProposedConversionName(const std::filesystem::path& old_file);

class OldSystemConversion {
 public:
  OldSystemConversion(ConversionWindow& window, std::filesystem::path program_folder);
  ~OldSystemConversion();

  std::string mstrReadFile;   // in: the old file
  std::string mstrWriteFile;  // out: the converted file, "" when this run made none

  // Frm9100.Timer1_Timer: asks for the target and converts; the window then closes.
  void Timer1_Timer();
  // The conversion proper into mstrWriteFile; true when every step ran.
  bool Data_Exchange();

  // The steps, over OldSystemDb (the old tables in memory) into the target copy.
  bool Exchange0();
  bool Exchange1();
  bool Exchange2();
  bool Exchange3();
  bool Exchange4();
  bool Exchange5();
  bool Exchange6();

  // What could not be converted (a row without its class or slot, a value refused).
  const std::vector<std::string>& LeftOut() const { return left_out_; }

 private:
  bool LoadOldTables();
  void Leave(const std::string& line);
  std::optional<DbValue> Text(const std::string& table, const std::string& column,
                              const DbValue& value, const std::string& where);

  ConversionWindow& window_;
  std::filesystem::path program_folder_;
  Database OldSystemDb;  // the old tables, in memory
  Database target_;      // the template copy being filled: the competition the steps write
  // The copy, a temporary file of the target's beside it (held while the conversion runs, so that
  // what a stopped conversion left goes at the next conversion into that target or its open).
  SideTemp temp_file_;
  std::filesystem::path temp_;
  bool code_layout_ = false;  // teams and prefectures as codes with their own tables
  std::vector<std::string> left_out_;
};

}  // namespace ryvale::maintenance
