#include "app/race_completion.h"

#include <charconv>
#include <functional>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "office/certificates.h"
#include "office/office_service.h"
#include "output/print_commands.h"
#include "output/programme_docx.h"
#include "output/web/quick_results_watcher.h"
#include "output/web/web_writer.h"
#include "views/grid_layout.h"

namespace ryvale::app {

namespace {

// CInt of a key's number: a text that is no whole number is a type mismatch.
int32_t WholeNumber(const std::string& text, int32_t low, int32_t high) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  if (text.empty() || r.ec == std::errc::invalid_argument || r.ptr != end) {
    throw Error(errnum::kTypeMismatch, "型が一致しません。");
  }
  if (r.ec == std::errc::result_out_of_range || v < low || v > high) {
    throw Error(errnum::kOverflow, "オーバーフローしました。");
  }
  return static_cast<int32_t>(v);
}

int16_t RoundOfKey(const std::string& key) {
  return static_cast<int16_t>(WholeNumber(key.substr(1), INT16_MIN, INT16_MAX));
}

// While a document step runs, each box it brings up names the document first: the batch prints
// several, and a printer that refuses them refuses each alike. The boxes go on to the prompter
// that was there (the hold of the keys typed meanwhile); the error box is left as it is.
class NamedBoxes final : public Prompter {
 public:
  explicit NamedBoxes(std::string name)
      : name_("「" + std::move(name) + "」"), inner_(CurrentPrompter()) {
    previous_ = SetPrompter(this);
  }
  ~NamedBoxes() override { SetPrompter(previous_); }
  NamedBoxes(const NamedBoxes&) = delete;
  NamedBoxes& operator=(const NamedBoxes&) = delete;

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    const std::string& title) override {
    return inner_.Message(name_ + "\n" + text, buttons, icon, title);
  }
  int ErrorBox(const std::string& message_text) override { return inner_.ErrorBox(message_text); }
  void RestoreCursor() override { inner_.RestoreCursor(); }

 private:
  std::string name_;
  Prompter& inner_;
  Prompter* previous_ = nullptr;
};

}  // namespace

std::string QuickResultsNotWritten(const std::string& file, int32_t error) {
  return std::string("速報HTMLを出力できませんでした。\r\n") +
         (error == errnum::kPathNotFound ? Frm9490::kPathMissing
                                         : "パス/ファイル アクセス エラーです:") +
         file;
}

std::optional<BatchTarget> BatchTargetOf(const ShownView& shown) {
  BatchTarget t;
  // A root node ("R4") names a branch, not an event.
  if (Mod0000::KeyHead(shown.node_key) != "C") return std::nullopt;
  t.view = Mod0000::KeyKind(shown.node_key);
  if (t.view != "2" && t.view != "4" && t.view != "5") return std::nullopt;
  t.event_id = WholeNumber(Mod0000::KeyId(shown.node_key), 0, INT32_MAX);
  const std::string tab = shown.SelectedTabKey();
  t.round = tab.empty() ? 2 : RoundOfKey(tab);
  const int right = shown.selected_tab + 1;
  if (t.view != "5" && shown.selected_tab >= 0 && right < static_cast<int>(shown.tab_keys.size())) {
    t.next_round = RoundOfKey(shown.tab_keys[static_cast<size_t>(right)]);
  }
  t.event_kind = shown.event_kind;
  return t;
}

