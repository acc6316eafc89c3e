#include "exchange/federation_classes.h"

#include <map>
#include <set>
#include <tuple>

#include "core/text_utils.h"
#include "core/width_kana.h"
#include "exchange/import_rows.h"

namespace ryvale::exchange {
namespace {

// A class that shows a sex (男, 女, or the letters M, W of either width and case) names a
// division; one without (高校, オープン) may be a ranking group.
bool ShowsSex(std::string_view cls) {
  if (cls.find("男") != std::string_view::npos || cls.find("女") != std::string_view::npos) {
    return true;
  }
  for (char c : widthkana::ToNarrow(cls)) {
    if (c == 'M' || c == 'm' || c == 'W' || c == 'w') return true;
  }
  return false;
}

// The division of the one event of the line's event name whose slot holds the line's athlete:
// a track slot by round name, heat, lane and bib, a relay slot by round name, heat, lane and
// team, a road or field event's athlete by bib; where no such slot holds him, the one event of
// that name whose round of that name holds him in another slot (a file that moves him).
class SlotEvents {
 public:
  SlotEvents(Database& db, int kind) : kind_(kind) {
    const std::string round =
        " AND ((s.[ラウンド] = 0 AND IFNULL(e.[ラウンド呼称0], '') = ?5)"
        " OR (s.[ラウンド] = 1 AND IFNULL(e.[ラウンド呼称1], '') = ?5)"
        " OR (s.[ラウンド] = 2 AND IFNULL(e.[ラウンド呼称2], '') = ?5))";
    // ?6: the slot's heat and lane, or any slot of the round.
    const std::string slot = " AND (?6 = 0 OR (s.[組] = ?3 AND s.[レーン] = ?4))";
    switch (kind) {
      case 1:
        st_ = db.Prepare(
            "SELECT e.[ID], e.[部門名], '' FROM [マスタ_実施競技] AS e JOIN [マスタ_エントリー]"
            " AS s ON s.[種目ID] = e.[ID] WHERE e.[種目名] = ?1 AND s.[ナンバー] = ?2" +
            slot + round);
        break;
      case 2:
        st_ = db.Prepare(
            "SELECT e.[ID], e.[部門名], s.[チーム名] FROM [マスタ_実施競技] AS e JOIN"
            " [マスタ_Rエントリー] AS s ON s.[種目ID] = e.[ID] WHERE e.[種目名] = ?1"
            " AND ?2 IS NULL" +
            slot + round);
        break;
      case 6:
        st_ = db.Prepare(
            "SELECT e.[ID], e.[部門名], '' FROM [マスタ_実施競技] AS e JOIN [マスタ_エントリー]"
            " AS s ON s.[種目ID] = e.[ID] WHERE e.[種目名] = ?1 AND s.[ナンバー] = ?2"
            " AND s.[ラウンド] = 2");
        break;
      default:
        st_ = db.Prepare(
            "SELECT e.[ID], e.[部門名], '' FROM [マスタ_実施競技] AS e JOIN [マスタ_フィールド]"
            " AS s ON s.[種目ID] = e.[ID] WHERE e.[種目名] = ?1 AND s.[ナンバー] = ?2");
        break;
    }
  }

  std::optional<std::string> Find(const FederationLine& l) {
    const bool relay = kind_ == 2;
    if (relay ? TeamKey(l.team).empty() : !l.bib) return std::nullopt;
    std::set<int64_t> ids;
    std::string division;
    for (const bool in_slot : {true, false}) {
      st_.Reset();
      if (kind_ == 1 || relay) {
        st_.BindAll(l.event, l.bib, l.heat.value_or(1), l.lane.value_or(0), l.round, in_slot);
      } else if (in_slot) {
        st_.BindAll(l.event, l.bib);
      } else {
        break;
      }
      while (st_.Step()) {
        if (relay && TeamKey(st_.Text(2)) != TeamKey(l.team)) continue;
        ids.insert(st_.Int64(0));
        division = st_.Text(1);
      }
      st_.Reset();
      if (!ids.empty()) break;
    }
    if (ids.size() != 1) return std::nullopt;
    return division;
  }

