#pragma once
// The rows every new competition starts with: status codes, view counters, and the event and
// division names the event dialog offers with their presets.

#include <array>

namespace ryvale::schema {

// [番号テーブル] runs 1..kLastNumber: the largest heat, lane or trial-order count a round can have.
inline constexpr int kLastNumber = 999;

struct StatusCodeRow {
  const char* code;
  int display_order;
};
// Result lists leave out the codes from 4 on: withdrawn and absent.
inline constexpr std::array<StatusCodeRow, 5> kStatusCodes{{
    {"記ﾅｼ", 1},
    {"失格", 2},
    {"途棄", 3},
    {"棄権", 4},
    {"欠場", 5},
}};

// Ground conditions, then the time tables of the home straight, the back straight and the field.
inline constexpr std::array<int, 4> kViewCounterIds{0, 1, 2, 3};

// The event dialog's classes, as its option buttons number them.
namespace event_class {
inline constexpr int kTrack = 0;
inline constexpr int kRelay = 1;
inline constexpr int kField = 2;
inline constexpr int kCombined = 3;
inline constexpr int kRoad = 4;
}  // namespace event_class

inline constexpr int kSeconds = 0;  // "xx秒xx"
inline constexpr int kMinutes = 1;  // "xx分xx秒xx"

struct EventNameRow {
  const char* name;
  int event_class;
  int time_display;
  bool wind;
};
// Listed in this order. Hurdle and throw names match the dialog's 規格 lists.
inline constexpr EventNameRow kEventNames[] = {
    {"100m", event_class::kTrack, kSeconds, true},
    {"200m", event_class::kTrack, kSeconds, true},
    {"400m", event_class::kTrack, kSeconds, false},
    {"800m", event_class::kTrack, kMinutes, false},
    {"1500m", event_class::kTrack, kMinutes, false},
    {"3000m", event_class::kTrack, kMinutes, false},
    {"5000m", event_class::kTrack, kMinutes, false},
    {"10000m", event_class::kTrack, kMinutes, false},
    {"60mH", event_class::kTrack, kSeconds, true},
    {"80mH", event_class::kTrack, kSeconds, true},
    {"100mH", event_class::kTrack, kSeconds, true},
    {"100mYH", event_class::kTrack, kSeconds, true},
    {"100mJH", event_class::kTrack, kSeconds, true},
    {"110mH", event_class::kTrack, kSeconds, true},
    {"110mYH", event_class::kTrack, kSeconds, true},
    {"110mJH", event_class::kTrack, kSeconds, true},
    {"300mH", event_class::kTrack, kSeconds, false},
    {"400mH", event_class::kTrack, kSeconds, false},
    {"3000mSC", event_class::kTrack, kMinutes, false},
    {"4×100mR", event_class::kRelay, kSeconds, false},
    {"4×400mR", event_class::kRelay, kMinutes, false},
    {"3000mW", event_class::kTrack, kMinutes, false},
    {"5000mW", event_class::kTrack, kMinutes, false},
    {"10000mW", event_class::kTrack, kMinutes, false},
    {"10kmW", event_class::kRoad, kSeconds, false},
    {"20kmW", event_class::kRoad, kSeconds, false},
    {"ハーフマラソン", event_class::kRoad, kSeconds, false},
    {"マラソン", event_class::kRoad, kSeconds, false},
    {"走高跳", event_class::kField, kSeconds, false},
    {"棒高跳", event_class::kField, kSeconds, false},
    {"走幅跳", event_class::kField, kSeconds, true},
    {"三段跳", event_class::kField, kSeconds, true},
    {"砲丸投", event_class::kField, kSeconds, false},
    {"円盤投", event_class::kField, kSeconds, false},
    {"ハンマー投", event_class::kField, kSeconds, false},
    {"やり投", event_class::kField, kSeconds, false},
    {"ボール投", event_class::kField, kSeconds, false},
    {"十種競技", event_class::kCombined, kSeconds, false},
    {"八種競技", event_class::kCombined, kSeconds, false},
    {"七種競技", event_class::kCombined, kSeconds, false},
    {"四種競技", event_class::kCombined, kSeconds, false},
};

// Listed in this order, before every division that only events use (their IDs stay below 99).
inline constexpr const char* kDivisionNames[] = {
    "一般男子",     "一般女子",  "高校男子",  "高校女子",       "中学男子",
    "中学女子",     "小学男子",  "小学女子",  "少年男子A",      "少年男子B",
    "少年男子共通", "少年女子A", "少年女子B", "少年女子共通",   "成年男子",
    "成年女子",     "大学男子",  "大学女子",  "マスターズ男子", "マスターズ女子",
};

}  // namespace ryvale::schema
