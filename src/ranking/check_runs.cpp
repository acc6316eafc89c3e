// The four check runs: the checks in a fixed order, then the warning box or the data-check box.

#include <string>

#include "core/error_handling.h"
#include "ranking/result_checks.h"

namespace {

using Mod4060::IdList;
using ryvale::Database;

const IdList kAll;

// Every check runs whatever the earlier ones found: the operator sees all messages at once.
bool FullList(Database& db, const IdList& e, const IdList& r, const IdList& h) {
  bool ok = true;
  ok = Mod4060::RankCheck_Track(db, e, r, h) && ok;
  ok = Mod4060::RankCheck_Field(db, e) && ok;
  ok = Mod4060::IllegalRankCheck_Track(db, e, r, h) && ok;
  ok = Mod4060::IllegalRankCheck_Field(db, e) && ok;
  // A relay's order stands for all its heats: the heat filter does not apply.
  ok = Mod4060::OrderCheck(db, e, r, kAll) && ok;
  ok = Mod4060::WindCheck_Track(db, e, r, h) && ok;
  ok = Mod4060::WindCheck_Field(db, e) && ok;
  ok = Mod4060::NameCheck(db, e, r, h) && ok;
  ok = Mod4060::NameCheck_Field(db, e) && ok;
  ok = Mod4060::DateCheck(db, e) && ok;
  ok = Mod4060::RCallCheck_Track(db, e, r, h) && ok;
  ok = Mod4060::NoRec_Check(db, e) && ok;
  ok = Mod4060::OfficialMarkCheck_Field(db, e) && ok;
  return ok;
}

// Nothing found: go on. Otherwise the operator decides in the warning box.
bool AskWhenFound(bool ok) {
  if (ok) return true;
  ryvale::ShowWarningBox();
  return ryvale::WarningAnswer == 0;
}

}  // namespace

namespace Mod4060 {

bool RankCheck(Database& db, const IdList& events, const IdList& rounds, const IdList& heats) {
  return ryvale::Traced("Mod4060.RankCheck", false, [&] {
    ryvale::CheckMessages.clear();
    return AskWhenFound(FullList(db, events, rounds, heats));
  });
}

bool RankCheck2(Database& db, const IdList& events, const IdList& rounds, const IdList& heats) {
  return ryvale::Traced("Mod4060.RankCheck2", false, [&] {
    ryvale::CheckMessages.clear();
    bool ok = true;
    ok = RankCheck_Track(db, events, rounds, heats) && ok;
    ok = RankCheck_Field(db, events) && ok;
    ok = IllegalRankCheck_Track(db, events, rounds, heats) && ok;
    ok = IllegalRankCheck_Field(db, events) && ok;
    ok = RCallCheck_Track(db, events, rounds, heats) && ok;
    ok = NoRec_Check(db, events) && ok;
    ok = OfficialMarkCheck_Field(db, events) && ok;
    return AskWhenFound(ok);
  });
}

bool RankCheckShinsei(Database& db, const IdList& events) {
  return ryvale::Traced("Mod4060.RankCheckShinsei", false, [&] {
    ryvale::CheckMessages.clear();
    // The warnings stop the federation output like errors do.
    bool ok = true;
    ok = ChkMstProperty_wng(db) && ok;
    ok = Kikaku_Check(db) && ok;
    ok = FullList(db, events, kAll, kAll) && ok;
    return AskWhenFound(ok);
  });
}

void AllDataChk(Database& db) {
  ryvale::TracedVoid("Mod4060.AllDataChk", [&] {
    ryvale::CheckMessages.clear();
    bool errors_ok = true;
    errors_ok = ChkMstProperty(db) && errors_ok;
    errors_ok = RankCheck_Track(db, kAll, kAll, kAll) && errors_ok;
    errors_ok = RankCheck_Field(db, kAll) && errors_ok;
    errors_ok = IllegalRankCheck_Track(db, kAll, kAll, kAll) && errors_ok;
    errors_ok = IllegalRankCheck_Field(db, kAll) && errors_ok;
    errors_ok = OrderCheck(db, kAll, kAll, kAll) && errors_ok;
    errors_ok = WindCheck_Track(db, kAll, kAll, kAll) && errors_ok;
    errors_ok = WindCheck_Field(db, kAll) && errors_ok;
    errors_ok = NameCheck(db, kAll, kAll, kAll) && errors_ok;
    errors_ok = NameCheck_Field(db, kAll) && errors_ok;
    errors_ok = DateCheck(db, kAll) && errors_ok;
    errors_ok = RCallCheck_Track(db, kAll, kAll, kAll) && errors_ok;
    errors_ok = NoRec_Check(db, kAll) && errors_ok;

    // The official-mark check counts as a warning here, though its message is an error's.
    bool warnings_ok = true;
    warnings_ok = ChkMstProperty_wng(db) && warnings_ok;
    warnings_ok = OfficialMarkCheck_Field(db, kAll) && warnings_ok;
    warnings_ok = Kikaku_Check(db) && warnings_ok;
    warnings_ok = NoTime_Check(db) && warnings_ok;

    std::string message = ryvale::CheckMessages;
    int32_t type;
    if (!errors_ok) {
      type = ryvale::data_check_type::kCorrect;
    } else if (!warnings_ok) {
      type = ryvale::data_check_type::kWarning;
    } else {
      message = "○000 チェックOK";
      type = ryvale::data_check_type::kOk;
    }
    ryvale::ShowDataCheckBox(message, type);
  });
}

}  // namespace Mod4060