 private:
  int kind_;
  Statement st_;
};

}  // namespace

std::vector<FederationLineEvent> FederationLineEvents(Database& db, const EventIndex& events,
                                                      int kind, const std::string& excluded,
                                                      const std::vector<FederationLine>& lines) {
  std::vector<std::optional<FederationLineEvent>> found(lines.size());
  // The classes each event name has in the file.
  std::set<std::pair<std::string, std::string>> named;
  for (const FederationLine& l : lines) named.emplace(l.event, l.cls);
  const bool excludes = !Mod0000::TrimSpaces(excluded).empty();
  SlotEvents slots(db, kind);
  for (size_t i = 0; i < lines.size(); ++i) {
    const FederationLine& l = lines[i];
    if (events.Find(l.cls, l.event)) {
      found[i] = FederationLineEvent{l.cls, std::nullopt};
      continue;
    }
    if (excludes && l.cls.size() > excluded.size() &&
        l.cls.compare(l.cls.size() - excluded.size(), excluded.size(), excluded) == 0) {
      const std::string division = l.cls.substr(0, l.cls.size() - excluded.size());
      if (events.Find(division, l.event) || named.count({l.event, division}) ||
          ShowsSex(division)) {
        found[i] = FederationLineEvent{division, excluded};
        continue;
      }
    }
    if (std::optional<std::string> division = slots.Find(l)) {
      found[i] = FederationLineEvent{*division, l.cls};
    }
  }

  // A round as the file's lines show it, whatever their heat.
  using RoundKey =
      std::tuple<std::string, std::string, std::string, std::string, std::string, std::string>;
  auto round_of = [&](const FederationLine& l, const std::string& cls) {
    return RoundKey{cls, l.event, l.round, l.date, l.time, l.qualify};
  };
  // The division each group class was found beside in a round; "" where two were.
  std::map<RoundKey, std::string> beside;
  for (size_t from = 0; from < lines.size();) {
    // A stretch of one heat: its lines follow each other, none in a lane taken before.
    size_t to = from + 1;
    std::set<int64_t> lanes;
    if (lines[from].lane.value_or(0) > 0) lanes.insert(*lines[from].lane);
    auto same_heat = [&](const FederationLine& a, const FederationLine& b) {
      return round_of(a, "") == round_of(b, "") && a.heat == b.heat;
    };
    while (to < lines.size() && same_heat(lines[from], lines[to])) {
      const int64_t lane = lines[to].lane.value_or(0);
      if (lane > 0 && !lanes.insert(lane).second) break;
      ++to;
    }
    std::set<std::string> divisions;
    for (size_t i = from; i < to; ++i) {
      if (found[i]) {
        divisions.insert(found[i]->division);
      } else if (ShowsSex(lines[i].cls)) {
        divisions.insert(lines[i].cls);
      }
    }
    if (divisions.size() == 1) {
      const std::string& division = *divisions.begin();
      for (size_t i = from; i < to; ++i) {
        const FederationLine& l = lines[i];
        if (found[i] || ShowsSex(l.cls) || l.cls == division) continue;
        found[i] = FederationLineEvent{division, l.cls};
        auto [at, added] = beside.try_emplace(round_of(l, l.cls), division);
        if (!added && at->second != division) at->second.clear();
      }
    }
    from = to;
  }

  std::vector<FederationLineEvent> out;
  out.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const FederationLine& l = lines[i];
    if (found[i]) {
      out.push_back(*found[i]);
      continue;
    }
    const auto at = ShowsSex(l.cls) ? beside.end() : beside.find(round_of(l, l.cls));
    if (at != beside.end() && !at->second.empty()) {
      out.push_back({at->second, l.cls});
    } else {
      out.push_back({l.cls, std::nullopt});
    }
  }
  return out;
}

}  // namespace ryvale::exchange
