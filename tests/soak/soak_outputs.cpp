// The outputs the soak writes: every writer of the meet's documents and exchange files, each as
// its dialog runs it, into the run's folder. An output reads the meet and never writes it.

#include "soak/soak_outputs.h"

#include <fstream>

#include "core/progress.h"
#include "core/selection_helpers.h"
#include "devices/scoreboard_files.h"
#include "exchange/federation_format.h"
#include "exchange/federation_output.h"
#include "exchange/mark5_output.h"
#include "exchange/nans_export.h"
#include "office/certificates.h"
#include "output/excel/field_input.h"
#include "output/excel/result_list.h"
#include "output/newspaper_text.h"
#include "output/programme_docx.h"
#include "output/record_page_text.h"
#include "output/results_csv.h"
#include "output/road_relay_export.h"
#include "output/start_list_csv.h"
#include "output/web/web_writer.h"

namespace ryvale::soak {
namespace fs = std::filesystem;

namespace {

bool NonEmpty(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0;
}

// The events with a result round held, for the writers of one event.
std::vector<int32_t> Events(Database& db) {
  std::vector<int32_t> out;
  Statement st = db.Prepare("SELECT [ID] FROM [マスタ_実施競技] ORDER BY [表示順], [ID]");
  while (st.Step()) out.push_back(st.Int(0));
  return out;
}

}  // namespace

const std::vector<std::string>& OutputNames() {
  static const std::vector<std::string> names = {
      "resultscsv", "startcsv",  "recordpage", "newspaper", "web",  "document",   "certificate",
      "roadrelay",  "excellist", "federation", "mark5",     "nans", "fieldsheet", "scoreboard"};
  return names;
}

std::string WriteOutput(Database& db, const std::string& name, const fs::path& folder,
                        int variant) {
  fs::create_directories(folder);
  Mod3030::SelectAllEvents(db);
  if (name == "resultscsv") {
    Frm9170::ResultOptions o;
    o.sogo = variant & 1;
    o.ken = variant & 2;
    o.adjust = variant & 4;
    o.kikaku = variant & 8;
    const fs::path file = folder / "results.csv";
    if (!Frm9170::ResultWriter(db, nullptr).OutputResultMain(file, 0, -1, o)) return "not written";
    return NonEmpty(file) ? "" : "an empty file";
  }
  if (name == "startcsv") {
    const fs::path file = folder / "startlist.csv";
    if (!Frm9170::EntryWriter(db, nullptr).OutputEntryMain(file, 0, variant & 1)) {
      return "not written";
    }
    return NonEmpty(file) ? "" : "an empty file";
  }
  if (name == "recordpage") {
    const fs::path file = folder / "page.txt";
    Frm9280::Writer(db, nullptr).OutputResultMain(file, 8);
    return "";
  }
  if (name == "newspaper") {
    Frm9020::Writer(db, nullptr).OutputBest3(folder / "paper.txt");
    return "";
  }
  if (name == "web") {
    for (int kind : {Frm6120::kResult, Frm6120::kStartList}) {
      Frm6120::Params p;
      p.pmintKbn = kind;
      p.pmlngEventID = 0;
      p.pmlngRound = -1;
      std::string page;
      if (!Frm6120::Writer(db, p).WritePage(page)) return "page not written";
      if (page.empty()) return "an empty page";
    }
    return "";
  }
  if (name == "document") {
    // The programme, the day's programme, the results or the start lists of every event, as
    // the .docx writer makes them.
    const int kinds[] = {Frm9460::kProgram, Frm9460::kDaily, Frm9460::kResult, Frm9460::kStartList};
    Frm9460::Params p;
    p.pmintKbn = kinds[variant % 4];
    p.pmlngEventID = 0;
    p.pmlngRound = -1;
    p.pmstrTitle = "競技結果";
    p.pmblnSogo = variant & 4;
    std::string doc;
    Frm9460::Writer(db, p).MakeXML_document(doc);
    return "";
  }
  if (name == "certificate") {
    const fs::path scratch = folder / "certificates.db";
    for (int32_t event : Events(db)) {
      Mod6090::OutputKirokusho(nullptr, db, scratch, event, -1, "", 0, 1);
    }
    return "";
  }
  if (name == "roadrelay") {
    for (int32_t event : Events(db)) {
      Frm9440::OutputResult(db, nullptr, folder / ("road" + std::to_string(event) + ".txt"), event,
                            2);
    }
    return "";
  }
  if (name == "excellist") {
    ProgressPanel panel;
    Frm3030::ResultList list(db, panel);
    for (size_t i = 0; i < list.mstrWorkFile.size(); ++i) {
      list.mstrWorkFile[i] = folder / ("work" + std::to_string(i) + ".txt");
    }
    const char* kind = variant & 1 ? "1" : "0";
    list.options.kind = kind;
    list.OutputWorkFile(kind[0] - '0', -1, 4);
    return "";
  }
  if (name == "federation") {
    exchange::FederationOutput w(db, nullptr);
    w.GetMstProperty();
    w.GetNewRecString();
    for (int kind = 1; kind <= 6; ++kind) {
      const std::string file = "24330123" + exchange::FederationFileSuffix(kind);
      if (!w.OutputCSV_00Main(kind, folder, file, variant % 3, folder)) {
        return "federation file " + std::to_string(kind) + " not written";
      }
    }
    return "";
  }
  if (name == "mark5") {
    exchange::Mark5Output w(db, nullptr);
    for (int kind = 1; kind <= 4; ++kind) {
      w.Output(kind, folder / ("mark5_" + std::to_string(kind) + ".txt"));
    }
    return "";
  }
  if (name == "nans") {
    exchange::NansEntryExport w(db, nullptr);
    const exchange::NansEntryLines lines = w.Lines();
    exchange::NansEntryExport::WriteWorkFile(lines, folder / "TEMP0001.TXT");
    return "";
  }
  if (name == "fieldsheet") {
    ProgressPanel panel;
    Frm9290::OutputField(db, panel, folder, 0, variant & 1, false);
    return "";
  }
  if (name == "scoreboard") {
    devices::ScoreboardSettings settings;
    settings.FolderStLst = (folder / "board").string();
    settings.FolderReslut = (folder / "board").string();
    settings.ExtStLst = "txt";
    settings.ExtReslut = "txt";
    fs::create_directories(folder / "board");
    std::vector<devices::ScoreboardRace> races;
    Statement st = db.Prepare(
        "SELECT DISTINCT [種目ID], [ラウンド], [組] FROM [マスタ_トラック記録]"
        " ORDER BY 1, 2, 3");
    while (st.Step()) races.push_back({st.Int(0), st.Int(1), st.Int(2)});
    devices::Frm7030::ExecOutput(
        db, settings,
        variant & 1 ? devices::ScoreboardKind::kStartList : devices::ScoreboardKind::kResult,
        races);
    return "";
  }
  return "no such output";
}

}  // namespace ryvale::soak
