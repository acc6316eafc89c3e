#include "devices/scoreboard_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "editing/cell_values.h"
#include "explorer/explorer_tree.h"
#include "ranking/result_checks.h"
#include "views/field_result_view.h"
#include "views/grid_layout.h"
#include "views/track_result_view.h"

namespace ryvale::devices {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWindFormat = "+0\\.0;-0\\.0;0\\.0";

bool PlainExtension(std::string_view ext) {
  if (ext.empty() || ext.size() > 16) return false;
  for (const char c : ext) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!ok) return false;
  }
  return true;
}

// A control character inside a value would break the layout's fields and lines, or reach the
// scoreboard as it stands.
void AppendLine(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (const std::string_view f : fields) {
    if (HasControlCharacter(f)) throw ControlCharacterInText(f);
    if (!first) out += '\t';
    out += f;
    first = false;
  }
  out += "\r\n";
}

std::string Formatted(const Statement& st, int col, const std::string& format) {
  if (st.IsNull(col)) return std::string();
  if (format.empty()) return st.Text(col);
  return editing::FormatDigits(st.Text(col), format);
}

struct EventRow {
  bool found = false;
  int32_t master_id = 0;
  std::string title;
  int kind = 0;  // EventKind
  int time_display = 0;
  bool wind = false;
  std::string round_name;
  int heats = 0;
  int unit = 0;
};

EventRow ReadEvent(Database& db, int32_t event_id, int round) {
  EventRow ev;
  if (round < 0 || round > 2) return ev;
  const std::string r = std::to_string(round);
  // The round digit picks a fixed column name; nothing outside goes into the SQL.
  Statement st = db.Prepare(
      "SELECT [部門名], [種目名], [規格], [種目種類], [タイム表示], [風計測],"
      " [ラウンド呼称" +
      r + "], [組数" + r + "], [計測単位" + r + "], [使用マスタID] FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(event_id);
  if (!st.Step()) return ev;
  ev.found = true;
  ev.title = EventTitle(st.Text(0), st.Text(1), st.Text(2));
  ev.kind = static_cast<int>(st.OptInt64(3).value_or(0));
  ev.time_display = static_cast<int>(st.OptInt64(4).value_or(0));
  ev.wind = st.OptInt64(5).value_or(0) != 0;
  ev.round_name = st.Text(6);
  ev.heats = ryvale::rounds::HeatCount(st.OptInt64(7));
  ev.unit = static_cast<int>(st.OptInt64(8).value_or(0));
  ev.master_id = static_cast<int32_t>(st.OptInt64(9).value_or(0));
  return ev;
}

std::string HeatWind(Database& db, const ScoreboardRace& race) {
  const std::optional<std::string> wind = db.QueryText(
      "SELECT [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
      "   AND [風] IS NOT NULL",
      race.event_id, race.round, race.heat);
  return wind ? editing::FormatDigits(*wind, kWindFormat) : std::string();
}

void TrackResults(Database& db, const EventRow& ev, const ScoreboardRace& race, std::string& out) {
  const bool relay = ev.kind == 1;
  const views::TimeFormats formats = views::TrackTimeFormats(relay, ev.time_display, ev.unit);
  const std::string columns =
      relay ? "[着順], [レーン], '', [チーム名], [都道府県], [記録], [失格棄権]"
            : "[着順], [レーン], [ナンバー], [競技者名], [所属], [記録], [失格棄権]";
  Statement st =
      db.Prepare("SELECT " + columns + " FROM (" +
                 Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人") +
                 ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] IS NOT NULL"
                 " ORDER BY [着順補正], [画面表示順]");
  st.BindAll(race.event_id, race.round, race.heat);
  while (st.Step()) {
    AppendLine(out,
               {ShownPlace(st.Text(0), st.Text(6)), st.Text(1), st.Text(2), st.Text(3), st.Text(4),
                views::ShownTime(st.OptInt64(5), ev.time_display, 2 - ev.unit, formats.record),
                st.Text(6)});
  }
}

