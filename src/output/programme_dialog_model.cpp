#include "output/programme_dialog_model.h"

#include "core/round_counts.h"
#include "office/office_service.h"
#include "output/print_commands.h"

namespace Frm3010 {

std::optional<int> ReadPageStart(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (negative) {
    v = -v;
    if (v == kReferenceCode || v == -1 || v == -2 || v == -3) return v;
    return std::nullopt;
  }
  if (v < 1) return std::nullopt;
  return v;
}

Route RouteFor(const Choice& c, bool frm6100Built) {
  Route r;
  r.writer = c.old_kbn == 1 && frm6100Built ? Writer::kFrm6100 : Writer::kFrm9460;
  Frm9460::Params& p = r.params;
  p.pmintKbn = c.daily ? Frm9460::kDaily : Frm9460::kProgram;
  p.pmlngRound = -1;
  p.pmbytTeamChk = 0;
  p.pmblnPage = c.page;
  p.pmintPageStart = c.page ? c.page_start : -1;
  if (c.page && c.page_start < 0) {
    if (c.page_start == kReferenceCode) {
      p.pmintKbn = Frm9460::kProgram;
      p.pmbytTeamChk = 2;
    } else {
      p.pmintKbn = Frm9460::kStartList;
      p.pmlngRound = -c.page_start - 1;
    }
    p.pmintPageStart = 1;
  }
  p.pmstrFileName = c.preview ? std::string() : c.file;
  p.pmlngEventID = 0;
  ryvale::output::ApplyTicks(c.ticks, p);
  if (!ReadingsAllowed(c.old_kbn)) {
    p.pmbytRubyName = 0;
    p.pmbytRubyTeam = 0;
  }
  p.pmintAfterAction = c.preview ? ryvale::office::kPreview : ryvale::office::kSaveOnly;
  p.pmintBusu = 1;
  p.pmblnNextDisp = false;
  p.pmblnSogo = true;
  p.pmstrTitle = "";
  p.pmstrFilter = "";
  p.pmintShigijun = false;
  return r;
}

std::optional<std::string> NothingToWrite(ryvale::Database& db, const Frm9460::Params& p,
                                          const std::vector<int32_t>& events) {
  const bool daily = p.pmintKbn == Frm9460::kDaily;
  if (!daily && p.pmintKbn != Frm9460::kStartList) return std::nullopt;
  std::vector<int32_t> ids;
  if (events.empty() || events[0] == 0) {
    ryvale::Statement all = db.Prepare("SELECT [ID] FROM [マスタ_実施競技]");
    while (all.Step()) ids.push_back(static_cast<int32_t>(all.Int64(0)));
  } else {
    for (const int32_t id : events) {
      if (id == 0) break;
      ids.push_back(id);
    }
  }
  ryvale::Statement ev = db.Prepare(
      "SELECT [種目種類], [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2]"
      " FROM [マスタ_実施競技] WHERE [ID] = ?");
  for (const int32_t id : ids) {
    ev.Reset();
    ev.BindAll(id);
    if (!ev.Step()) continue;
    const bool field = ev.OptInt64(0).value_or(0) == 2;
    for (int round = 0; round <= 2; ++round) {
      // The rounds the writer writes: every held round, or the one round of the start lists.
      if (!daily && round != p.pmlngRound) continue;
      const bool held = ryvale::rounds::HeatCount(ev.OptInt64(1 + round)) *
                                ryvale::rounds::LaneCount(ev.OptInt64(4 + round), round) >
                            0 ||
                        (round == 2 && field);
      if (!held) continue;
      if (daily ? Frm0000Print::HasResults(db, id, round)
                : Frm0000Print::HasEntrants(db, id, round)) {
        return std::nullopt;
      }
    }
  }
  const bool save = p.pmintAfterAction == ryvale::office::kSaveOnly;
  if (daily)
    return std::string(save ? Frm0000Print::kNoResultsToWrite : Frm0000Print::kNoResultsToPrint);
  return std::string(save ? Frm0000Print::kNothingToWrite : Frm0000Print::kNothingToPrint);
}

const char* SaveFilter(int oldKbn, bool frm6100Built) {
  return oldKbn == 1 && frm6100Built ? kDocFilter : kDocxFilter;
}

std::string DefaultFileName(int oldKbn, bool frm6100Built) {
  return oldKbn == 1 && frm6100Built ? "プログラム.doc" : "プログラム.docx";
}

}  // namespace Frm3010
