#include "core/schema_objects.h"

#include <map>
#include <set>
#include <string_view>

#include "core/schema.h"

namespace ryvale::schema {

namespace {

// SQLite compares names without case for ASCII letters.
std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

struct OwnObjects {
  std::map<std::string, std::string> triggers;  // name -> text as stored
  std::set<std::string> tables;                 // by NameKey
};

const OwnObjects& Own() {
  static const OwnObjects objects = [] {
    OwnObjects out;
    Database db(":memory:", Database::Mode::kCreate);
    CreateTables(db);
    Statement st = db.Prepare("SELECT type, name, sql FROM sqlite_master");
    while (st.Step()) {
      if (st.Text(0) == "trigger") out.triggers[st.Text(1)] = st.Text(2);
      if (st.Text(0) == "table") out.tables.insert(NameKey(st.Text(1)));
    }
    return out;
  }();
  return objects;
}

// A name as a message quotes it: a file may hold names of any length, and of any characters; a
// control character would break or hide the message's lines.
std::string Quoted(const std::string& name) {
  constexpr size_t kShown = 40;
  size_t end = 0;
  for (size_t chars = 0; end < name.size() && chars < kShown; ++chars) {
    ++end;
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
  }
  std::string shown;
  for (size_t i = 0; i < end; ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    // C1 controls are two bytes in UTF-8: C2 80 to C2 9F.
    const bool c1 = b == 0xC2 && i + 1 < end && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    if (b < 0x20 || b == 0x7F || c1) {
      const unsigned code = c1 ? static_cast<unsigned char>(name[++i]) : b;
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += {'<', kHex[code >> 4], kHex[code & 0xF], '>'};
    } else {
      shown += name[i];
    }
  }
  return "「" + shown + (end < name.size() ? "…」" : "」");
}

}  // namespace

std::vector<std::string> ForeignSchemaObjects(const Database& db) {
  const OwnObjects& own = Own();
  std::vector<std::string> out;
  Statement st = db.Prepare(
      "SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY rowid");
  while (st.Step()) {
    const std::string name = st.Text(1);
    if (st.Text(0) == "trigger") {
      const auto it = own.triggers.find(name);
      if (it == own.triggers.end() || st.IsNull(2) || st.Text(2) != it->second) {
        out.push_back("トリガー" + Quoted(name));
      }
    } else if (own.tables.count(NameKey(name)) != 0) {
      out.push_back("ビュー" + Quoted(name));
    }
  }
  return out;
}

}  // namespace ryvale::schema
