#pragma once
// The meet every soak run plays: a 100m with two heats of 予選 and a 決勝 built from them, a
// 4x100mR final, a long jump, and a 200m whose kind and timing the event dialog changes; the
// entrants of the 100m and the long jump in two ranking groups (一般, 高校); a meet-record master
// holding an empty record of each track event and of the long jump for 一般. The events are set
// up through the event dialog's model; the entrants are put into their slots as a fixture does.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database.h"

namespace ryvale::soak {

struct MeetIds {
  int32_t m100 = 0;
  int32_t relay = 0;
  int32_t jump = 0;
  int32_t m200 = 0;
};

// The fixed shape of the meet.
inline constexpr int kHeats100 = 2;
inline constexpr int kLanes = 8;
inline constexpr int kJumpers = 10;
inline constexpr int kMaster = 1;
// The meet-record master: one record row of each track event and of the long jump for 一般,
// empty until a step types it; its words 大会新 and 大会タイ, judged with the wind.
inline constexpr int kRecordMaster = 1;
inline constexpr const char* kRecordGroup = "一般";

// Bibs: 100m 101..116 (lane l of heat h: 100 + 8 (h - 1) + l), reserves 117..124 in the
// master only; relay runners 201.. (team t's legs 200 + 4 (t - 1) + 1..4); jumpers 301..310;
// the 200m's runners 401..408.
inline int Bib100(int heat, int lane) { return 100 + kLanes * (heat - 1) + lane; }
// 一般 for odd bibs, 高校 for even ones.
inline const char* GroupOfBib(int bib) { return bib % 2 ? "一般" : "高校"; }
// The relay team of lane l: 岡山東高 .. 総社高校 (names of more than five characters or
// full-width ones, which the imports keep as they are).
std::string TeamName(int lane);

// Builds the meet into a new competition file made from the template.
MeetIds BuildMeet(const std::filesystem::path& file);
// The events of a meet file built by BuildMeet.
MeetIds ReadMeetIds(Database& db);

}  // namespace ryvale::soak
