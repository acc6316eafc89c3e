#include "exchange/federation_format.h"

#include <array>
#include <map>

namespace ryvale::exchange {
namespace {

const char* const kCommon[] = {"競技会名",     "競技会コード",     "競技場",   "競技場コード",
                               "開催都道府県", "開催年",           "開催期間", "競技実施月日",
                               "競技開始時間", "クラス（○○の部）", "性別",     "種目"};

// Full-width digits for the numbered names of kinds 2, 4 and 5.
std::string WideNumber(int n) {
  static const char* const kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  std::string s = std::to_string(n);
  std::string out;
  for (char c : s) out += kDigits[c - '0'];
  return out;
}

std::vector<std::string> Build(int kind) {
  std::vector<std::string> h(std::begin(kCommon), std::end(kCommon));
  auto add = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) h.emplace_back(n);
  };
  switch (kind) {
    case 1:
    case 3: {
      add({kind == 1 ? "ハードルの規格" : "投てきの規格",
           "ラウンド（予選など）",
           "ラウンド通過条件",
           "組",
           "レーン／試技順",
           "順位",
           "選手区分",
           "ナンバー",
           "選手名／チーム名",
           "（未使用）",
           "氏名フリガナ",
           "所属",
           "氏名アルファベット",
           "学年",
           "登録都道府県",
           "記録",
           "新記録（大会新など）",
           "風速",
           "ラウンド通過（Ｑ、ｑ等）",
           "備考",
           "生年月日"});
      if (kind == 1) {
        static const int kSplits[] = {400,  800,  1000, 1200, 1600, 2000, 2400, 2800, 3000, 3200,
                                      3600, 4000, 4400, 4800, 5000, 5200, 5600, 6000, 6400, 6800,
                                      7000, 7200, 7600, 8000, 8400, 8800, 9000, 9200, 9600};
        for (int d : kSplits) h.push_back("通過タイム：" + std::to_string(d) + "ｍ");
      } else {
        for (int n = 1; n <= 6; ++n) {
          h.push_back(std::to_string(n) + "回目：記録");
          h.push_back(std::to_string(n) + "回目：風速");
        }
      }
      break;
    }
    case 2:
      add({"ラウンド（予選など）", "ラウンド通過条件", "組", "レーン／試技順", "順位", "選手区分",
           "選手名／チーム名", "（未使用）", "氏名フリガナ", "登録都道府県", "記録",
           "新記録（大会新など）", "ラウンド通過（Ｑ、ｑ等）", "備考"});
      for (int n = 1; n <= 4; ++n) {
        for (const char* f : {"走：ナンバー", "走：選手名", "走：選手名フリガナ", "走：所属",
                              "走：登録都道府県", "走：学年", "走：生年月日"}) {
          h.push_back(WideNumber(n) + f);
        }
      }
      break;
    case 4:
      add({"ラウンド（予選など）", "ラウンド通過条件", "組", "レーン／試技順", "順位", "選手区分",
           "ナンバー", "選手名／チーム名", "（未使用）", "氏名フリガナ", "所属",
           "氏名アルファベット", "学年", "登録都道府県", "記録", "新記録（大会新など）",
           "ラウンド通過（Ｑ、ｑ等）", "備考", "生年月日"});
      for (int n = 1; n <= 30; ++n) {
        h.push_back(WideNumber(n) + "回目：高さ");
        h.push_back(WideNumber(n) + "回目：判定");
      }
      break;
    case 5:
      add({"順位", "選手区分", "ナンバー", "選手名／チーム名", "（未使用）", "氏名フリガナ", "所属",
           "氏名アルファベット", "学年", "登録都道府県", "記録", "新記録（大会新など）", "備考",
           "生年月日"});
      for (int n = 1; n <= 10; ++n) {
        for (const char* f : {"種目め：記録", "種目め：風速", "種目め：得点"}) {
          h.push_back(WideNumber(n) + f);
        }
      }
      add({"走幅跳１回目：記録", "走幅跳１回目：風速", "走幅跳２回目：記録", "走幅跳２回目：風速",
           "走幅跳３回目：記録", "走幅跳３回目：風速"});
      break;
    case 6:
      add({"順位",     "選手区分",  "ナンバー",     "選手／チーム", "選抜・混成チーム", "フリガナ",
           "所属",     "学年",      "登録都道府県", "記録",         "新記録",           "備考",
           "生年月日", "時計",      "５ｋｍ",       "１０ｋｍ",     "１５ｋｍ",         "２０ｋｍ",
           "前半",     "２５ｋｍ",  "３０ｋｍ",     "３５ｋｍ",     "４０ｋｍ",         "４５ｋｍ",
           "５０ｋｍ", "１００ｋｍ"});
      break;
    default:
      break;
  }
  return h;
}

}  // namespace

