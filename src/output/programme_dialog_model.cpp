#include "output/programme_dialog_model.h"

#include "office/office_service.h"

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

const char* SaveFilter(int oldKbn, bool frm6100Built) {
  return oldKbn == 1 && frm6100Built ? kDocFilter : kDocxFilter;
}

std::string DefaultFileName(int oldKbn, bool frm6100Built) {
  return oldKbn == 1 && frm6100Built ? "プログラム.doc" : "プログラム.docx";
}

}  // namespace Frm3010
