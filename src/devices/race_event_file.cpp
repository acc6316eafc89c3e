#include "devices/race_event_file.h"

#include <unistd.h>

#include <cerrno>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "devices/photo_finish_dialogs.h"
#include "devices/scoreboard_files.h"
#include "views/grid_layout.h"

namespace ryvale::devices::Frm5050 {
namespace {

namespace fs = std::filesystem;

std::string CsvField(const std::string& value) {
  if (value.find_first_of(",\"") == std::string::npos) return value;
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void AppendLine(std::string& out, std::initializer_list<std::string> fields) {
  bool first = true;
  for (const std::string& f : fields) {
    if (HasControlCharacter(f)) throw ControlCharacterInText(f);
    if (!first) out += ',';
    out += CsvField(f);
    first = false;
  }
  out += "\r\n";
}

}  // namespace

std::vector<Race> StraightRaces(Database& db, int straight) {
  std::vector<Race> races;
  for (const StraightRound& r : StraightRounds(db, straight)) {
    for (size_t h = 1; h <= r.flags.size(); ++h) {
      races.push_back(
          {r.event_id, r.round, static_cast<int>(h), r.name + std::to_string(h) + "組"});
    }
  }
  return races;
}

std::string FileName(int straight) {
  return straight == 1 ? "RaceEvent_Back.csv" : "RaceEvent_Home.csv";
}

std::string FileText(Database& db, int straight,
                     const std::function<void(size_t, size_t)>& progress) {
  views::ReadSnapshot snapshot(db);
  const std::vector<Race> races = StraightRaces(db, straight);
  std::string out;
  for (size_t i = 0; i < races.size(); ++i) {
    const Race& race = races[i];
    const std::string number = std::to_string(i + 1);
    const std::string event = std::to_string(race.event_id);
    const std::string round = std::to_string(race.round);
    const std::string heat = std::to_string(race.heat);
    const std::vector<Frm7030::StartListLine> lines =
        Frm7030::StartListLines(db, {race.event_id, race.round, race.heat});
    if (lines.empty()) AppendLine(out, {number, event, round, heat, race.caption, "", "", "", ""});
    for (const Frm7030::StartListLine& l : lines) {
      AppendLine(out, {number, event, round, heat, race.caption, l.lane, l.bib, l.name, l.team});
    }
    if (progress) progress(i + 1, races.size());
  }
  return out;
}

Outcome Output(Database& db, const fs::path& folder, int straight,
               const std::function<void(size_t, size_t)>& progress) {
  TraceScope trace("Frm5050.cmdOutput_Click");
  Outcome outcome;
  std::error_code ec;
  if (folder.empty() || !folder.is_absolute() || !fs::is_directory(folder, ec)) {
    outcome.message = "出力先フォルダがありません: " + folder.string();
    return outcome;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    // Told in the words of every writer of an output file, with what to do.
    outcome.message = Mod0070::TargetFailureText(folder, errno);
    return outcome;
  }
  std::string text;
  std::string refused;
  const bool read = Traced("Frm5050.OutputFile", false, [&] {
    refused.clear();
    try {
      text = FileText(db, straight, progress);
    } catch (const ControlCharacterInText& e) {
      refused = ControlCharacterMessage(e);
    }
    return true;
  });
  if (!read) {
    outcome.message = "データを読めなかったため、出力しませんでした";
    return outcome;
  }
  if (!refused.empty()) {
    outcome.message = refused;
    return outcome;
  }
  if (text.empty()) {
    outcome.message = std::string(straight == 1 ? "バック" : "ホーム") +
                      "ストレートの競技がありません。順序設定を確認してください";
    return outcome;
  }
  const std::optional<std::string> bytes = cp932::TryEncode(text);
  if (!bytes) {
    outcome.message = "Shift-JIS で書けない文字があるため、出力しませんでした: " +
                      cp932::FirstUnencodable(text);
    return outcome;
  }
  const fs::path target = folder / FileName(straight);
  if (const int err = ReplaceFileWhole(target, *bytes)) {
    outcome.message = Mod0070::TargetFailureText(target, err);
    return outcome;
  }
  outcome.ok = true;
  outcome.written = target;
  outcome.message = "写真判定機種目設定ファイルを出力しました: " + target.string();
  return outcome;
}

}  // namespace ryvale::devices::Frm5050
