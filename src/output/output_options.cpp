#include "output/output_options.h"

#include "core/properties.h"

namespace ryvale::output {

const std::array<OptionBox, 13> kOptionBoxes{{
    {Option::kKaiPage, "chkKaiPage", "種目改ページ", "種目ごとに改ページする"},
    {Option::kBest8, "chkBest8", "ＴＲ上位枠出力", "タイムレース、フィールド上位書き込み欄"},
    {Option::kKenDisp, "chkKenDisp", "都道府県分割", "都道府県のスペースをつくる"},
    {Option::kRubyName, "chkRubyName", "氏名カナ", "氏名カナ"},
    {Option::kRubyTeam, "chkRubyTeam", "所属カナ", "所属カナ"},
    {Option::kDistOpen, "chkDistOpen", "オープン着順除外", "オープンを着順に入れない"},
    {Option::kKenMae, "chkKenMae", "都道府県前置", "所属の都道府県を前にする"},
    {Option::kPrtGR, "chkPrtGR", "大会記録表示", "大会記録を表示"},
    {Option::kSepRound, "chkSepRound", "ラウンド表示分割", "ラウンド表示を分割"},
    {Option::kDspTime, "chkDspTime", "競技開始時刻表示", "競技開始時刻表示"},
    {Option::kField, "chkField", "フィールド詳細欄", "フィールド詳細入力欄"},
    {Option::kPassDisp, "chkPassDisp", "ラウンド通過表示", "ラウンド通過表示(Q、q)"},
    {Option::kRetsu5, "chkRetsu", "リレー5列", "リレーを5列にする"},
}};

const OptionBox& Box(Option option) {
  for (const OptionBox& b : kOptionBoxes) {
    if (b.option == option) return b;
  }
  return kOptionBoxes[0];
}

std::vector<Option> ProgrammeDialogOptions() {
  std::vector<Option> out;
  for (const OptionBox& b : kOptionBoxes) out.push_back(b.option);
  return out;
}

std::vector<Option> PrintDialogOptions() {
  return {Option::kKenDisp, Option::kRubyName, Option::kRubyTeam, Option::kDistOpen,
          Option::kKenMae,  Option::kPrtGR,    Option::kPassDisp, Option::kRetsu5};
}

OptionTicks DefaultTicks(ryvale::Database& db, const std::vector<Option>& options) {
  OptionTicks ticks;
  for (Option o : options) ticks[o] = Mod0140::Get_Property(db, Box(o).property) == "1";
  return ticks;
}

void ApplyTicks(const OptionTicks& ticks, Frm9460::Params& p) {
  for (const auto& [option, on] : ticks) {
    switch (option) {
      case Option::kKaiPage:
        p.pmblnKaiPage = on;
        break;
      case Option::kBest8:
        p.pmblnBest8 = on;
        break;
      case Option::kKenDisp:
        p.pmblnKenDisp = on;
        break;
      case Option::kRubyName:
        p.pmbytRubyName = on ? 1 : 0;
        break;
      case Option::kRubyTeam:
        p.pmbytRubyTeam = on ? 1 : 0;
        break;
      case Option::kDistOpen:
        p.pmbytDistOpen = on ? 1 : 0;
        break;
      case Option::kKenMae:
        p.pmbytKenMae = on ? 1 : 0;
        break;
      case Option::kPrtGR:
        p.pmblnPrtGR = on;
        break;
      case Option::kSepRound:
        p.pmblnSepRound = on;
        break;
      case Option::kDspTime:
        p.pmblnDspTime = on;
        break;
      case Option::kField:
        p.pmblnField = on;
        break;
      case Option::kPassDisp:
        p.pmblnPassDisp = on;
        break;
      case Option::kRetsu5:
        p.pmintRetsu = on ? 5 : 4;
        break;
    }
  }
}

}  // namespace ryvale::output
