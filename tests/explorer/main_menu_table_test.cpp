#include "explorer/main_menu_table.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using ryvale::explorer::FindMenuEntry;
using ryvale::explorer::FindToolButton;
using ryvale::explorer::IsMenu;
using ryvale::explorer::MainMenuEntries;
using ryvale::explorer::MainToolbarEntries;
using ryvale::explorer::MainToolbarMenuEntries;
using ryvale::explorer::MenuEntry;
using ryvale::explorer::ToolStyle;

// The menus as the operator's manual lists them: "name|caption|shortcut|state", the state made
// of h (hidden), d (disabled), c (checked), n (no command); "name|-" for a separator.
const std::map<std::string, std::vector<std::string>>& ExpectedMenus() {
  static const std::map<std::string, std::vector<std::string>> menus = {
      {"",
       {"mnuFile|ファイル(&F)||", "mnuEdit|編集(&E)||", "mnuView|表示(&V)||",
        "mnuInsert|追加(&I)||", "mnuSetting|設定(&S)||", "mnuTool|ツール(&T)||",
        "mnuHantei|判定機(&L)||", "mnuDenko|電光I/F(&K)||", "mnuShinsei|申請(&R)||",
        "mnuSpecial|特別処理(&X)||", "mnuHelp|ヘルプ(&H)||", "mnuPup1|||h", "mnuPup2|||h"}},
      {"mnuFile",
       {"mnuFileNew|新規作成(&N)|Ctrl+N|", "mnuFileOpen|競技会を開く(&O)||", "mnuFileBar0|-",
        "mnuFileMRU(0)|||", "mnuFileMRU(1)|||", "mnuFileMRU(2)|||", "mnuFileMRU(3)|||",
        "mnuFileMRU(4)|||", "mnuFileMRU(5)|||", "mnuFileMRU(6)|||", "mnuFileMRU(7)|||",
        "mnuFileMRU(8)|||", "mnuFileMRU(9)|||", "mnuFileBar2|-", "mnuFileClose|終了(&X)||"}},
      {"mnuEdit",
       {"mnuEditUndo|元に戻す(&U)|Ctrl+Z|", "mnuEditBar0|-", "mnuEditCut|切り取り(&T)|Ctrl+X|",
        "mnuEditCopy|コピー(&C)|Ctrl+C|", "mnuEditPaste|貼り付け(&P)|Ctrl+V|",
        "mnuEditPasteSpecial|形式を選択して貼り付け(&S)||hn", "mnuEditBar1|-",
        "mnuEditDelRow|選択した行の削除||", "mnuEditBar2|-", "mnuEditDelMst|競技者マスタの削除||",
        "mnuEditDelEvent|競技種目の削除||", "mnuEditDelGameRec|大会記録マスタの削除||",
        "mnuEditBar3|-", "mnuEditMstAdd|競技者マスタへ登録||",
        "mnuEditMstEdit|競技者マスタへ更新反映||"}},
      {"mnuView",
       {"mnuViewToolbar|ツール バー(&T)||c", "mnuViewStatusBar|ステータス バー(&B)||c",
        "mnuViewExplBar|エクスプローラ バー(&E)||c", "mnuViewBar0|-", "mnuViewBack|前に戻る(&A)||",
        "mnuViewForward|次に進む(&F)||", "mnuViewBar1|-",
        "mnuViewChange|エントリー/記録入力切替(&C)||", "mnuViewSort|ソート||n", "mnuViewBar2|-",
        "mnuViewCpt|競技者ウインドウ(&K)||", "mnuViewBar3|-",
        "mnuViewRedraw|最新の情報に更新(&R)|F5|"}},
      {"mnuViewSort", {"mnuViewSortShigi|試技順||", "mnuViewSortKiroku|集計部門-記録順||"}},
      {"mnuInsert",
       {"mnuInsertCmpt|競技者マスタ(&C)||", "mnuInsertEvent|種目(&E)||",
        "mnuInsertGameRec|大会記録マスタ(&R)||"}},
      {"mnuSetting",
       {"mnuSettingOptions|基本設定(&P)||", "mnuSettingPageSetup|プリンタ設定(&U)||",
        "mnuSettingEnter|Enterキー動作(&E)||", "mnuSettingComplete|一括処理動作(&C)||",
        "mnuSettingBar1|-", "mnuSettingCmptName|マスタ名称の変更||",
        "mnuSettingOrderCmpt|競技者マスタの表示順序変更||",
        "mnuSettingOrderEvent|種目の表示順序変更||",
        "mnuSettingOrderGameRec|大会記録の表示順序変更||", "mnuSettingBar2|-",
        "mnuSettingPrpCmpt|競技者マスタ設定||", "mnuSettingPrpEvent|種目設定||",
        "mnuSettingPrpGameRec|大会記録マスタ設定||", "mnuSettingBar3|-",
        "mnuSettingProperties|競技会の設定(&I)||"}},
      {"mnuTool",
       {"mnuToolPrint|印刷(&P)|Ctrl+P|",
        "mnuToolBar0|-",
        "mnuToolBanhen|自動番組編成(&B)||",
        "mnuToolRankField|フィールド順位付け(&R)||",
        "mnuToolShoshu|招集時刻一括設定(&S)||",
        "mnuToolBar1|-",
        "mnuToolProg|プログラム原稿出力(&G)||",
        "mnuToolList|記録一覧表出力(&L)||",
        "mnuToolHTML|HTML出力(&H)||",
        "mnuToolTeamWord|所属別出力(&T)||",
        "mnuToolTimeTable|タイムテーブル原稿出力(&J)||",
        "mnuToolBar2|-",
        "mnuToolOrder|リレーオーダー用紙出力(&O)||",
        "mnuToolField|フィールド記録用紙出力(&F)||",
        "mnuToolTrackWind|トラック風速記録用紙出力(&W)||",
        "mnuToolBar3|-",
        "mnuToolComplete|一括処理(&K)||",
        "mnuToolBar4|-",
        "mnuToolMathClear|データ一括クリア(&M)||",
        "mnuToolBar5|-",
        "mnuToolCompress|データベースの最適化(&C)||",
        "mnuToolDBChange|データベース再構築(&D)||"}},
      {"mnuHantei",
       {"mnuHanteiOnline|接続(&I)||", "mnuHanteiOffline|切断(&O)||d", "mnuHanteiBar0|-",
        "mnuHanteiTime|順序設定(&T)||", "mnuSpecialHanteiFile|写真判定機種目設定ファイル出力(&F)||",
        "mnuHanteiJokyo|データ取得状況照会(&D)||", "mnuHanteiBar1|-",
        "mnuHanteiChecked0|記録済み設定(&C)||", "mnuHanteiChecked1|エントリー済み設定(&E)||",
        "mnuHanteiBar2|-", "mnuHanteiSetting|判定機設定(&S)||"}},
      {"mnuDenko",
       {"mnuDenkoDenko|電光掲示用ファイル出力|F12|",
        "mnuDenkoSettingDenko|電光掲示ファイル出力設定||"}},
      {"mnuShinsei",
       {"mnuShinseiDataChk|データチェック(&C)||", "mnuShinseiBar0|-",
        "mnuShinseiHeader|記録公認申請書出力(&A)||", "mnuShinseiData|陸連申請データ出力(&D)||"}},
      {"mnuSpecial",
       {"mnuSpecialCertif|記録証・賞状出力(&E)||h",
        "mnuSpecialSokuho|速報HTML自動出力(お試し中)(&Q)||",
        "mnuSpecialBar0|-",
        "mnuSpecialFinal|決勝レース出力(Access)||hn",
        "mnuSpecialBar1|-|h",
        "mnuSpecialBest3|Ardena新聞市民スポーツ欄用結果出力(テキスト)||",
        "mnuSpecialKiroku|記録ページ用データ出力(テキスト)||",
        "mnuSpecialCheck|エントリー確認表出力||h",
        "mnuSpecialProgOld|プログラム原稿出力(旧式)||h",
        "mnuSpecialNewRec|大会記録更新者抽出||",
        "mnuSpecialBar8|-",
        "mnuSpecialImportRikuren|陸連申請データインポート||",
        "mnuSpecialBar7|-",
        "mnuSpecialFieldExcel|フィールド入力Excelシート出力||",
        "mnuSpecialImpExcel|フィールド入力Excelシート読込||",
        "mnuSpecialBar2|-",
        "mnuSpecialImportData|ＣＳＶデータインポート(&I)||",
        "mnuSpecialExportSTL|ＣＳＶデータエクスポート(&O)||",
        "mnuSpecialBar3|-",
        "mnuSpecialMark5|MARK5データ出力(テキスト)||",
        "mnuSpecialImportMark5|MARK5インポート||",
        "mnuSpecialBar9|-",
        "mnuSpecialNANS|NANS簡易データ出力||",
        "mnuSpecialBar10|-",
        "mnuSpecialExportEKD|駅伝用データ出力||",
        "mnuSpecialBar4|-",
        "mnuSpecialAutoPG|自動プログラム編成||",
        "mnuSpecialRanking|ランキング用データ出力||h",
        "mnuSpecialRankMatch|ランキングデータマッチング||h",
        "mnuSpecialTimeTable|競技順序原稿出力||hn",
        "mnuSpecialBar5|-|h",
        "mnuSpetialHoshu|保守用||hn"}},
      {"mnuSpetialHoshu",
       {"mnuSpecialWorkFolderOpen|作業フォルダへGo!||", "mnuSpecialAccessOpen|Accessで開く||",
        "mnuSpetialGetData|最適化＆フォルダごといただき||",
        "mnuSpetialSendHantei|判定機送信シミュレーション||",
        "mnuSpetialNansCsv|NANSフィールドCSV取込||", "mnuSpecialBar6|-", "mnuSpetialTest|Test||"}},
      {"mnuHelp",
       {"mnuHelpContents|目次(&C)||h", "mnuHelpSearchForHelpOn|トピックの検索(&S)...||h",
        "mnuHelpBar0|-|h", "mnuHelpAbout|バージョン情報(&A)||"}},
      {"mnuPup1",
       {"mnuPup1Cut|切り取り(&T)||",
        "mnuPup1Copy|コピー(&C)||",
        "mnuPup1Paste|貼り付け(&P)||",
        "mnuPup1Bar0|-",
        "mnuPup1DelCpt|選択した行の削除||",
        "mnuPup1Bar1|-",
        "mnuPup1MstAdd|競技者マスタへ登録||",
        "mnuPup1MstEdit|競技者マスタへ更新反映||",
        "mnuPup1Bar2|-",
        "mnuPup1Kirokusho|記録証出力||",
        "mnuPup1Kirokusho4|記録証出力(4部)||",
        "mnuPup1Kirokusho2|記録証2||n",
        "mnuPup1Kirokusho3|記録証3||n",
        "mnuPup1Bar3|-",
        "mnuPup1Kirokuzumi|記録済||",
        "mnuPup1Entryzumi|エントリー済||",
        "mnuPup1Bar4|-|h",
        "mnuPup1Sort|ソート||hn",
        "mnuPup1Bar5|-",
        "mnuPup1RCall|出場||",
        "mnuPup1Bar6|-",
        "mnuPup1Ent|エントリー||",
        "mnuPup1Rec|記録入力||"}},
      {"mnuPup1Kirokusho2", {"mnuPup1Kirokusho21|1部||", "mnuPup1Kirokusho24|4部||"}},
      {"mnuPup1Kirokusho3", {"mnuPup1Kirokusho31|1部||", "mnuPup1Kirokusho34|4部||"}},
      {"mnuPup1Sort", {"mnuPup1SortShigi|試技順||n", "mnuPup1SortKiroku|集計部門-記録順||n"}},
      {"mnuPup2",
       {"mnuPup2PrpCpt|競技者マスタの設定(&R)||", "mnuPup2PrpEvnt|種目設定(&R)||",
        "mnuPup2PrpGameRec|大会記録マスタの設定(&R)||", "mnuPup2Bar0|-",
        "mnuPup2AddCpt|競技者マスタの追加||", "mnuPup2AddEvnt|種目の追加||",
        "mnuPup2AddGameRec|大会記録マスタの追加||", "mnuPup2Bar1|-",
        "mnuPup2DelCptM|競技者マスタの削除||", "mnuPup2DelEntM|種目の削除||",
        "mnuPup2DelGameRec|大会記録マスタの削除||"}},
  };
  return menus;
}