bool MarkRecorded(Database& db, const BatchTarget& t) {
  // Read and write under one write lock: another user's mark of another heat between the two
  // would otherwise be written over.
  Transaction tx(db);
  if (t.view == "5") {
    // A file of an older schema keeps no mark for a field event.
    if (!schema::Keeps(db, schema::LaterPart::kRecordedMark)) return false;
    Statement st = db.Prepare("SELECT [記録済状況] FROM [マスタ_実施競技] WHERE [ID] = ?");
    st.BindAll(t.event_id);
    if (!st.Step()) return false;
    const int flags = views::LeadingNumber(st.Text(0));
    st.Reset();
    db.Execute("UPDATE [マスタ_実施競技] SET [記録済状況] = ? WHERE [ID] = ?",
               std::to_string(flags | HeatStatusFlag::Recorded), t.event_id);
    // As the marks of the grid's pop-up: a view of the results drawn before refuses its next
    // save and shows the event recorded.
    db.Execute(
        "UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数2] = [エントリー更新回数2] + 1"
        " WHERE [ID] = ?",
        t.event_id);
  } else {
    Statement st = db.Prepare(
        "SELECT [ID], [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " ORDER BY [ID]");
    st.BindAll(t.event_id, static_cast<int32_t>(t.round));
    if (!st.Step()) return false;
    const int64_t id = st.Int64(0);
    std::string flags = st.IsNull(1) ? std::string() : st.Text(1);
    st.Reset();
    for (int heat = 1; heat <= static_cast<int>(flags.size()); ++heat) {
      ChangeHeatStatusBit(flags, heat, HeatStatusFlag::Recorded, true);
    }
    db.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ? WHERE [ID] = ?", flags, id);
    Mod0130::RaiseResultCounter(db, t.event_id, t.round);
  }
  tx.Commit();
  return true;
}

void mnuToolComplete_Click(MainWindowPort& window, Database& db, const BatchSettingsData& s) {
  TracedVoid("Frm0000.mnuToolComplete_Click", [&] {
    std::optional<BatchTarget> target;
    if (!Step([&] { target = BatchTargetOf(window.CurrentView()); }) || !target) return;
    const BatchTarget& t = *target;

    if (s.Flag + s.Banhen + s.RecPrt + s.StLstPrt + s.Kirokusho > 0) {
      bool go_on = false;
      if (!Step([&] { go_on = window.RankCheck(t.event_id, t.round); }) || !go_on) return;
    }

    if (s.Flag == 1) {
      Step([&] {
        if (!MarkRecorded(db, t)) return;
        if (t.view == "5") {
          window.Redraw_GroupStatus_Field(t.event_id);
        } else if (t.view == "2" && (t.event_kind == 0 || t.event_kind == 1)) {
          window.Redraw_GroupStatus(t.event_id, t.round, t.event_kind == 1 ? 51 : 3);
        } else if (t.view == "4" && (t.event_kind == 0 || t.event_kind == 1)) {
          window.Redraw_GroupStatus(t.event_id, t.round, 3);
        }
      });
    }

    // A document step: its boxes name the document, and a document that would print nothing (a
    // round nobody is in, results not there yet) is not sent.
    auto document = [&](const ::Frm9460::Params& doc, const std::function<void()>& print) {
      Step([&] {
        NamedBoxes named(
            Frm0000Print::DocumentName(db, t.event_id, doc.pmlngRound, doc.pmstrTitle));
        if (const std::optional<std::string> why = Frm0000Print::NothingToPrint(db, doc)) {
          MsgBox(*why, MsgButtons::kOk, MsgIcon::kInformation, kAppTitle);
          return;
        }
        print();
      });
    };
    auto results = [&](int kind) {
      document(Frm0000Print::ResultPrintParams(db, kind, t.event_id, t.round, false, s.Busu,
                                               s.RecPrtBhn != 0),
               [&] { window.ResultPrintOut(kind, false, s.Busu, s.RecPrtBhn != 0); });
    };

    int32_t round = t.round;
    if (t.view == "5") {
      if (s.RecPrt == 1) results(Frm0000Print::kFieldResultKind);
      round = -1;
    } else {
      if (s.Banhen == 1 && t.round < t.next_round) {
        Step([&] { window.Banhen(t.event_id, t.round); });
        if (s.BhnRep == 1) {
          ::Frm9460::Params p;
          p.pmintKbn = ::Frm9460::kShiryo;
          p.pmstrFileName = "";
          p.pmlngEventID = t.event_id;
          p.pmlngRound = t.round;
          p.pmintAfterAction = office::kPrint;
          p.pmintBusu = 1;
          p.pmbln1Page = true;
          p.pmstrTitle = "番組編成資料";
          p.pmblnSepRound = false;
          p.pmblnDspTime = false;
          p.pmblnField = false;
          p.printer = PrinterName;
          document(p, [&] { window.RunProgrammeWriter(p); });
        }
      }
      if (s.RecPrt == 1 && t.round < 9) results(Frm0000Print::kTrackResultKind);
      if (s.StLstPrt == 1 && t.round < t.next_round) {
        // The entry pool (9) has no start list: the window passes it over.
        ::Frm9460::Params next;
        next.pmintKbn = ::Frm9460::kProgram;
        next.pmlngEventID = t.event_id;
        next.pmlngRound = t.next_round;
        next.pmstrTitle = "スタートリスト";
        document(next, [&] { window.NextStLstPrintOut(false, s.BusuStLst); });
      }
    }

    if (s.Kirokusho == 1) {
      Step([&] {
        NamedBoxes named(Frm0000Print::DocumentName(db, t.event_id, round, "記録証"));
        ::Frm6090::Params p;
        p.pmlngSelID = t.event_id;
        p.pmlngSelRound = round;
        p.pmstrFilter = "";
        p.pmlngSelLane = 0;
        p.pmbolPreview = false;
        p.pmintBusu = std::to_string(t.event_kind == 1 ? s.BusuRelay : s.BusuKojin);
        p.printer = PrinterName;
        window.RunCertificates(p);
      });
    }

    if (s.Sokuho == 1) {
      int32_t failed = 0;
      Step([&] {
        failed = window.RunWebWriter(::Frm6120::QuickResultsParams(s.SokuhoFile, nullptr));
      });
      // The writer's window closes at once: without a word the operator would take the page
      // for published.
      if (failed != 0) {
        MsgBox(QuickResultsNotWritten(s.SokuhoFile, failed), MsgButtons::kOk, MsgIcon::kExclamation,
               kAppTitle);
      }
    }
  });
}

}  // namespace ryvale::app
