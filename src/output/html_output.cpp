#include "output/html_output.h"

namespace Frm3050 {

ryvale::output::HtmlParams Params(const Choice& c, const std::string& fileName,
                                  ryvale::ProgressPanel* progress) {
  ryvale::output::HtmlParams p;
  p.pmintKbn = c.kind;
  p.pmstrFileName = fileName;
  p.pmlngEventID = 0;
  p.pmlngRound = -1;
  p.pmblnIndex = c.index && IndexAllowed(c.kind);
  p.pmbytDistOpen = c.dist_open ? 1 : 0;
  p.pmOwnerProgress = progress;
  return p;
}

}  // namespace Frm3050