std::string Describe(const MenuEntry& e) {
  std::string state;
  if (e.Has(ryvale::explorer::kMenuHidden)) state += 'h';
  if (e.Has(ryvale::explorer::kMenuDisabled)) state += 'd';
  if (e.Has(ryvale::explorer::kMenuChecked)) state += 'c';
  if (e.Has(ryvale::explorer::kMenuNoCommand)) state += 'n';
  std::string s = std::string(e.name) + "|" + std::string(e.caption);
  if (e.IsSeparator()) return state.empty() ? s : s + "|" + state;
  return s + "|" + std::string(e.shortcut) + "|" + state;
}

TEST(MainMenuTable, EveryMenuHoldsItsItemsInOrderWithCaptionShortcutAndDesignState) {
  std::map<std::string, std::vector<std::string>> actual;
  for (const MenuEntry& e : MainMenuEntries()) actual[std::string(e.parent)].push_back(Describe(e));
  for (const auto& [menu, items] : ExpectedMenus()) {
    SCOPED_TRACE("menu " + (menu.empty() ? std::string("bar") : menu));
    EXPECT_EQ(actual[menu], items);
  }
  // Nothing beyond the expected menus.
  std::set<std::string> expected_menus;
  for (const auto& [menu, items] : ExpectedMenus()) expected_menus.insert(menu);
  for (const auto& [menu, items] : actual) EXPECT_TRUE(expected_menus.count(menu)) << menu;
}