std::vector<Frm7030::StartListLine> TrackStartList(Database& db, const EventRow& ev,
                                          const ScoreboardRace& race) {
  const bool relay = ev.kind == 1;
  const std::string sql =
      relay ? "SELECT [レーン], '', [チーム名], [都道府県] FROM (" +
                  Mod0200::QuerySql("トラック記録レーン順リレー") +
                  ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [チーム名] IS NOT NULL"
            : "SELECT [レーン], [ナンバー], [競技者名], [所属] FROM (" +
                  Mod0200::QuerySql("トラック記録レーン順個人") +
                  ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
                  "   AND ([ナンバー] IS NOT NULL OR [競技者名] IS NOT NULL)";
  Statement st = db.Prepare(sql + " ORDER BY [レーン]");
  st.BindAll(race.event_id, race.round, race.heat);
  std::vector<Frm7030::StartListLine> lines;
  while (st.Step()) lines.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3)});
  return lines;
}

void FieldResults(Database& db, const EventRow& ev, const ScoreboardRace& race, std::string& out) {
  const std::string format = views::FieldMarkFormat(ev.time_display);
  // With wind measured the view shows an official mark beside the mark where the best mark's
  // wind was too strong: the board takes the official one where it is set.
  Statement st = db.Prepare(
      std::string("SELECT [順位], [試技順], [ナンバー], [競技者名], [所属], ") +
      (ev.wind ? "IFNULL([公認記録], [記録])" : "[記録]") + ", [失格棄権] FROM (" +
      Mod0200::QuerySql("フィールド記録") +
      // The file's own order, not the rank within each ranking group that [順位補正] holds.
      ") WHERE [種目ID] = ? ORDER BY CASE WHEN IFNULL([失格棄権], '') <> '' THEN 1"
      " WHEN [順位] IS NOT NULL THEN 0 ELSE 2 END, [順位], [失棄表示順], [記録] DESC, [試技順]");
  st.BindAll(race.event_id);
  while (st.Step()) {
    AppendLine(out, {ShownPlace(st.Text(0), st.Text(6)), st.Text(1), st.Text(2), st.Text(3),
                     st.Text(4), Formatted(st, 5, format), st.Text(6)});
  }
}

std::vector<Frm7030::StartListLine> FieldStartList(Database& db, const ScoreboardRace& race) {
  Statement st = db.Prepare(
      "SELECT [試技順], [ナンバー], [競技者名], [所属] FROM [マスタ_フィールド]"
      " WHERE [種目ID] = ? AND ([ナンバー] IS NOT NULL OR [競技者名] IS NOT NULL)"
      " ORDER BY [試技順]");
  st.BindAll(race.event_id);
  std::vector<Frm7030::StartListLine> lines;
  while (st.Step()) lines.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3)});
  return lines;
}

// The refusal of a text CP932 cannot hold, naming the character, the heat (its head line) and
// the row that holds it, so that the operator can find and mend it.
std::string UnencodableMessage(const std::string& text) {
  const std::string bad = cp932::FirstUnencodable(text);
  auto fields = [](std::string_view line, size_t from, size_t to) {
    std::string out;
    size_t i = 0;
    size_t pos = 0;
    for (;;) {
      const size_t tab = line.find('\t', pos);
      const std::string_view f =
          line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos);
      if (i >= from && i < to && !f.empty()) {
        if (!out.empty()) out += ' ';
        out += f;
      }
      if (tab == std::string_view::npos) break;
      pos = tab + 1;
      ++i;
    }
    return out;
  };
  std::string message = "Shift-JIS で書けない文字「" + bad + "」があるため、出力しませんでした。\n";
  std::string heat;
  for (size_t pos = 0, n = 0; pos < text.size(); ++n) {
    const size_t end = text.find("\r\n", pos);
    const std::string_view line(text.data() + pos,
                                (end == std::string::npos ? text.size() : end) - pos);
    // The head line: the kind word, the event, the round, the heat and the wind.
    if (n == 0) heat = fields(line, 1, 4);
    if (line.find(bad) != std::string_view::npos) {
      return message + heat + (n == 0 ? "" : ": " + fields(line, 0, SIZE_MAX));
    }
    if (end == std::string::npos) break;
    pos = end + 2;
  }
  return message + heat;
}

// Writes the file whole or not at all; what the operator is told on failure. The scoreboard
// reads only files of its own extensions, so a temporary file left by a crash is never taken for
// a race.
std::string WriteWhole(const fs::path& target, std::string_view bytes) {
  const int err = ReplaceFileWhole(target, bytes);
  return err ? Mod0070::TargetFailureText(target, err) : std::string();
}

}  // namespace

