#include "explorer/menu_state.h"

#include <array>

#include "core/properties.h"

namespace ryvale::explorer {

namespace {

using P = StateProperty;
using T = StateTarget;

class Writer {
 public:
  explicit Writer(MenuState& s) : s_(s) {}
  Writer& Item(const std::vector<const char*>& names, P p, bool v) {
    for (const char* n : names) s_.writes.push_back({T::kMenuItem, n, p, v});
    return *this;
  }
  Writer& Button(const std::vector<const char*>& keys, P p, bool v) {
    for (const char* k : keys) s_.writes.push_back({T::kButton, k, p, v});
    return *this;
  }
  Writer& Control(const char* name, bool visible) {
    s_.writes.push_back({T::kControl, name, P::kVisible, visible});
    return *this;
  }

 private:
  MenuState& s_;
};

constexpr bool kOn = true;
constexpr bool kOff = false;

// The buttons both the no-competition and the competition state disable.
const std::vector<const char*> kCompetitionButtons{
    "戻る",     "進む", "最新情報", "印刷", "自動番編", "切り取り", "コピー",
    "貼り付け", "削除", "元に戻す", "設定", "エントリ", "記録入力"};

// One row of the view states: the value per view kind 1, 2, 4, 5, 6, 7, 8 as '1' on, '0' off,
// 'K' on only at the entry pool tab "K9", 'k' off only there.
struct ViewRow {
  T target;
  const char* name;
  P property;
  const char* cells;
};

constexpr std::array<int, 7> kViewDigits{1, 2, 4, 5, 6, 7, 8};

constexpr ViewRow kViewRows[] = {
    {T::kControl, "tabRound", P::kVisible, "0111000"},
    {T::kMenuItem, "mnuEdit", P::kVisible, "1111111"},
    {T::kMenuItem, "mnuEditDelRow", P::kEnabled, "1K01000"},
    {T::kMenuItem, "mnuEditDelMst", P::kVisible, "1000000"},
    {T::kMenuItem, "mnuEditDelEvent", P::kVisible, "0111000"},
    {T::kMenuItem, "mnuEditDelGameRec", P::kVisible, "0000010"},
    {T::kMenuItem, "mnuViewSort", P::kEnabled, "0001000"},
    {T::kMenuItem, "mnuInsert", P::kVisible, "1111111"},
    {T::kMenuItem, "mnuSetting", P::kVisible, "1111111"},
    {T::kMenuItem, "mnuSettingPrpCmpt", P::kEnabled, "1000000"},
    {T::kMenuItem, "mnuSettingCmptName", P::kEnabled, "0000000"},
    {T::kMenuItem, "mnuSettingPrpEvent", P::kEnabled, "0111000"},
    {T::kMenuItem, "mnuSettingPrpGameRec", P::kEnabled, "0000010"},
    {T::kMenuItem, "mnuTool", P::kVisible, "1111111"},
    {T::kMenuItem, "mnuToolPrint", P::kEnabled, "0k11000"},
    {T::kMenuItem, "mnuToolBanhen", P::kEnabled, "0110000"},
    {T::kMenuItem, "mnuToolRankField", P::kEnabled, "0001000"},
    {T::kMenuItem, "mnuToolShoshu", P::kEnabled, "0000110"},
    {T::kMenuItem, "mnuHanteiChecked0", P::kEnabled, "0111111"},
    {T::kMenuItem, "mnuHanteiChecked1", P::kEnabled, "0111111"},
    // Grid pop-up.
    {T::kMenuItem, "mnuPup1Bar0", P::kVisible, "1001011"},
    {T::kMenuItem, "mnuPup1DelCpt", P::kVisible, "1001011"},
    {T::kMenuItem, "mnuPup1Bar1", P::kVisible, "0101000"},
    {T::kMenuItem, "mnuPup1MstAdd", P::kVisible, "0101000"},
    {T::kMenuItem, "mnuPup1MstEdit", P::kVisible, "0101000"},
    {T::kMenuItem, "mnuPup1Bar2", P::kVisible, "0111000"},
    {T::kMenuItem, "mnuPup1Kirokusho", P::kVisible, "0111000"},
    {T::kMenuItem, "mnuPup1Kirokusho4", P::kVisible, "0110000"},
    {T::kMenuItem, "mnuPup1Kirokusho2", P::kVisible, "0111000"},
    {T::kMenuItem, "mnuPup1Kirokusho3", P::kVisible, "0111000"},
    {T::kMenuItem, "mnuPup1Bar3", P::kVisible, "0111000"},
    {T::kMenuItem, "mnuPup1Kirokuzumi", P::kVisible, "0011000"},
    {T::kMenuItem, "mnuPup1Entryzumi", P::kVisible, "0100000"},
    {T::kMenuItem, "mnuPup1Bar5", P::kVisible, "0100000"},
    {T::kMenuItem, "mnuPup1RCall", P::kVisible, "0100000"},
    {T::kMenuItem, "mnuPup1Bar6", P::kVisible, "0000100"},
    {T::kMenuItem, "mnuPup1Ent", P::kVisible, "0000100"},
    {T::kMenuItem, "mnuPup1Rec", P::kVisible, "0000100"},
    // Tree pop-up.
    {T::kMenuItem, "mnuPup2PrpCpt", P::kVisible, "1000000"},
    {T::kMenuItem, "mnuPup2PrpEvnt", P::kVisible, "0111000"},
    {T::kMenuItem, "mnuPup2PrpGameRec", P::kVisible, "0000010"},
    {T::kMenuItem, "mnuPup2Bar0", P::kVisible, "1111010"},
    {T::kMenuItem, "mnuPup2Bar1", P::kVisible, "1111010"},
    {T::kMenuItem, "mnuPup2DelCptM", P::kVisible, "1000000"},
    {T::kMenuItem, "mnuPup2DelEntM", P::kVisible, "0111000"},
    {T::kMenuItem, "mnuPup2DelGameRec", P::kVisible, "0000010"},
    // Toolbar.
    {T::kButton, "最新情報", P::kEnabled, "1111111"},
    {T::kButton, "印刷", P::kEnabled, "0k11000"},
    {T::kButton, "自動番編", P::kEnabled, "0110000"},
    {T::kButton, "削除", P::kEnabled, "1K01011"},
    {T::kButton, "設定", P::kEnabled, "1111110"},
    {T::kButton, "エントリ", P::kEnabled, "0110000"},
    {T::kButton, "記録入力", P::kEnabled, "0110000"},
    {T::kButton, "エントリ", P::kPressed, "0100000"},
    {T::kButton, "記録入力", P::kPressed, "0010000"},
    {T::kButton, "一括処理", P::kEnabled, "0111000"},
};

bool CellValue(char cell, bool at_pool_tab) {
  switch (cell) {
    case '1':
      return true;
    case 'K':
      return at_pool_tab;
    case 'k':
      return !at_pool_tab;
    default:
      return false;
  }
}

// The schema-date gate of MenuSet01: the ten photo-finish and exchange commands, then the
// federation data export (nullopt: left to the property gate).
struct SchemaGate {
  bool commands;
  std::optional<bool> federation_data;
};

SchemaGate GateFor(std::string_view schema) {
  if (schema == "2008/01/01" || schema == "2009/01/01" || schema == "2010/01/01") {
    return {true, std::nullopt};
  }
  if (schema == "2007/01/02") return {true, false};
  if (schema == "2006/01/26") return {false, false};
  if (schema > "2010/01/01") return {true, true};
  return {false, false};
}

}  // namespace

std::optional<bool> MenuState::Value(StateTarget target, std::string_view name,
                                     StateProperty property) const {
  std::optional<bool> value;
  for (const StateWrite& w : writes) {
    if (w.target == target && w.name == name && w.property == property) value = w.value;
  }
  return value;
}

void MenuState::Append(const MenuState& other) {
  writes.insert(writes.end(), other.writes.begin(), other.writes.end());
  clear_title = clear_title || other.clear_title;
  empty_main_grid = empty_main_grid || other.empty_main_grid;
}

MenuState MenuSet00() {
  MenuState s;
  Writer(s)
      .Control("treExplorer", kOn)
      .Control("tabRound", kOff)
      .Control("fraGrid0", kOn)
      .Control("lblTitle", kOn)
      .Item({"mnuViewBar1", "mnuViewRedraw", "mnuViewSort"}, P::kVisible, kOff)
      .Item({"mnuViewCpt"}, P::kEnabled, kOff)
      .Item({"mnuEdit", "mnuInsert"}, P::kVisible, kOff)
      .Item({"mnuSettingProperties", "mnuSettingOrderCmpt", "mnuSettingOrderEvent",
             "mnuSettingOrderGameRec", "mnuSettingPrpCmpt", "mnuSettingCmptName",
             "mnuSettingPrpEvent", "mnuSettingPrpGameRec"},
            P::kEnabled, kOff)
      .Item({"mnuSpecial", "mnuDenko"}, P::kVisible, kOff)
      .Item({"mnuViewBack", "mnuViewForward"}, P::kEnabled, kOff)
      .Item({"mnuTool", "mnuHantei", "mnuShinsei"}, P::kVisible, kOff)
      .Button(kCompetitionButtons, P::kEnabled, kOff)
      .Button({"エントリ", "記録入力"}, P::kPressed, kOff)
      .Button({"一括処理", "チェック"}, P::kEnabled, kOff);
  s.clear_title = true;
  s.empty_main_grid = true;
  Writer(s).Control("vsgChecker", kOff);
  return s;
}

MenuState MenuSetGround() {
  MenuState s;
  Writer(s).Item({"mnuDenko"}, P::kVisible, kOn);
  return s;
}

MenuState MenuSet01(std::string_view schema_version, std::string_view uncertified) {
  MenuState s;
  Writer w(s);
  // 1. Layout and menus.
  w.Control("treExplorer", kOn)
      .Control("tabRound", kOff)
      .Control("fraGrid0", kOn)
      .Control("lblTitle", kOn)
      .Item({"mnuFileBar0", "mnuViewBar1", "mnuViewRedraw", "mnuViewSort"}, P::kVisible, kOn)
      .Item({"mnuViewSort"}, P::kEnabled, kOff)
      .Item({"mnuViewCpt"}, P::kEnabled, kOn)
      .Item({"mnuEdit"}, P::kVisible, kOn)
      .Item({"mnuEditCut", "mnuEditCopy", "mnuEditPaste", "mnuEditDelRow"}, P::kEnabled, kOff)
      .Item({"mnuEditDelMst", "mnuEditDelEvent", "mnuEditDelGameRec"}, P::kVisible, kOff)
      .Item({"mnuInsert"}, P::kVisible, kOn)
      .Item({"mnuSettingProperties", "mnuSettingOrderCmpt", "mnuSettingOrderEvent",
             "mnuSettingOrderGameRec"},
            P::kEnabled, kOn)
      .Item(
          {"mnuSettingPrpCmpt", "mnuSettingCmptName", "mnuSettingPrpEvent", "mnuSettingPrpGameRec"},
          P::kEnabled, kOff)
      .Item({"mnuSpecial"}, P::kVisible, kOn)
      .Item({"mnuViewBack", "mnuViewForward"}, P::kEnabled, kOff)
      .Item({"mnuTool"}, P::kVisible, kOn)
      .Item({"mnuToolPrint", "mnuToolBanhen", "mnuToolRankField", "mnuToolShoshu"}, P::kEnabled,
            kOff)
      .Item({"mnuHantei"}, P::kVisible, kOn)
      .Item({"mnuHanteiChecked0", "mnuHanteiChecked1"}, P::kEnabled, kOff)
      .Item({"mnuShinsei"}, P::kVisible, kOn);
  // 2. An uncertified meet has no record application.
  w.Item({"mnuShinseiHeader", "mnuShinseiData"}, P::kEnabled, uncertified != "1");
  // 3. Toolbar.
  w.Button(kCompetitionButtons, P::kEnabled, kOff)
      .Button({"エントリ", "記録入力"}, P::kPressed, kOff)
      .Button({"一括処理"}, P::kEnabled, kOff)
      .Button({"チェック"}, P::kEnabled, kOn);
  // 4.
  s.Append(MenuSetGround());
  // 5.
  s.clear_title = true;
  s.empty_main_grid = true;
  w.Control("chkKana", kOff);
  // 6. What older schemas lack.
  const SchemaGate gate = GateFor(schema_version);
  w.Item({"mnuHanteiOnline", "mnuHanteiTime", "mnuHanteiJokyo", "mnuSpecialBest3",
          "mnuSpecialHanteiFile", "mnuSpecialImportData", "mnuSpecialExportSTL", "mnuSpecialMark5",
          "mnuSpecialImportMark5", "mnuSpecialAutoPG"},
         P::kEnabled, gate.commands);
  if (gate.federation_data) w.Item({"mnuShinseiData"}, P::kEnabled, *gate.federation_data);
  return s;
}

MenuState MenuSet01(Database& db, std::string_view schema_version) {
  return MenuSet01(schema_version, Mod0140::Get_Property(db, "非公認競技会"));
}

MenuState MenuSetView(int view_digit, std::string_view selected_tab) {
  MenuState s;
  int column = -1;
  for (size_t i = 0; i < kViewDigits.size(); ++i) {
    if (kViewDigits[i] == view_digit) column = static_cast<int>(i);
  }
  if (column < 0) return s;
  const bool at_pool_tab = selected_tab == "K9";
  for (const ViewRow& row : kViewRows) {
    s.writes.push_back(
        {row.target, row.name, row.property, CellValue(row.cells[column], at_pool_tab)});
  }
  return s;
}

MenuState MenuSet1() { return MenuSetView(1, ""); }
MenuState MenuSet2(std::string_view selected_tab) { return MenuSetView(2, selected_tab); }
MenuState MenuSet4() { return MenuSetView(4, ""); }
MenuState MenuSet5() { return MenuSetView(5, ""); }
MenuState MenuSet6() { return MenuSetView(6, ""); }
MenuState MenuSet7() { return MenuSetView(7, ""); }
MenuState MenuSet8() { return MenuSetView(8, ""); }

MenuState NoViewMenuState() {
  MenuState s;
  for (const ViewRow& row : kViewRows) {
    const bool every_view =
        std::string_view(row.cells).find_first_not_of('1') == std::string_view::npos;
    s.writes.push_back({row.target, row.name, row.property, every_view});
  }
  s.Append(TreeFocusMenuState());
  Writer w(s);
  for (const char* control : {"fraGrid0", "fraGrid1", "vsgChecker", "chkKana"}) {
    w.Control(control, kOff);
  }
  s.clear_title = true;
  s.empty_main_grid = true;
  return s;
}

MenuState TreeFocusMenuState() {
  MenuState s;
  Writer(s)
      .Button({"切り取り", "コピー", "貼り付け"}, P::kEnabled, kOff)
      .Item({"mnuEditCut", "mnuEditCopy", "mnuEditPaste"}, P::kEnabled, kOff);
  return s;
}

MenuState TabClickMenuState(std::string_view tab_key) {
  MenuState s = TreeFocusMenuState();
  const bool pool = tab_key == "K9";
  Writer(s)
      .Button({"印刷"}, P::kEnabled, !pool)
      .Button({"削除"}, P::kEnabled, pool)
      .Item({"mnuToolPrint"}, P::kEnabled, !pool)
      .Item({"mnuEditDelRow"}, P::kEnabled, pool);
  return s;
}

MenuState ViewMenuDropDownState(int view_digit) {
  const bool change = view_digit == 2 || view_digit == 4;
  const bool redraw = view_digit == 1 || view_digit == 2 || view_digit == 4 || view_digit == 5;
  MenuState s;
  Writer(s)
      .Item({"mnuViewChange"}, P::kEnabled, change)
      .Item({"mnuViewRedraw"}, P::kEnabled, redraw);
  return s;
}

MenuState HistoryMenuState(bool back, bool forward) {
  MenuState s;
  Writer(s)
      .Button({"進む"}, P::kEnabled, forward)
      .Item({"mnuViewForward"}, P::kEnabled, forward)
      .Button({"戻る"}, P::kEnabled, back)
      .Item({"mnuViewBack"}, P::kEnabled, back);
  return s;
}

}  // namespace ryvale::explorer