TEST(MainMenuTable, NamesAreUniqueAndMenusComeBeforeTheirItems) {
  std::set<std::string_view> seen;
  const std::regex separator_name(".*Bar[0-9]+");
  for (const MenuEntry& e : MainMenuEntries()) {
    EXPECT_TRUE(seen.insert(e.name).second) << "twice: " << e.name;
    if (!e.parent.empty()) {
      EXPECT_TRUE(seen.count(e.parent)) << e.name << " before its menu " << e.parent;
    }
    EXPECT_EQ(e.IsSeparator(), std::regex_match(std::string(e.name), separator_name)) << e.name;
    // A separator never has a shortcut, and a menu never has one either.
    if (e.IsSeparator() || IsMenu(e.name)) {
      EXPECT_TRUE(e.shortcut.empty()) << e.name;
    }
  }
  EXPECT_EQ(FindMenuEntry("mnuNoSuchItem"), nullptr);
  EXPECT_FALSE(IsMenu(""));
}

TEST(MainMenuTable, ShortcutsAreDistinct) {
  std::map<std::string_view, std::string_view> owner;
  for (const MenuEntry& e : MainMenuEntries()) {
    if (e.shortcut.empty()) continue;
    auto [it, fresh] = owner.emplace(e.shortcut, e.name);
    EXPECT_TRUE(fresh) << e.shortcut << " on " << it->second << " and " << e.name;
  }
  EXPECT_EQ(owner.size(), 8u);
}

