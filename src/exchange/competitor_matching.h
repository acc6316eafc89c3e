#pragma once
// Competitor matching of the imports: links an imported entrant to the event's competitor master
// by bib, adding a competitor for a new bib and a disabled duplicate for a bib that belongs to
// someone else. One routine; the imports differ only in the options.
//
// Names are compared trimmed, cut to the master's 20 bytes and without the spaces between family
// and given name (our own exports lay names out with AlignName), so importing a file again, or
// our own export, adds no duplicate. An active competitor of the bib wins over a disabled one.
// A master is read once per matcher (one import run) and kept as the matcher writes it.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/database.h"

namespace ryvale::exchange {

struct CompetitorData {
  std::optional<int64_t> bib;
  std::string name;
  std::string reading;
  std::string grade;
  std::string affiliation;
  std::string affiliation_reading;
  std::string prefecture;
};

struct MatchOptions {
  // The entry import looks at active competitors only: a bib that the master has only as a
  // disabled row counts as new.
  bool disabled_alone_is_missing = false;
  // Relay runners carry no affiliation (and, from an entry file, no prefecture either).
  bool write_affiliation = true;
  bool write_prefecture = true;
  // The affiliation comes widened already (Mod0000::WidenShortText), as the caller writes it.
  bool affiliation_widened = false;
};

// The name as compared: trimmed, cut to 20 CP932 bytes, spaces removed.
std::string CompetitorNameKey(std::string_view name);

class CompetitorMatcher {
 public:
  explicit CompetitorMatcher(Database& db);

  // The entrant's [マスタ外]: true for a missing bib or no master (nothing written), for a bib
  // that belongs to another name (a disabled row is added or refreshed); false when the entrant
  // is the master's competitor (added or refreshed). A competitor found keeps the master's
  // spelling of the name (the file's name laid out otherwise, say with AlignName's blanks, is
  // the same person); `found` gets the texts the master holds for them after the refresh.
  bool Match(int64_t master, const CompetitorData& d, const MatchOptions& options = {},
             CompetitorData* found = nullptr);

  // The team row of a relay team (affiliation and reading, no person), added when missing.
  void EnsureTeamRow(int64_t master, const std::string& affiliation, const std::string& reading);

  // Masters whose rows this matcher added or changed.
  const std::set<int64_t>& ChangedMasters() const { return changed_; }

 private:
  struct Row {
    int64_t id;
    bool disabled;
    int64_t order;  // [無効] as the master is ordered by it (Null first)
    std::optional<std::string> cols[6];
  };
  // The statements, prepared when first needed (a run without a master needs none).
  void Prepare();
  // The master's competitors with the bib, in the order of [無効] and [ID].
  std::vector<Row>& Bib(int64_t master, int64_t bib);
  Database& db_;
  bool prepared_ = false;
  Statement find_;
  Statement insert_;
  Statement update_;
  Statement team_count_;
  Statement team_insert_;
  std::set<int64_t> changed_;
  std::map<int64_t, std::unordered_map<int64_t, std::vector<Row>>> masters_;
};

}  // namespace ryvale::exchange
