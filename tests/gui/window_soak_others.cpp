// The window soak's writers beside the operator at the window: the photo-finish device sending a
// heat through the receiver on its port, and another copy of the program saving an entry on a
// connection of its own to the same file.

#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <random>

#include "core/prompter.h"
#include "devices/photo_finish.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/window_soak.h"
#include "soak/soak_operator.h"
#include "views/track_result_view.h"

namespace ryvale::test::window_soak {

using ryvale::Database;

namespace {

// A time of `steps` hundredths (a road race: seconds) as the device writes it and as the file
// stores it: 20.51 is 2051; a road time 1:03:17 is 10317.
struct DeviceTime {
  std::string text;
  int64_t stored = 0;
};
DeviceTime TimeOf(int64_t steps, bool road) {
  char buf[32];
  if (road) {
    const int64_t h = steps / 3600, m = steps / 60 % 60, s = steps % 60;
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(h),
                  static_cast<long long>(m), static_cast<long long>(s));
    return {buf, h * 10000 + m * 100 + s};
  }
  std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(steps / 100),
                static_cast<long long>(steps % 100));
  return {buf, steps};
}

// The boxes of the other copy, on its own screen: answered by their default button, noted.
class OtherCopyBoxes : public Prompter {
 public:
  OtherCopyBoxes() : before_(SetPrompter(this)) {}
  ~OtherCopyBoxes() override { SetPrompter(before_); }
  OtherCopyBoxes(const OtherCopyBoxes&) = delete;
  OtherCopyBoxes& operator=(const OtherCopyBoxes&) = delete;
  MsgAnswer Message(const std::string&, MsgButtons buttons, MsgIcon, const std::string&) override {
    return buttons == MsgButtons::kOk ? MsgAnswer::kOk : MsgAnswer::kNo;
  }
  int ErrorBox(const std::string& text) override {
    error_boxes.push_back(text);
    return 2;
  }
  void RestoreCursor() override {}
  std::vector<std::string> error_boxes;

 private:
  Prompter* before_;
};

}  // namespace

void WindowSoak::DeviceHeat(Frm0000& w, int n, std::set<soak::AthleteKey>& touched,
                            std::string& why) {
  gui::PhotoFinishStrip& device = w.PhotoFinish();
  if (!device.Connected()) {
    w.Commands().Item("mnuHanteiOnline")->trigger();
    Settle();
    if (!device.Connected()) {
      why = "the photo-finish receiver did not connect";
      return;
    }
  }
  // The operator sends what the strip names as the next race once it has followed the file
  // (within its two seconds): a round this copy built again since may come first again.
  device.link().FollowNextRace();
  if (device.link().next.EventId == 0) {
    // Every heat received: the operator marks them not received again, and the strip finds the
    // next race within its two seconds.
    {
      Database db(file_);
      Statement st = db.Prepare("SELECT [ID], [状況] FROM [マスタ_写真判定状況]");
      std::vector<std::pair<int64_t, std::string>> flags;
      while (st.Step()) flags.emplace_back(st.Int64(0), st.Text(1));
      for (auto& [id, text] : flags) {
        for (char& d : text)
          if (d >= '0' && d <= '9') d = static_cast<char>('0' + ((d - '0') & ~1));
        db.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ? WHERE [ID] = ?", text, id);
      }
    }
    for (int i = 0; i < 40 && device.link().next.EventId == 0; ++i) QTest::qWait(100);
    if (device.link().next.EventId == 0) return;
  }
  const devices::NextRaceState race = device.link().next;
  const int event = race.EventId, round = race.Round, heat = race.Heat;
  soak::MeetState before;
  {
    Database db(file_);
    before = soak::ReadState(db);
  }
  // The lanes of the heat's entrants, in the order they cross, with times a few hundredths
  // apart.
  std::vector<int> lanes;
  for (const soak::Slot& s : EntrySlots(before))
    if (s.event == event && s.round == round && s.heat == heat && (s.bib || !s.team.empty()))
      lanes.push_back(s.lane);
  if (lanes.empty()) return;
  std::mt19937 rng(static_cast<uint32_t>(std::abs(n)));
  std::shuffle(lanes.begin(), lanes.end(), rng);
  lanes.resize(std::min<size_t>(lanes.size(), 3 + std::abs(n) % 6));
  const bool road = event == kRoad;
  int64_t steps = road ? 3780 + rng() % 120 : (event == kRelay ? 3150 : 2050) + rng() % 40;
  std::string frames = "S\r\n";
  if (event == kRun)
    frames += "W," + std::string(n % 2 ? "+" : "-") + "1." + std::to_string(n % 10) + "\r\n";
  std::vector<std::pair<int, int64_t>> sent;  // lane, time stored
  for (size_t i = 0; i < lanes.size(); ++i) {
    steps += 1 + rng() % (road ? 40 : 30);
    const DeviceTime t = TimeOf(steps, road);
    frames +=
        "R," + std::to_string(i + 1) + "," + std::to_string(lanes[i]) + ",," + t.text + "\r\n";
    sent.emplace_back(lanes[i], t.stored);
  }
  frames += "E," + std::to_string(lanes.size()) + "\r\n";
  for (const soak::AthleteKey& k : HeatAthletes(before, event, round, heat)) touched.insert(k);
  // The lanes stand with the times sent.
  const auto stored = [&] {
    Database db(file_);
    for (const auto& [lane, time] : sent) {
      if (!db.QueryInt("SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?"
                       " AND [組] = ? AND [レーン] = ? AND [記録] = ?",
                       event, round, heat, lane, time))
        return false;
    }
    return true;
  };
  if (write(device_, frames.data(), frames.size()) != static_cast<ssize_t>(frames.size())) {
    why = "the device's heat could not be written to the port";
    return;
  }
  ++tally_.checks["a heat the device sent stands as sent"];
  // The wait ends on what the program did: the heat stored, or a box saying it was not taken.
  // Its bound only guards against a hang, however loaded the machine.
  const size_t boxes_before = boxes_ ? boxes_->shown.size() : 0;
  const auto refused = [&] {
    for (size_t i = boxes_before; boxes_ && i < boxes_->shown.size(); ++i) {
      const std::string& text = boxes_->shown[i].text;
      if (text.find("取り込みませんでした") != std::string::npos ||
          text.find("保存されず") != std::string::npos)
        return true;
    }
    return false;
  };
  for (int i = 0; i < 6000 && !refused(); ++i) {
    usleep(10000);
    device.receiver().Poll();
    Settle();
    if (stored()) {
      ++tally_.heats_received;
      soak::MeetState after;
      {
        Database db(file_);
        after = soak::ReadState(db);
      }
      for (const soak::AthleteKey& k : HeatAthletes(after, event, round, heat)) touched.insert(k);
      for (const soak::ResultRow& r : after.results)
        if (r.event == event && r.round == round && r.heat == heat) device_rows_.insert(r.id);
      return;
    }
  }
  why = "the device's heat of event " + std::to_string(event) + " round " + std::to_string(round) +
        " heat " + std::to_string(heat) + " was not stored as sent: " + frames;
}