bool HasControlCharacter(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

std::string ShowControlCharacters(std::string_view value) {
  std::string out;
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string ControlCharacterMessage(const ControlCharacterInText& e) {
  return "制御文字を含むため、出力しませんでした: " + e.shown;
}

namespace Frm7030 {

std::string FileName(const ScoreboardRace& race, std::string_view ext) {
  if (race.event_id < 0 || race.event_id > 999999 || race.round < 0 || race.round > 9 ||
      race.heat < 0 || race.heat > 99 || !PlainExtension(ext)) {
    return std::string();
  }
  char name[32];
  std::snprintf(name, sizeof name, "%06d_%d_%02d.", static_cast<int>(race.event_id), race.round,
                race.heat);
  return name + std::string(ext);
}

std::vector<int> RaceHeats(Database& db, int32_t event_id, int round) {
  return Traced("Frm7020.Refresh_cboKumi", std::vector<int>{}, [&] {
    std::vector<int> heats;
    const EventRow ev = ReadEvent(db, event_id, round);
    if (!ev.found) return heats;
    if (ev.kind == 2) {
      if (round == 2) heats.push_back(1);
      return heats;
    }
    for (int h = 1; h <= ev.heats; ++h) heats.push_back(h);
    return heats;
  });
}

std::string RaceText(Database& db, ScoreboardKind kind, const ScoreboardRace& race) {
  const EventRow ev = ReadEvent(db, race.event_id, race.round);
  if (!ev.found)
    throw Error(errnum::kInvalidArgument,
                "種目が見つかりません (ID " + std::to_string(race.event_id) + ")");
  const bool result = kind == ScoreboardKind::kResult;
  const bool field = ev.kind == 2;
  const std::string wind =
      result && !field && ev.kind == 0 && ev.wind ? HeatWind(db, race) : std::string();
  std::string out;
  AppendLine(out, {result ? "競技結果" : "スタートリスト", ev.title, ev.round_name,
                   std::to_string(race.heat) + "組", wind});
  if (result) {
    field ? FieldResults(db, ev, race, out) : TrackResults(db, ev, race, out);
  } else {
    for (const Frm7030::StartListLine& l : field ? FieldStartList(db, race) : TrackStartList(db, ev, race))
      AppendLine(out, {l.lane, l.bib, l.name, l.team});
  }
  return out;
}

std::vector<Frm7030::StartListLine> StartListLines(Database& db, const ScoreboardRace& race) {
  const EventRow ev = ReadEvent(db, race.event_id, race.round);
  if (!ev.found) return {};
  return ev.kind == 2 ? FieldStartList(db, race) : TrackStartList(db, ev, race);
}

Outcome ExecOutput(Database& db, const ScoreboardSettings& settings, ScoreboardKind kind,
                   const std::vector<ScoreboardRace>& races) {
  TraceScope trace("Frm7030.ExecOutput");
  Outcome outcome;
  const bool result = kind == ScoreboardKind::kResult;
  const std::string& folder_text = result ? settings.FolderReslut : settings.FolderStLst;
  const std::string& ext = result ? settings.ExtReslut : settings.ExtStLst;
  if (races.empty()) {
    outcome.message = "出力する組がありません";
    return outcome;
  }
  const std::string refused = CheckScoreboardSettings(settings);
  if (!refused.empty()) {
    outcome.message = "電光掲示ファイル出力設定を確認してください: " + refused;
    return outcome;
  }
  const fs::path folder(folder_text);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    outcome.message = "出力先フォルダがありません: " + folder_text;
    return outcome;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    // Told in the words of every writer of an output file, with what to do.
    outcome.message = Mod0070::TargetFailureText(folder, errno);
    return outcome;
  }

  // The result checks, as before every output of results (a start list has no results to
  // check); the operator may stop here.
  Mod4060::IdList events, rounds, heats;
  auto add = [](Mod4060::IdList& list, int32_t v) {
    if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
  };
  for (const ScoreboardRace& race : races) {
    add(events, race.event_id);
    add(rounds, race.round);
    add(heats, race.heat);
  }
  if (result && !Mod4060::RankCheck(db, events, rounds, heats)) {
    outcome.message = "出力を中止しました";
    return outcome;
  }
  // The slots carry the competitors' current names and affiliations.
  try {
    Step([&] {
      for (const int32_t id : events) {
        for (const int32_t round : rounds) {
          const EventRow ev = ReadEvent(db, id, round);
          if (!ev.found) continue;
          Mod0190::EntryCmptUpdate(db, id, static_cast<int16_t>(round), ev.master_id,
                                   static_cast<int16_t>(ev.kind));
        }
      }
    });
  } catch (const LeaveProcedure&) {
    outcome.message = "出力を中止しました";
    return outcome;
  }

  // Every text first, so that a failing read leaves no file of the run written.
  std::vector<std::pair<fs::path, std::string>> files;
  std::string control;
  const bool read = Traced("Frm7030.OutRec1", false, [&] {
    files.clear();
    control.clear();
    views::ReadSnapshot snapshot(db);
    for (const ScoreboardRace& race : races) {
      const std::string name = FileName(race, ext);
      if (name.empty()) throw Error(errnum::kInvalidArgument, "組の番号が範囲外です");
      try {
        files.emplace_back(folder / name, RaceText(db, kind, race));
      } catch (const ControlCharacterInText& e) {
        control = ControlCharacterMessage(e);
        return true;
      }
    }
    return true;
  });
  if (!read) {
    outcome.message = "データを読めなかったため、出力しませんでした";
    return outcome;
  }
  if (!control.empty()) {
    outcome.message = control;
    return outcome;
  }
  for (auto& [path, text] : files) {
    std::optional<std::string> bytes = cp932::TryEncode(text);
    if (!bytes) {
      outcome.message = UnencodableMessage(text);
      return outcome;
    }
    text = std::move(*bytes);
  }
  for (const auto& [path, bytes] : files) {
    const std::string why = WriteWhole(path, bytes);
    if (!why.empty()) {
      outcome.message = why;
      if (!outcome.written.empty()) {
        outcome.message += "\n書き込み済み: " + std::to_string(outcome.written.size()) + " 件";
      }
      return outcome;
    }
    outcome.written.push_back(path);
  }
  outcome.ok = true;
  outcome.message = std::string(result ? "競技結果" : "スタートリスト") + "を " +
                    std::to_string(outcome.written.size()) + " 件出力しました: " + folder_text;
  for (const fs::path& p : outcome.written) outcome.message += "\n" + p.filename().string();
  return outcome;
}

}  // namespace Frm7030

ScoreboardPreset DenkoPreset(std::string_view node_key, std::string_view tab_key,
                             std::string_view heat_cell, int64_t field_marks) {
  ScoreboardPreset p;
  if (node_key.empty()) return p;
  p.event_id = static_cast<int32_t>(explorer::RecordId(node_key).value_or(0));
  const std::string view = Mod0000::KeyKind(node_key);
  auto tab_round = [&] {
    const std::string digits = Mod0000::DigitsOnly(tab_key.size() > 1 ? tab_key.substr(1) : "");
    return digits.empty() || digits.size() > 4 ? 0 : static_cast<int32_t>(std::stol(digits));
  };
  if (view == "2") {
    p.kind = ScoreboardKind::kStartList;
    p.round = tab_round();
  } else if (view == "4") {
    p.kind = ScoreboardKind::kResult;
    p.round = tab_round();
    if (!tab_key.empty() && tab_key.front() == 'K') {
      const std::string digits = Mod0000::DigitsOnly(heat_cell);
      if (!digits.empty() && digits.size() <= 4) p.kumi = static_cast<int32_t>(std::stol(digits));
    }
  } else if (view == "5") {
    p.kind = field_marks == 0 ? ScoreboardKind::kStartList : ScoreboardKind::kResult;
    p.round = 2;
  }
  return p;
}

int64_t FieldMarkCount(Database& db, int32_t event_id) {
  return Traced("Frm0000.mnuDenkoDenko_Click", int64_t{0}, [&] {
    return db
        .QueryInt(
            "SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [記録] IS NOT NULL",
            event_id)
        .value_or(0);
  });
}

}  // namespace ryvale::devices
