#pragma once
// The generated large meet with each round's event kind, and the baseline that the results CSV
// and the federation files are measured against: every round ranked, its rows read by one
// prepared query, each row joined into a line and the lines encoded.

#include <cstdint>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/cp932.h"
#include "core/database.h"
#include "ranking/overall_ranking.h"
#include "ranking/ranking_wiring.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace ryvale::bench {

struct RankedMeet {
  test::TempDir dir;
  Database db;
  std::vector<test::MeetRound> rounds;
  std::vector<int> kinds;  // per round: its event's kind
  int64_t lines = 0;

  RankedMeet() {
    db = NewMeetFile(dir.path() / "large.qrl");
    rounds = test::BuildLargeMeet(db);
    InstallRankingHooks();
    for (const auto& r : rounds) {
      kinds.push_back(static_cast<int>(
          db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", r.event_id)
              .value_or(0)));
    }
  }
};

// One pass of the baseline with the statements of an individual and of a relay round (both bound
// to event and round); the encoded bytes. m.lines takes the number of lines.
inline int64_t RankAndReadRounds(RankedMeet& m, const std::string& individual,
                                 const std::string& relay) {
  int64_t lines = 0, bytes = 0;
  for (size_t i = 0; i < m.rounds.size(); ++i) {
    const auto& r = m.rounds[i];
    Mod0110::RankAll(m.db, r.event_id, r.round);
    Statement st = m.db.Prepare(m.kinds[i] == 1 ? relay : individual);
    st.BindAll(r.event_id, r.round);
    std::string text;
    while (st.Step()) {
      for (int c = 0; c < st.ColumnCount(); ++c) {
        if (c) text += ',';
        text += st.Text(c);
      }
      text += "\r\n";
      ++lines;
    }
    bytes += static_cast<int64_t>(cp932::Encode(text).size());
  }
  m.lines = lines;
  return bytes;
}

}  // namespace ryvale::bench
