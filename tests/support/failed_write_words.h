#pragma once
// What the error box says first of a save a failing write ended, by the fault: golden words the
// tests of failing writes hold every such box to.

#include <string>

#include "support/failing_writes.h"

namespace ryvale::test {

inline std::string FailedSaveWords(WriteFault fault) {
  const std::string what_happened =
      fault == WriteFault::kDiskFull
          ? "ディスクの空き容量が足りないため、書き込めませんでした。"
            "書き込もうとした内容はまだ保存されていません。\r\n"
            "不要なファイルを削除するなどして空き容量を作ってから、「再試行」を押してください。"
          : "競技会ファイルへの書き込みを、ディスクまたは共有フォルダが受け付けませんでした。"
            "書き込もうとした内容はまだ保存されていません。\r\n"
            "ネットワークの接続と、競技会ファイルのある場所に書き込めることを確かめてから、"
            "「再試行」を押してください。";
  return what_happened + "\r\n\r\n";
}

}  // namespace ryvale::test