TEST(MainMenuTable, CheckMarksCanBeShownWhereTheViewsSetThem) {
  // The bar toggles start checked; the sort choices get their marks from the field view.
  for (const char* name :
       {"mnuViewToolbar", "mnuViewStatusBar", "mnuViewExplBar", "mnuViewSortShigi",
        "mnuViewSortKiroku", "mnuPup1SortShigi", "mnuPup1SortKiroku"}) {
    const MenuEntry* e = FindMenuEntry(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_TRUE(e->Has(ryvale::explorer::kMenuCheckable)) << name;
  }
  EXPECT_FALSE(FindMenuEntry("mnuFileNew")->Has(ryvale::explorer::kMenuCheckable));
}

TEST(MainMenuTable, EveryItemThatTheStateProceduresSwitchExists) {
  const char* switched[] = {
      "mnuViewBar1", "mnuViewRedraw", "mnuViewSort", "mnuViewCpt", "mnuEdit", "mnuInsert",
      "mnuSettingProperties", "mnuSettingOrderCmpt", "mnuSettingOrderEvent",
      "mnuSettingOrderGameRec", "mnuSettingPrpCmpt", "mnuSettingCmptName", "mnuSettingPrpEvent",
      "mnuSettingPrpGameRec", "mnuSpecial", "mnuDenko", "mnuViewBack", "mnuViewForward", "mnuTool",
      "mnuHantei", "mnuShinsei", "mnuFileBar0", "mnuEditCut", "mnuEditCopy", "mnuEditPaste",
      "mnuEditDelRow", "mnuEditDelMst", "mnuEditDelEvent", "mnuEditDelGameRec", "mnuToolPrint",
      "mnuToolBanhen", "mnuToolRankField", "mnuToolShoshu", "mnuHanteiChecked0",
      "mnuHanteiChecked1", "mnuShinseiHeader", "mnuShinseiData", "mnuHanteiOnline", "mnuHanteiTime",
      "mnuHanteiJokyo", "mnuSpecialBest3", "mnuSpecialHanteiFile", "mnuSpecialImportData",
      "mnuSpecialExportSTL", "mnuSpecialMark5", "mnuSpecialImportMark5", "mnuSpecialAutoPG",
      "mnuSetting", "mnuViewChange", "mnuEditUndo", "mnuEditMstAdd", "mnuEditMstEdit",
      "mnuHanteiOffline", "mnuHanteiSetting", "mnuPup1Bar0", "mnuPup1DelCpt", "mnuPup1Bar1",
      "mnuPup1MstAdd", "mnuPup1MstEdit", "mnuPup1Bar2", "mnuPup1Kirokusho", "mnuPup1Kirokusho4",
      "mnuPup1Kirokusho2", "mnuPup1Kirokusho3", "mnuPup1Bar3", "mnuPup1Kirokuzumi",
      "mnuPup1Entryzumi", "mnuPup1Bar5", "mnuPup1RCall", "mnuPup1Bar6", "mnuPup1Ent", "mnuPup1Rec",
      "mnuPup2PrpCpt", "mnuPup2PrpEvnt", "mnuPup2PrpGameRec", "mnuPup2Bar0", "mnuPup2Bar1",
      "mnuPup2DelCptM", "mnuPup2DelEntM", "mnuPup2DelGameRec",
      // What the about box can reveal.
      "mnuSpecialCertif", "mnuSpecialBar0", "mnuSpecialBar4", "mnuSpecialRanking", "mnuSpecialBar5",
      "mnuSpetialHoshu", "mnuSpecialProgOld", "mnuSpecialRankMatch", "mnuSpecialTimeTable"};
  for (const char* name : switched) EXPECT_NE(FindMenuEntry(name), nullptr) << name;
}

// ---- toolbar ------------------------------------------------------------------------------------

TEST(MainToolbarTable, ButtonsFromTheLeftWithSeparators) {
  struct Expected {
    const char* key;
    const char* caption;
    const char* tooltip;
    const char* image;
    ToolStyle style;
  };
  const ToolStyle B = ToolStyle::kButton, S = ToolStyle::kSeparator, G = ToolStyle::kButtonGroup,
                  D = ToolStyle::kDropDown;
  const Expected expected[] = {
      {"新規作成", "新規", "新しい競技会ファイルを作成します", "New", B},
      {"開く", "開く", "既存の競技会ファイルを開きます", "Open", B},
      {"", "", "", "", S},
      {"戻る", "戻る", "前に戻る", "Back", B},
      {"進む", "進む", "次に進む", "Forward", B},
      {"", "", "", "", S},
      {"最新情報", "最新情報", "最新の状態に更新", "Refresh", B},
      {"", "", "", "", S},
      {"印刷", "印刷", "印刷", "Print", B},
      {"自動番編", "自動番編", "自動番編", "Banhen", B},
      {"", "", "", "", S},
      {"切り取り", "切り取り", "切り取り", "Cut", B},
      {"コピー", "コピー", "コピー", "Copy", B},
      {"貼り付け", "貼り付け", "貼り付け", "Paste", B},
      {"", "", "", "", S},
      {"元に戻す", "元に戻す", "元に戻す", "Undo", B},
      {"", "", "", "", S},
      {"削除", "行削除", "行削除", "Delete", B},
      {"", "", "", "", S},
      {"設定", "設定", "設定", "Properties", B},
      {"", "", "", "", S},
      {"エントリ", "エントリ", "エントリー入力に切り替え", "Entry", G},
      {"記録入力", "記録入力", "記録入力に切り替え", "Record", G},
      {"", "", "", "", S},
      {"一括処理", "一括処理", "一括処理", "Complete", D},
      {"", "", "", "", S},
      {"チェック", "チェック", "データ全体のチェックを行います", "Check", B},
  };
  const auto actual = MainToolbarEntries();
  ASSERT_EQ(actual.size(), std::size(expected));
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("button " + std::to_string(i + 1));
    EXPECT_EQ(actual[i].key, expected[i].key);
    EXPECT_EQ(actual[i].caption, expected[i].caption);
    EXPECT_EQ(actual[i].tooltip, expected[i].tooltip);
    EXPECT_EQ(actual[i].image, expected[i].image);
    EXPECT_EQ(actual[i].style, expected[i].style);
  }
}

