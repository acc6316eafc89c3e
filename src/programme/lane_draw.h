#pragma once
// Lane-draw tables and seeded lane order (module Mod4000).
//
// A lane group text lists the lanes a heat's athletes take, best seed first: groups separated
// by ",", the lanes of one group by ":". Inside a group the lanes are drawn at random among the
// athletes of that group; when fewer athletes are left than the group has lanes, only its first
// lanes take part. The three tables are those of the technical rules TR20.4.3 to TR20.4.5.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Mod4000 {

// The captions of the heat-building dialog's rule list, in its order. The last one has no
// table: it stands for the traditional draw of the heat builder.
inline constexpr const char* kLaneRuleCaptions[4] = {
    "TR20.4.3 直線種目(100m･100mH･110mH等)",
    "TR20.4.4 200m",
    "TR20.4.5 400m･800m･4×400mまでのリレー",
    "〔国内〕 2024年改正前の従来ルール",
};
inline constexpr int kTraditionalRuleIndex = 3;

// The table row of the rule whose key (exactly 8 characters) begins ruleText, for `lanes` lanes;
// "" for any other text and for lanes below 1.
std::string LaneRuleTable(std::string_view ruleText, int32_t lanes);

// The lanes of one heat of `entrants` athletes, comma-separated, best seed's lane first.
// seedText is a rule caption or key, or a lane group text typed by the operator.
std::string SeedLaneShuffle(std::string_view seedText, int16_t entrants, int16_t lanes);

// The lanes of one group drawn in random order, each followed by ","; `remaining` athletes were
// still without a lane before this group.
std::string SeedLaneShuffle_Sub(std::string_view group, int16_t remaining);

// A lane text read as a number the way the seed order is read: blanks ignored, up to the first
// character that cannot belong to a number, rounded half to even. 0 when it holds no number;
// nullopt when the number lies outside the 16-bit range.
std::optional<int16_t> ReadLaneNumber(std::string_view text);

// What keeps a seed order typed by the operator from seating every athlete of a round of
// `lanes` lanes: the first lane it names twice, or one the round does not have, told as the
// operator reads it. Nothing for a rule caption or key, and for a lane that reads 0 (that one
// stops the build when an athlete reaches it).
std::optional<std::string> SeedOrderFault(std::string_view seedText, int32_t lanes);

// text split at every `sep`, empty parts kept ("" gives one empty part).
std::vector<std::string> SplitKeepingEmpty(std::string_view text, char sep);

}  // namespace Mod4000
