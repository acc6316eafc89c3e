// Writes the Word-HTML head template (HEAD.TXT, Shift-JIS) at the path given, from the style table
// the converter shares; written aside and renamed over the old one, so a run never reads half.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/cp932.h"
#include "office/word_html_styles.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_word_head OUTPUT\n");
    return 2;
  }
  const fs::path target = fs::absolute(argv[1]);
  const fs::path temp =
      target.parent_path() / (target.filename().string() + ".new" + std::to_string(getpid()));
  std::error_code ec;
  try {
    const std::string bytes = ryvale::cp932::Encode(ryvale::office::wordhtml::HeadTemplateText());
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, target);
  } catch (const std::exception& e) {
    fs::remove(temp, ec);
    std::fprintf(stderr, "make_word_head: %s\n", e.what());
    return 1;
  }
  return 0;
}
