// The heat and lane counts of a round as every reader takes them: within the schema's limits
// whatever the file holds.

#include "core/round_counts.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ryvale::rounds {
namespace {

TEST(RoundCounts, CountsOutsideTheSchemaLimitsAreReadWithinThem) {
  const struct {
    std::optional<int64_t> stored;
    int heats, lanes0, lanes2;
  } cases[] = {
      {std::nullopt, 0, 0, 0},
      {-5, 0, 0, 0},
      {0, 0, 0, 0},
      {8, 8, 8, 8},
      {99, 99, 99, 99},
      {100, 99, 99, 100},
      {999, 99, 99, 999},
      {1000, 99, 99, 999},
      {99999999999, 99, 99, 999},
      {std::numeric_limits<int64_t>::min(), 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string what = c.stored ? std::to_string(*c.stored) : "Null";
    EXPECT_EQ(HeatCount(c.stored), c.heats) << what;
    EXPECT_EQ(LaneCount(c.stored, 0), c.lanes0) << what;
    EXPECT_EQ(LaneCount(c.stored, 1), c.lanes0) << what;
    EXPECT_EQ(LaneCount(c.stored, 2), c.lanes2) << what;
  }
  // Heats times lanes of any stored counts is an int.
  EXPECT_EQ(HeatCount(99999999999) * LaneCount(99999999999, 2), 99 * 999);
}

}  // namespace
}  // namespace ryvale::rounds
