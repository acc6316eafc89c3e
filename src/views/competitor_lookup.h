#pragma once
// clsCmptADO: finds a competitor of one competitor master by bib number. The main window keeps
// one (CmptLookup), opened on the event's master by every drawing of a grid whose rows hold
// competitors; the savers look typed bibs up through it.
//
// Opening fixes the set of competitors looked at: those of the master stored by then (IDs are
// never reused, so the highest ID marks the moment). A lookup sees them as they are now
// (changed, disabled or deleted since) and finds the valid one with the bib, a shared bib by
// the lower ID; a competitor added later is found after the next opening. Opening costs one
// indexed read, and one prepared statement serves every lookup.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/database.h"

namespace ryvale::views {

class clsCmptADO {
 public:
  bool OutMst() const { return out_mst_; }
  bool NoMatch() const { return no_match_; }
  const std::string& Number() const { return number_; }
  const std::string& CmptName() const { return name_; }
  const std::string& CmptNameKana() const { return name_kana_; }
  const std::string& Grade() const { return grade_; }
  const std::string& Team() const { return team_; }
  const std::string& TeamKana() const { return team_kana_; }
  const std::string& Ken() const { return ken_; }

  // False when the master could not be read; the lookup then finds nothing.
  bool Cmpt_Open(Database& db, int32_t master_id);
  bool Cmpt_Close();
  // Takes in the competitors added since the opening. An error reaches the caller.
  bool Cmpt_Refresh();
  // The lookup by bib; the results describe the competitor, or are all "" with NoMatch.
  // Always false: the caller reads NoMatch.
  bool Cmpt_NumberGet(std::string_view number);
  // The competitor of the current row of an entry statement: idx 0 the individual columns,
  // 1..8 the runner columns of a relay row ("マスタ外3", "ナンバー3" ...). Always false.
  bool Cmpt_Get(const Statement& entry_row, int idx);

  bool IsOpen() const { return db_ != nullptr; }

 private:
  void Clear();
  bool Find(int64_t bib);
  void Load();

  bool out_mst_ = true;
  bool no_match_ = true;
  std::string number_, name_, name_kana_, grade_, team_, team_kana_, ken_;

  Database* db_ = nullptr;
  int32_t master_id_ = 0;
  int64_t last_id_ = 0;  // the highest competitor ID at opening
  Statement find_;
};

}  // namespace ryvale::views
