#include "explorer/main_menu_table.h"

#include <algorithm>

namespace ryvale::explorer {

namespace {

constexpr unsigned H = kMenuHidden;
constexpr unsigned D = kMenuDisabled;
constexpr unsigned C = kMenuChecked | kMenuCheckable;
constexpr unsigned K = kMenuCheckable;
constexpr unsigned N = kMenuNoCommand;
constexpr std::string_view S = kSeparatorCaption;

// clang-format off
constexpr MenuEntry kMenus[] = {
    {"", "mnuFile", "ファイル(&F)", "", 0},
    {"mnuFile", "mnuFileNew", "新規作成(&N)", "Ctrl+N", 0},
    {"mnuFile", "mnuFileOpen", "競技会を開く(&O)", "", 0},
    {"mnuFile", "mnuFileBar0", S, "", 0},
    // Captions of the recently used files are set when the list is read.
    {"mnuFile", "mnuFileMRU(0)", "", "", 0},
    {"mnuFile", "mnuFileMRU(1)", "", "", 0},
    {"mnuFile", "mnuFileMRU(2)", "", "", 0},
    {"mnuFile", "mnuFileMRU(3)", "", "", 0},
    {"mnuFile", "mnuFileMRU(4)", "", "", 0},
    {"mnuFile", "mnuFileMRU(5)", "", "", 0},
    {"mnuFile", "mnuFileMRU(6)", "", "", 0},
    {"mnuFile", "mnuFileMRU(7)", "", "", 0},
    {"mnuFile", "mnuFileMRU(8)", "", "", 0},
    {"mnuFile", "mnuFileMRU(9)", "", "", 0},
    {"mnuFile", "mnuFileBar2", S, "", 0},
    {"mnuFile", "mnuFileClose", "終了(&X)", "", 0},

    {"", "mnuEdit", "編集(&E)", "", 0},
    {"mnuEdit", "mnuEditUndo", "元に戻す(&U)", "Ctrl+Z", 0},
    {"mnuEdit", "mnuEditBar0", S, "", 0},
    {"mnuEdit", "mnuEditCut", "切り取り(&T)", "Ctrl+X", 0},
    {"mnuEdit", "mnuEditCopy", "コピー(&C)", "Ctrl+C", 0},
    {"mnuEdit", "mnuEditPaste", "貼り付け(&P)", "Ctrl+V", 0},
    {"mnuEdit", "mnuEditPasteSpecial", "形式を選択して貼り付け(&S)", "", H | N},
    {"mnuEdit", "mnuEditBar1", S, "", 0},
    {"mnuEdit", "mnuEditDelRow", "選択した行の削除", "", 0},
    {"mnuEdit", "mnuEditBar2", S, "", 0},
    {"mnuEdit", "mnuEditDelMst", "競技者マスタの削除", "", 0},
    {"mnuEdit", "mnuEditDelEvent", "競技種目の削除", "", 0},
    {"mnuEdit", "mnuEditDelGameRec", "大会記録マスタの削除", "", 0},
    {"mnuEdit", "mnuEditBar3", S, "", 0},
    {"mnuEdit", "mnuEditMstAdd", "競技者マスタへ登録", "", 0},
    {"mnuEdit", "mnuEditMstEdit", "競技者マスタへ更新反映", "", 0},

    {"", "mnuView", "表示(&V)", "", 0},
    {"mnuView", "mnuViewToolbar", "ツール バー(&T)", "", C},
    {"mnuView", "mnuViewStatusBar", "ステータス バー(&B)", "", C},
    {"mnuView", "mnuViewExplBar", "エクスプローラ バー(&E)", "", C},
    {"mnuView", "mnuViewBar0", S, "", 0},
    {"mnuView", "mnuViewBack", "前に戻る(&A)", "", 0},
    {"mnuView", "mnuViewForward", "次に進む(&F)", "", 0},
    {"mnuView", "mnuViewBar1", S, "", 0},
    {"mnuView", "mnuViewChange", "エントリー/記録入力切替(&C)", "", 0},
    {"mnuView", "mnuViewSort", "ソート", "", N},
    {"mnuViewSort", "mnuViewSortShigi", "試技順", "", K},
    {"mnuViewSort", "mnuViewSortKiroku", "集計部門-記録順", "", K},
    {"mnuView", "mnuViewBar2", S, "", 0},
    {"mnuView", "mnuViewCpt", "競技者ウインドウ(&K)", "", 0},
    {"mnuView", "mnuViewBar3", S, "", 0},
    {"mnuView", "mnuViewRedraw", "最新の情報に更新(&R)", "F5", 0},

    {"", "mnuInsert", "追加(&I)", "", 0},
    {"mnuInsert", "mnuInsertCmpt", "競技者マスタ(&C)", "", 0},
    {"mnuInsert", "mnuInsertEvent", "種目(&E)", "", 0},
    {"mnuInsert", "mnuInsertGameRec", "大会記録マスタ(&R)", "", 0},

    {"", "mnuSetting", "設定(&S)", "", 0},
    {"mnuSetting", "mnuSettingOptions", "基本設定(&P)", "", 0},
    {"mnuSetting", "mnuSettingPageSetup", "プリンタ設定(&U)", "", 0},
    {"mnuSetting", "mnuSettingEnter", "Enterキー動作(&E)", "", 0},
    {"mnuSetting", "mnuSettingComplete", "一括処理動作(&C)", "", 0},
    {"mnuSetting", "mnuSettingBar1", S, "", 0},
    {"mnuSetting", "mnuSettingCmptName", "マスタ名称の変更", "", 0},
    {"mnuSetting", "mnuSettingOrderCmpt", "競技者マスタの表示順序変更", "", 0},
    {"mnuSetting", "mnuSettingOrderEvent", "種目の表示順序変更", "", 0},
    {"mnuSetting", "mnuSettingOrderGameRec", "大会記録の表示順序変更", "", 0},
    {"mnuSetting", "mnuSettingBar2", S, "", 0},
    {"mnuSetting", "mnuSettingPrpCmpt", "競技者マスタ設定", "", 0},
    {"mnuSetting", "mnuSettingPrpEvent", "種目設定", "", 0},
    {"mnuSetting", "mnuSettingPrpGameRec", "大会記録マスタ設定", "", 0},
    {"mnuSetting", "mnuSettingBar3", S, "", 0},
    {"mnuSetting", "mnuSettingProperties", "競技会の設定(&I)", "", 0},

    {"", "mnuTool", "ツール(&T)", "", 0},
    {"mnuTool", "mnuToolPrint", "印刷(&P)", "Ctrl+P", 0},
    {"mnuTool", "mnuToolBar0", S, "", 0},
    {"mnuTool", "mnuToolBanhen", "自動番組編成(&B)", "", 0},
    {"mnuTool", "mnuToolRankField", "フィールド順位付け(&R)", "", 0},
    {"mnuTool", "mnuToolShoshu", "招集時刻一括設定(&S)", "", 0},
    {"mnuTool", "mnuToolBar1", S, "", 0},
    // P and R are 印刷's and フィールド順位付け's: a mnemonic shared in one menu only highlights.
    {"mnuTool", "mnuToolProg", "プログラム原稿出力(&G)", "", 0},
    {"mnuTool", "mnuToolList", "記録一覧表出力(&L)", "", 0},
    {"mnuTool", "mnuToolHTML", "HTML出力(&H)", "", 0},
    {"mnuTool", "mnuToolTeamWord", "所属別出力(&T)", "", 0},
    {"mnuTool", "mnuToolTimeTable", "タイムテーブル原稿出力(&J)", "", 0},
    {"mnuTool", "mnuToolBar2", S, "", 0},
    {"mnuTool", "mnuToolOrder", "リレーオーダー用紙出力(&O)", "", 0},
    {"mnuTool", "mnuToolField", "フィールド記録用紙出力(&F)", "", 0},
    {"mnuTool", "mnuToolTrackWind", "トラック風速記録用紙出力(&W)", "", 0},
    {"mnuTool", "mnuToolBar3", S, "", 0},
    {"mnuTool", "mnuToolComplete", "一括処理(&K)", "", 0},
    {"mnuTool", "mnuToolBar4", S, "", 0},
    {"mnuTool", "mnuToolMathClear", "データ一括クリア(&M)", "", 0},
    {"mnuTool", "mnuToolBar5", S, "", 0},
    {"mnuTool", "mnuToolCompress", "データベースの最適化(&C)", "", 0},
    {"mnuTool", "mnuToolDBChange", "データベース再構築(&D)", "", 0},

    {"", "mnuHantei", "判定機(&L)", "", 0},
    {"mnuHantei", "mnuHanteiOnline", "接続(&I)", "", 0},
    {"mnuHantei", "mnuHanteiOffline", "切断(&O)", "", D},
    {"mnuHantei", "mnuHanteiBar0", S, "", 0},
    {"mnuHantei", "mnuHanteiTime", "順序設定(&T)", "", 0},
    {"mnuHantei", "mnuSpecialHanteiFile", "写真判定機種目設定ファイル出力(&F)", "", 0},
    {"mnuHantei", "mnuHanteiJokyo", "データ取得状況照会(&D)", "", 0},
    {"mnuHantei", "mnuHanteiBar1", S, "", 0},
    {"mnuHantei", "mnuHanteiChecked0", "記録済み設定(&C)", "", 0},
    {"mnuHantei", "mnuHanteiChecked1", "エントリー済み設定(&E)", "", 0},
    {"mnuHantei", "mnuHanteiBar2", S, "", 0},
    {"mnuHantei", "mnuHanteiSetting", "判定機設定(&S)", "", 0},

    {"", "mnuDenko", "電光I/F(&K)", "", 0},
    {"mnuDenko", "mnuDenkoDenko", "電光掲示用ファイル出力", "F12", 0},
    {"mnuDenko", "mnuDenkoSettingDenko", "電光掲示ファイル出力設定", "", 0},

    {"", "mnuShinsei", "申請(&R)", "", 0},
    {"mnuShinsei", "mnuShinseiDataChk", "データチェック(&C)", "", 0},
    {"mnuShinsei", "mnuShinseiBar0", S, "", 0},
    {"mnuShinsei", "mnuShinseiHeader", "記録公認申請書出力(&A)", "", 0},
    {"mnuShinsei", "mnuShinseiData", "陸連申請データ出力(&D)", "", 0},

    {"", "mnuSpecial", "特別処理(&X)", "", 0},
    {"mnuSpecial", "mnuSpecialCertif", "記録証・賞状出力(&E)", "", H},
    {"mnuSpecial", "mnuSpecialSokuho", "速報HTML自動出力(お試し中)(&Q)", "", 0},
    {"mnuSpecial", "mnuSpecialBar0", S, "", 0},
    {"mnuSpecial", "mnuSpecialFinal", "決勝レース出力(Access)", "", H | N},
    {"mnuSpecial", "mnuSpecialBar1", S, "", H},
    {"mnuSpecial", "mnuSpecialBest3", "Ardena新聞市民スポーツ欄用結果出力(テキスト)", "", 0},
    {"mnuSpecial", "mnuSpecialKiroku", "記録ページ用データ出力(テキスト)", "", 0},
    {"mnuSpecial", "mnuSpecialCheck", "エントリー確認表出力", "", H},
    {"mnuSpecial", "mnuSpecialProgOld", "プログラム原稿出力(旧式)", "", H},
    {"mnuSpecial", "mnuSpecialNewRec", "大会記録更新者抽出", "", 0},
    {"mnuSpecial", "mnuSpecialBar8", S, "", 0},
    {"mnuSpecial", "mnuSpecialImportRikuren", "陸連申請データインポート", "", 0},
    {"mnuSpecial", "mnuSpecialBar7", S, "", 0},
    {"mnuSpecial", "mnuSpecialFieldExcel", "フィールド入力Excelシート出力", "", 0},
    {"mnuSpecial", "mnuSpecialImpExcel", "フィールド入力Excelシート読込", "", 0},
    {"mnuSpecial", "mnuSpecialBar2", S, "", 0},
    {"mnuSpecial", "mnuSpecialImportData", "ＣＳＶデータインポート(&I)", "", 0},
    {"mnuSpecial", "mnuSpecialExportSTL", "ＣＳＶデータエクスポート(&O)", "", 0},
    {"mnuSpecial", "mnuSpecialBar3", S, "", 0},
    {"mnuSpecial", "mnuSpecialMark5", "MARK5データ出力(テキスト)", "", 0},
    {"mnuSpecial", "mnuSpecialImportMark5", "MARK5インポート", "", 0},
    {"mnuSpecial", "mnuSpecialBar9", S, "", 0},
    {"mnuSpecial", "mnuSpecialNANS", "NANS簡易データ出力", "", 0},
    {"mnuSpecial", "mnuSpecialBar10", S, "", 0},
    {"mnuSpecial", "mnuSpecialExportEKD", "駅伝用データ出力", "", 0},
    {"mnuSpecial", "mnuSpecialBar4", S, "", 0},
    {"mnuSpecial", "mnuSpecialAutoPG", "自動プログラム編成", "", 0},
    {"mnuSpecial", "mnuSpecialRanking", "ランキング用データ出力", "", H},
    {"mnuSpecial", "mnuSpecialRankMatch", "ランキングデータマッチング", "", H},
    {"mnuSpecial", "mnuSpecialTimeTable", "競技順序原稿出力", "", H | N},
    {"mnuSpecial", "mnuSpecialBar5", S, "", H},
    {"mnuSpecial", "mnuSpetialHoshu", "保守用", "", H | N},
    {"mnuSpetialHoshu", "mnuSpecialWorkFolderOpen", "作業フォルダへGo!", "", 0},
    {"mnuSpetialHoshu", "mnuSpecialAccessOpen", "Accessで開く", "", 0},
    {"mnuSpetialHoshu", "mnuSpetialGetData", "最適化＆フォルダごといただき", "", 0},
    {"mnuSpetialHoshu", "mnuSpetialSendHantei", "判定機送信シミュレーション", "", 0},
    {"mnuSpetialHoshu", "mnuSpetialNansCsv", "NANSフィールドCSV取込", "", 0},
    {"mnuSpetialHoshu", "mnuSpecialBar6", S, "", 0},
    {"mnuSpetialHoshu", "mnuSpetialTest", "Test", "", 0},

    {"", "mnuHelp", "ヘルプ(&H)", "", 0},
    {"mnuHelp", "mnuHelpContents", "目次(&C)", "", H},
    {"mnuHelp", "mnuHelpSearchForHelpOn", "トピックの検索(&S)...", "", H},
    {"mnuHelp", "mnuHelpBar0", S, "", H},
    {"mnuHelp", "mnuHelpAbout", "バージョン情報(&A)", "", 0},

    // The pop-ups: never shown on the bar, opened at the mouse by the grid and the tree.
    {"", "mnuPup1", "", "", H},
    {"mnuPup1", "mnuPup1Cut", "切り取り(&T)", "", 0},
    {"mnuPup1", "mnuPup1Copy", "コピー(&C)", "", 0},
    {"mnuPup1", "mnuPup1Paste", "貼り付け(&P)", "", 0},
    {"mnuPup1", "mnuPup1Bar0", S, "", 0},
    {"mnuPup1", "mnuPup1DelCpt", "選択した行の削除", "", 0},
    {"mnuPup1", "mnuPup1Bar1", S, "", 0},
    {"mnuPup1", "mnuPup1MstAdd", "競技者マスタへ登録", "", 0},
    {"mnuPup1", "mnuPup1MstEdit", "競技者マスタへ更新反映", "", 0},
    {"mnuPup1", "mnuPup1Bar2", S, "", 0},
    {"mnuPup1", "mnuPup1Kirokusho", "記録証出力", "", 0},
    {"mnuPup1", "mnuPup1Kirokusho4", "記録証出力(4部)", "", 0},
    {"mnuPup1", "mnuPup1Kirokusho2", "記録証2", "", N},
    {"mnuPup1Kirokusho2", "mnuPup1Kirokusho21", "1部", "", 0},
    {"mnuPup1Kirokusho2", "mnuPup1Kirokusho24", "4部", "", 0},
    {"mnuPup1", "mnuPup1Kirokusho3", "記録証3", "", N},
    {"mnuPup1Kirokusho3", "mnuPup1Kirokusho31", "1部", "", 0},
    {"mnuPup1Kirokusho3", "mnuPup1Kirokusho34", "4部", "", 0},
    {"mnuPup1", "mnuPup1Bar3", S, "", 0},
    {"mnuPup1", "mnuPup1Kirokuzumi", "記録済", "", 0},
    {"mnuPup1", "mnuPup1Entryzumi", "エントリー済", "", 0},
    {"mnuPup1", "mnuPup1Bar4", S, "", H},
    {"mnuPup1", "mnuPup1Sort", "ソート", "", H | N},
    {"mnuPup1Sort", "mnuPup1SortShigi", "試技順", "", K | N},
    {"mnuPup1Sort", "mnuPup1SortKiroku", "集計部門-記録順", "", K | N},
    {"mnuPup1", "mnuPup1Bar5", S, "", 0},
    {"mnuPup1", "mnuPup1RCall", "出場", "", 0},
    {"mnuPup1", "mnuPup1Bar6", S, "", 0},
    {"mnuPup1", "mnuPup1Ent", "エントリー", "", 0},
    {"mnuPup1", "mnuPup1Rec", "記録入力", "", 0},

    {"", "mnuPup2", "", "", H},
    {"mnuPup2", "mnuPup2PrpCpt", "競技者マスタの設定(&R)", "", 0},
    {"mnuPup2", "mnuPup2PrpEvnt", "種目設定(&R)", "", 0},
    {"mnuPup2", "mnuPup2PrpGameRec", "大会記録マスタの設定(&R)", "", 0},
    {"mnuPup2", "mnuPup2Bar0", S, "", 0},
    {"mnuPup2", "mnuPup2AddCpt", "競技者マスタの追加", "", 0},
    {"mnuPup2", "mnuPup2AddEvnt", "種目の追加", "", 0},
    {"mnuPup2", "mnuPup2AddGameRec", "大会記録マスタの追加", "", 0},
    {"mnuPup2", "mnuPup2Bar1", S, "", 0},
    {"mnuPup2", "mnuPup2DelCptM", "競技者マスタの削除", "", 0},
    {"mnuPup2", "mnuPup2DelEntM", "種目の削除", "", 0},
    {"mnuPup2", "mnuPup2DelGameRec", "大会記録マスタの削除", "", 0},
};

constexpr ToolButtonEntry kToolbar[] = {
    {"新規作成", "新規", "新しい競技会ファイルを作成します", "New", ToolStyle::kButton, "mnuFileNew"},
    {"開く", "開く", "既存の競技会ファイルを開きます", "Open", ToolStyle::kButton, "mnuFileOpen"},
    {"", "", "", "", ToolStyle::kSeparator, ""},
    {"戻る", "戻る", "前に戻る", "Back", ToolStyle::kButton, "mnuViewBack"},
    {"進む", "進む", "次に進む", "Forward", ToolStyle::kButton, "mnuViewForward"},
    {"", "", "", "", ToolStyle::kSeparator, ""},
    {"最新情報", "最新情報", "最新の状態に更新", "Refresh", ToolStyle::kButton, "mnuViewRedraw"},
    {"", "", "", "", ToolStyle::kSeparator, ""},
    {"印刷", "印刷", "印刷", "Print", ToolStyle::kButton, "mnuToolPrint"},
    {"自動番編", "自動番編", "自動番編", "Banhen", ToolStyle::kButton, "mnuToolBanhen"},
    {"", "", "", "", ToolStyle::kSeparator, ""},
    {"切り取り", "切り取り", "切り取り", "Cut", ToolStyle::kButton, "mnuEditCut"},
    {"コピー", "コピー", "コピー", "Copy", ToolStyle::kButton, "mnuEditCopy"},
    {"貼り付け", "貼り付け", "貼り付け", "Paste", ToolStyle::kButton, "mnuEditPaste"},
    {"", "", "", "", ToolStyle::kSeparator, ""},
    {"元に戻す", "元に戻す", "元に戻す", "Undo", ToolStyle::kButton, "mnuEditUndo"},
    {"", "", "", "", ToolStyle::kSeparator, ""},
    // The key and the caption differ here: code addresses the button as "削除".
    {"削除", "行削除", "行削除", "Delete", ToolStyle::kButton, "mnuEditDelRow"},
    {"", "", "", "", ToolStyle::kSeparator, ""},
    {"設定", "設定", "設定", "Properties", ToolStyle::kButton, ""},
    {"", "", "", "", ToolStyle::kSeparator, ""},
    {"エントリ", "エントリ", "エントリー入力に切り替え", "Entry", ToolStyle::kButtonGroup, ""},
    {"記録入力", "記録入力", "記録入力に切り替え", "Record", ToolStyle::kButtonGroup, ""},
    {"", "", "", "", ToolStyle::kSeparator, ""},
    {"一括処理", "一括処理", "一括処理", "Complete", ToolStyle::kDropDown, "mnuToolComplete"},
    {"", "", "", "", ToolStyle::kSeparator, ""},
    {"チェック", "チェック", "データ全体のチェックを行います", "Check", ToolStyle::kButton, "mnuShinseiDataChk"},
};

constexpr ToolMenuEntry kToolMenus[] = {
    {"一括処理", "一括処理実行", "mnuToolComplete"},
    // Opens the basic settings on their batch tab.
    {"一括処理", "一括処理設定", ""},
};
// clang-format on

}  // namespace

std::span<const MenuEntry> MainMenuEntries() { return kMenus; }

const MenuEntry* FindMenuEntry(std::string_view name) {
  auto it = std::find_if(std::begin(kMenus), std::end(kMenus),
                         [&](const MenuEntry& e) { return e.name == name; });
  return it == std::end(kMenus) ? nullptr : &*it;
}

bool IsMenu(std::string_view name) {
  if (name.empty()) return false;
  return std::any_of(std::begin(kMenus), std::end(kMenus),
                     [&](const MenuEntry& e) { return e.parent == name; });
}

std::span<const ToolButtonEntry> MainToolbarEntries() { return kToolbar; }
std::span<const ToolMenuEntry> MainToolbarMenuEntries() { return kToolMenus; }

const ToolButtonEntry* FindToolButton(std::string_view key) {
  if (key.empty()) return nullptr;
  auto it = std::find_if(std::begin(kToolbar), std::end(kToolbar),
                         [&](const ToolButtonEntry& e) { return e.key == key; });
  return it == std::end(kToolbar) ? nullptr : &*it;
}

}  // namespace ryvale::explorer