void WindowSoak::OtherCopySaves(Frm0000& w, int n, std::set<soak::AthleteKey>& touched,
                                std::string& why) {
  n = std::abs(n);
  std::string node = w.Nav().CurrentNodeKey();
  std::string tab = w.Editor().view.RoundTabKey;
  if (node.rfind("C4", 0) != 0 || tab.size() != 2 || tab[0] != 'K') {
    node = "C4000016";
    tab = "K0";
  }
  const int event = EventOfNode(node), round = RoundOfTab(tab);
  soak::MeetState before;
  {
    Database db(file_);
    before = soak::ReadState(db);
  }
  const auto info = before.events.find(event);
  const int heats = info == before.events.end() ? 1 : std::max(1, info->second.heats[round]);
  const int heat = 1 + n % heats;
  const int place = 1 + n / 3 % 8;
  const bool relay = event == kRelay;
  const int kind = n % 3;
  const std::string key = kind == 0 ? "REC" : kind == 1 ? "SK" : relay ? "LANE" : "NUMBER";
  const int col = kind == 0 ? (relay ? views::relay_result_col::kRec : views::result_col::kRec)
                  : kind == 1
                      ? (relay ? views::relay_result_col::kStatus : views::result_col::kStatus)
                  : relay ? views::relay_result_col::kLane
                          : views::result_col::kNumber;
  const std::string text = TextFor(node, 0, key, std::to_string(heat) + "組", n + 13);
  for (const soak::AthleteKey& k : HeatAthletes(before, event, round, heat)) touched.insert(k);
  OtherCopyBoxes boxes;
  {
    soak::Operator other(file_);
    other.ShowTrack(event, tab);
    const int row = other.FirstDataRow() + (heat - 1) * 8 + place - 1;
    if (row >= other.Grid().Rows() || text.empty()) return;
    other.Type(row, col, text);
  }
  ++tally_.other_saves;
  soak::MeetState after;
  {
    Database db(file_);
    after = soak::ReadState(db);
  }
  for (const soak::AthleteKey& k : HeatAthletes(after, event, round, heat)) touched.insert(k);
  ++tally_.checks["the other copy's save shows no error box"];
  if (!boxes.error_boxes.empty())
    why = "an error box of the other copy: " + boxes.error_boxes.front();
}

}  // namespace ryvale::test::window_soak
