#pragma once
// Frm3050 "HTML出力" without its window: the five kinds of page and the web writer's parameters.

#include <string>

#include "core/progress.h"
#include "output/web/web_writer.h"
#include "output/writer_ports.h"

namespace Frm3050 {

// HtmlKbn 0 to 4, as the option buttons read.
inline constexpr const auto& kKindCaptions = ::Frm6120::kHtmlKbnCaptions;
inline constexpr const char* kHtmlFilter = "HTMLファイル(*.htm)|*.htm|すべてのファイル(*.*)|*.*";

// "先頭に各種目へのリンクをつける" exists for the results and start-list pages only.
inline bool IndexAllowed(int kind) {
  return kind == ryvale::output::kHtmlResult || kind == ryvale::output::kHtmlStartList;
}

struct Choice {
  int kind = ryvale::output::kHtmlResult;
  bool index = false;      // "先頭に各種目へのリンクをつける"
  bool dist_open = false;  // "オープンを着順に入れない"
};

// Every event of SelectedEvents and every round, written to fileName.
ryvale::output::HtmlParams Params(const Choice& choice, const std::string& fileName,
                                  ryvale::ProgressPanel* progress);

}  // namespace Frm3050