const std::vector<std::string>& FederationHeaderNames(int kind) {
  static const std::array<std::vector<std::string>, 7> kHeaders = {
      Build(0), Build(1), Build(2), Build(3), Build(4), Build(5), Build(6)};
  return kHeaders[(kind >= 1 && kind <= 6) ? kind : 0];
}

std::string FederationHeaderLine(int kind) {
  std::string line;
  for (const std::string& n : FederationHeaderNames(kind)) {
    if (!line.empty()) line += ',';
    line += n;
  }
  return line;
}

std::optional<int> FederationKindOfHeader(std::string_view header_line) {
  if (header_line.find("競技会名") == std::string_view::npos) return std::nullopt;
  // Empty cells after the last name (a file saved again with a comma at the end of its lines)
  // are no fields of its layout: a relay or field file so saved is not read as a track file.
  while (header_line.ends_with(',')) header_line.remove_suffix(1);
  size_t fields = 1;
  for (char c : header_line) fields += c == ',';
  switch (fields) {
    case 38:
      return 6;
    case 45:
      return 3;
    case 54:
      return 2;
    case 62:
      return header_line.find("ラウンド") != std::string_view::npos ? 1 : 5;
    case 91:
      return 4;
    default:
      return 1;
  }
}

std::string FederationKindCode(int kind) { return "0" + std::to_string(kind); }

std::string Get_KindName(std::string_view code) {
  static const std::map<std::string, std::string, std::less<>> kNames = {
      {"01", "トラック"},       {"02", "リレー"}, {"03", "フィールド(幅投)"},
      {"04", "フィールド(高)"}, {"05", "混成"},   {"06", "ロード"}};
  auto it = kNames.find(code);
  return it == kNames.end() ? std::string() : it->second;
}

std::string FederationProgressMessage(int kind) {
  static const char* const kMsgs[] = {"",
                                      "陸連申請データ(トラック個人)取込中...",
                                      "陸連申請データ(リレー)取込中...",
                                      "陸連申請データ(フィールド幅投)取込中...",
                                      "陸連申請データ(フィールド高跳)取込中...",
                                      "陸連申請データ(混成)取込中...",
                                      "陸連申請データ(ロード)取込中..."};
  return (kind >= 1 && kind <= 6) ? kMsgs[kind] : "";
}

std::string FederationStagingTable(int kind) {
  static const char* const kTables[] = {"",
                                        "一時_陸連D01TRK",
                                        "一時_陸連D02REL",
                                        "一時_陸連D03LNG",
                                        "一時_陸連D04HIG",
                                        "一時_陸連D05DEC",
                                        "一時_陸連D06ROD"};
  return (kind >= 1 && kind <= 6) ? kTables[kind] : "";
}

std::vector<std::string> FederationStagingColumns(int kind) {
  // Header names that the import reads under another column name.
  static const std::map<std::string, std::string, std::less<>> kRenamed = {
      {"クラス（○○の部）", "クラス"},
      {"ハードルの規格", "規格"},
      {"投てきの規格", "規格"},
      {"ラウンド（予選など）", "ラウンド"},
      {"選手／チーム", "選手名／チーム名"},
      {"フリガナ", "氏名フリガナ"},
      {"新記録（大会新など）", "新記録"}};
  std::vector<std::string> cols;
  for (const std::string& name : FederationHeaderNames(kind)) {
    auto it = kRenamed.find(name);
    cols.push_back(it == kRenamed.end() ? name : it->second);
  }
  return cols;
}

bool FederationIntegerColumn(std::string_view column) {
  return column == "組" || column == "レーン／試技順";
}

const std::vector<std::string>& FederationCommonColumns() {
  static const std::vector<std::string> kCols = {"規格", "ラウンド",       "ラウンド通過条件",
                                                 "組",   "レーン／試技順", "風速"};
  return kCols;
}

}  // namespace ryvale::exchange