TEST(MainToolbarTable, ButtonsRunTheCommandsOfTheirMenuItems) {
  const std::pair<const char*, const char*> dispatch[] = {
      {"新規作成", "mnuFileNew"},
      {"開く", "mnuFileOpen"},
      {"戻る", "mnuViewBack"},
      {"進む", "mnuViewForward"},
      {"最新情報", "mnuViewRedraw"},
      {"印刷", "mnuToolPrint"},
      {"自動番編", "mnuToolBanhen"},
      {"切り取り", "mnuEditCut"},
      {"コピー", "mnuEditCopy"},
      {"貼り付け", "mnuEditPaste"},
      {"元に戻す", "mnuEditUndo"},
      {"削除", "mnuEditDelRow"},
      {"設定", ""},
      {"エントリ", ""},
      {"記録入力", ""},
      {"一括処理", "mnuToolComplete"},
      {"チェック", "mnuShinseiDataChk"},
  };
  for (const auto& [key, command] : dispatch) {
    const auto* b = FindToolButton(key);
    ASSERT_NE(b, nullptr) << key;
    EXPECT_EQ(b->command, command) << key;
    if (*command) {
      EXPECT_NE(FindMenuEntry(command), nullptr) << command;
    }
  }
  EXPECT_EQ(FindToolButton(""), nullptr);
  EXPECT_EQ(FindToolButton("行削除"), nullptr) << "the caption is not the key";
}

TEST(MainToolbarTable, TheBatchButtonDropsDownItsTwoEntries) {
  const auto entries = MainToolbarMenuEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].button, "一括処理");
  EXPECT_EQ(entries[0].key, "一括処理実行");
  EXPECT_EQ(entries[0].command, "mnuToolComplete");
  EXPECT_EQ(entries[1].button, "一括処理");
  EXPECT_EQ(entries[1].key, "一括処理設定");
  EXPECT_EQ(entries[1].command, "");
  EXPECT_EQ(FindToolButton(entries[0].button)->style, ToolStyle::kDropDown);
}

}  // namespace
