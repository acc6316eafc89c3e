#pragma once
// The four imports of results a table of cases runs through (the results CSV, the federation
// files, NANS and MARK5), and a federation line made of the few columns a case sets.

#include <map>
#include <string>
#include <vector>

#include "exchange/federation_format.h"
#include "exchange/import_fixture.h"

namespace ryvale::test {

enum class Via { kCsv, kFederation, kNans, kMark5 };

inline const char* Name(Via i) {
  switch (i) {
    case Via::kCsv:
      return "results CSV";
    case Via::kFederation:
      return "federation";
    case Via::kNans:
      return "NANS";
    case Via::kMark5:
      return "MARK5";
  }
  return "";
}

// One line of a federation file of the kind, values put by staging column name: athlete 101
// placed 1st in the final of 一般男子 unless the values say otherwise.
inline std::string FedLine(int kind, const std::map<std::string, std::string>& values) {
  const std::vector<std::string> cols = exchange::FederationStagingColumns(kind);
  std::map<std::string, std::string> all = {
      {"競技会名", "県記録会"},    {"競技会コード", "24330123"}, {"競技場", "県営陸上"},
      {"競技場コード", "331010"},  {"開催都道府県", "岡山"},     {"開催年", "2024"},
      {"開催期間", "05/03-05/04"}, {"クラス", "一般男子"},       {"ラウンド", "決勝"},
      {"ナンバー", "101"},         {"選手名／チーム名", "山田 太郎"}, {"順位", "1"}};
  for (const auto& [k, v] : values) all[k] = v;
  std::vector<std::string> f(cols.size());
  for (size_t i = 0; i < cols.size(); ++i) {
    if (const auto it = all.find(cols[i]); it != all.end()) f[i] = it->second;
  }
  return Csv(f);
}

}  // namespace ryvale::test
