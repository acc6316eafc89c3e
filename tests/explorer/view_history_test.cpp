#include "explorer/view_history.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ryvale::explorer {
namespace {

// A step and what the history reports after it.
struct Move {
  char step;        // 'a' add key, 'b' back, 'f' forward
  std::string key;  // added, or expected CurrentKey after a step
  bool back, forward;
};

void Play(clsHistry& h, const std::vector<Move>& moves) {
  int n = 0;
  for (const Move& m : moves) {
    SCOPED_TRACE("move " + std::to_string(++n) + " " + m.step + " " + m.key);
    if (m.step == 'a') {
      h.StackAdd(m.key);
    } else {
      if (m.step == 'b') {
        ASSERT_TRUE(h.BakEnabled());
        h.StackBack();
      } else {
        ASSERT_TRUE(h.FwdEnabled());
        h.StackFoward();
      }
      EXPECT_EQ(h.CurrentKey(), m.key);
    }
    EXPECT_EQ(h.BakEnabled(), m.back);
    EXPECT_EQ(h.FwdEnabled(), m.forward);
  }
}

TEST(ViewHistory, BackAndForwardThroughFourKeys) {
  clsHistry h;
  EXPECT_EQ(h.MaxCount(), 10);
  Play(h, {{'a', "A", false, false},
           {'a', "B", true, false},
           {'a', "C", true, false},
           {'a', "D", true, false},
           {'b', "C", true, true},
           {'b', "B", true, true},
           {'f', "C", true, true},
           {'f', "D", true, false}});
}

TEST(ViewHistory, BackToTheFirstKeyDisablesBack) {
  clsHistry h;
  Play(h, {{'a', "A", false, false},
           {'a', "B", true, false},
           {'a', "C", true, false},
           {'b', "B", true, true},
           {'b', "A", false, true},
           {'f', "B", true, true},
           {'a', "D", true, false}});
}

TEST(ViewHistory, ANewKeyAfterGoingBackDropsTheForwardEntries) {
  clsHistry h;
  Play(h, {{'a', "A", false, false},
           {'a', "B", true, false},
           {'a', "C", true, false},
           {'a', "D", true, false},
           {'b', "C", true, true},
           {'a', "E", true, false},
           {'b', "C", true, true},
           {'b', "B", true, true}});
  // D is gone: forward from B leads to C and then E.
  Play(h, {{'f', "C", true, true}, {'f', "E", true, false}});
}

TEST(ViewHistory, TwelveKeysKeepTheNineNewest) {
  clsHistry h;
  for (int i = 1; i <= 12; ++i) h.StackAdd("K" + std::to_string(i));
  std::vector<Move> moves;
  for (int i = 11; i >= 4; --i) moves.push_back({'b', "K" + std::to_string(i), i > 4, true});
  for (int i = 5; i <= 12; ++i) moves.push_back({'f', "K" + std::to_string(i), true, i < 12});
  Play(h, moves);
}

TEST(ViewHistory, SettingTheCountEmptiesTheRingButKeepsCurrentKey) {
  clsHistry h;
  Play(h, {{'a', "A", false, false}, {'a', "B", true, false}, {'b', "A", false, true}});
  h.SetMaxCount(10);
  EXPECT_FALSE(h.BakEnabled());
  EXPECT_FALSE(h.FwdEnabled());
  EXPECT_EQ(h.CurrentKey(), "A");
  EXPECT_EQ(h.RingPosition(), 0);
  EXPECT_EQ(h.Ring(), std::vector<std::string>(10));
  Play(h, {{'a', "X", false, false}, {'a', "Y", true, false}, {'b', "X", false, true}});
}

TEST(ViewHistory, ASmallRingStillWrapsInsideItsSlots) {
  clsHistry h;
  h.SetMaxCount(1);
  EXPECT_EQ(h.MaxCount(), 3);
  Play(h, {{'a', "A", false, false},
           {'a', "B", true, false},
           {'a', "C", true, false},
           {'b', "B", false, true},
           {'f', "C", true, false}});
}

// Back and forward pass over keys whose node has gone.
class HistorySkip : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* k : {"A", "B", "C", "D", "E"}) h.StackAdd(k);
  }
  bool Exists(const std::string& k) const { return !gone.count(k); }
  bool Back() {
    return h.StepBack([this](const std::string& k) { return Exists(k); });
  }
  bool Forward() {
    return h.StepForward([this](const std::string& k) { return Exists(k); });
  }
  clsHistry h;
  std::set<std::string> gone;
};

TEST_F(HistorySkip, StepsPassOverVanishedKeys) {
  gone = {"D", "B"};
  ASSERT_TRUE(Back());
  EXPECT_EQ(h.CurrentKey(), "C");
  EXPECT_TRUE(h.BakEnabled());
  ASSERT_TRUE(Back());
  EXPECT_EQ(h.CurrentKey(), "A");
  EXPECT_FALSE(h.BakEnabled());
  ASSERT_TRUE(Forward());
  EXPECT_EQ(h.CurrentKey(), "C");
  ASSERT_TRUE(Forward());
  EXPECT_EQ(h.CurrentKey(), "E");
  EXPECT_FALSE(h.FwdEnabled());
}

TEST_F(HistorySkip, NothingLeftBehindStaysPutAndDisablesThatWay) {
  ASSERT_TRUE(Back());  // D
  ASSERT_TRUE(Back());  // C
  gone = {"A", "B"};
  const auto ring = h.Ring();
  const auto position = h.RingPosition();
  EXPECT_FALSE(Back());
  EXPECT_EQ(h.CurrentKey(), "C");
  EXPECT_EQ(h.RingPosition(), position);
  EXPECT_EQ(h.Ring(), ring);
  EXPECT_FALSE(h.BakEnabled());
  EXPECT_TRUE(h.FwdEnabled());

  gone = {"A", "B", "D", "E"};
  EXPECT_FALSE(Forward());
  EXPECT_EQ(h.CurrentKey(), "C");
  EXPECT_FALSE(h.FwdEnabled());
  // Disabled directions do not move at all.
  EXPECT_FALSE(Back());
  EXPECT_EQ(h.RingPosition(), position);
}

}  // namespace
}  // namespace ryvale::explorer
