#pragma once
// Frm3010 "プログラム原稿出力" without its window: the page-start box, and which writer gets which
// parameters for the programme or the daily programme of the chosen events (SelectedEvents).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "output/output_options.h"
#include "output/programme_docx.h"

namespace Frm3010 {

inline constexpr const char* kCaption = "プログラム原稿出力";
inline constexpr const char* kOldCaption = "プログラム原稿出力(旧式)";
inline constexpr const char* kDocxFilter = "Wordファイル(*.docx)|*.docx|すべてのファイル(*.*)|*.*";
inline constexpr const char* kDocFilter = "Wordファイル(*.doc)|*.doc|すべてのファイル(*.*)|*.*";
inline constexpr const char* kPageStartMessage =
    "開始ページには1以上の数か、-1、-2、-3、-10を入力してください。";

// Codes of the page-start box (with page numbers ticked): the programme with the reference mark
// in brackets, and the start lists of round 0, 1 or 2 of the chosen events; each from page 1.
inline constexpr int kReferenceCode = -10;

// The page-start box read: a first page number from 1, or one of the codes -10, -1, -2, -3;
// nullopt for anything else.
std::optional<int> ReadPageStart(std::string_view text);

struct Choice {
  int old_kbn = 0;     // pmintOldKbn: 0 the Tool menu's dialog, 1 the old-style one
  bool daily = false;  // デイリープロ (else プログラム)
  bool page = false;   // page numbers
  int page_start = 1;  // ReadPageStart of the box
  ryvale::output::OptionTicks ticks;
  std::string file;      // the save box
  bool preview = false;  // プレビュー (else 出力)
};

enum class Writer { kFrm9460, kFrm6100 };

struct Route {
  Writer writer = Writer::kFrm9460;
  Frm9460::Params params;
};

// The old-style dialog writes the older .doc form when that writer is part of the program, and
// the .docx form until then.
Route RouteFor(const Choice& choice, bool frm6100Built);

// Why the document these parameters ask for would hold nothing of the chosen events (as
// SelectedEvents holds them; {0}: every event): the daily programme when none of their rounds
// holds a result, the start lists of a round when nobody is in that round of any of them. Told
// as the print dialog tells it, or, for a file to save, as a file not written. nullopt when there
// is something, and always for the programme, whose later rounds are sheets to fill in.
std::optional<std::string> NothingToWrite(ryvale::Database& db, const Frm9460::Params& p,
                                          const std::vector<int32_t>& events);

// The reading boxes ("氏名カナ", "所属カナ") are off in the old-style dialog.
inline bool ReadingsAllowed(int oldKbn) { return oldKbn == 0; }

const char* SaveFilter(int oldKbn, bool frm6100Built);
// The name the save dialog proposes while the form's own box is empty.
std::string DefaultFileName(int oldKbn, bool frm6100Built);

}  // namespace Frm3010
