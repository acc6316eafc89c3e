// Every writer of an output file, run from its own entry by an operator who may not write into
// the folder chosen: what he is told names that cause and what to do (the words every writer
// shares, Mod0070::TargetFailureText), a file the system holds busy is still told as in use, and
// nothing of the output, whole or half, appears in the folder; what was there stays as it was.
//
// Each writer runs in a child process that gives up root's rights, which would write any folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/archive.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/progress.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "core/settings_values.h"
#include "core/text_export.h"
#include "devices/race_event_file.h"
#include "devices/scoreboard_files.h"
#include "exchange/application_form.h"
#include "exchange/federation_output.h"
#include "exchange/mark5_output.h"
#include "exchange/nans_export.h"
#include "exchange/own_files_fixture.h"
#include "exchange/ranking_fixture.h"
#include "exchange/ranking_output.h"
#include "office/office_service.h"
#include "output/affiliation_lists.h"
#include "output/entry_confirmation_doc.h"
#include "output/excel/excel_templates.h"
#include "output/excel/field_input.h"
#include "output/excel/field_sheets.h"
#include "output/excel/order_sheets.h"
#include "output/excel/result_list.h"
#include "output/excel/time_table_sheets.h"
#include "output/meet_record_breakers.h"
#include "output/newspaper_text.h"
#include "output/record_page_text.h"
#include "output/results_csv.h"
#include "output/road_relay_export.h"
#include "output/start_list_csv.h"
#include "output/web/quick_results_watcher.h"
#include "output/web/web_writer.h"
#include "support/build_paths.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/without_root.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

// What a writer told the operator: its message boxes, its error boxes, and the words its caller
// shows (a message it hands back, its progress line).
using Told = std::vector<std::string>;

constexpr char kBetween = '\x1e';

std::string Joined(const Told& told) {
  std::string out;
  for (const std::string& t : told) out += t + kBetween;
  return out;
}

Told Split(const std::string& joined) {
  Told out;
  for (size_t from = 0, at; (at = joined.find(kBetween, from)) != std::string::npos;
       from = at + 1) {
    out.push_back(joined.substr(from, at - from));
  }
  return out;
}

// What a folder holds, name by name, with the bytes of its files.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] =
        e.is_directory() ? "(folder)" : std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// The places of one run: the meet, the work folder, and the folder the output goes into.
struct Places {
  fs::path meet, work, out;
};

struct Writer {
  const char* name;
  // Runs the writer on the meet into the output folder; what it handed back to be shown.
  std::function<Told(Database& db, const OwnFilesMeet& ids, const Places& at)> run;
  // What the operator is told of the folder.
  std::function<Told(const Places& at)> told;
};

// Whether he was told that the disk is full (by the box of the writer or by the error box), and
// nothing of a file in use.
bool SaysTheDiskIsFull(const Told& told) {
  bool full = false;
  for (const std::string& t : told) {
    if (t.find("使用中") != std::string::npos) return false;
    full = full || t.find("ディスクに空きがありません") != std::string::npos ||
           t.find("ディスクの空き容量が足りない") != std::string::npos;
  }
  return full;
}

// The words of a file in `out` that cannot be written there.
Told Refused(const fs::path& file) { return {Mod0070::TargetFailureText(file, EACCES)}; }

std::string Script(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
  return path.string();
}

class OutputTargetRefused : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(dir_.path().c_str(), 0755);
    at_.work = dir_.path() / "work";
    at_.out = dir_.path() / "out";
    const fs::path meets = dir_.path() / "meet";
    for (const fs::path& p : {at_.work, at_.out, meets}) {
      fs::create_directories(p);
      ::chmod(p.c_str(), 0777);
    }
    at_.meet = meets / "県選手権.qrl";
    schema::CreateTemplateFile(at_.meet);
    {
      Database db(at_.meet);
      db.Execute("UPDATE [更新日] SET [更新日] = ?", schema::kCurrentSchemaDate);
      OwnFilesExtras extras;
      extras.road_races = true;
      ids_ = BuildOwnFilesMeet(db, extras);
      // Every event with a start time, for the time table.
      db.Execute("UPDATE [マスタ_実施競技] SET [開始時刻0] = '10:00', [開始時刻2] = '15:00'");
    }
    ::chmod(at_.meet.c_str(), 0666);
    // What the folder held before: an earlier ranking database, a workbook to fill and a file
    // of a name the writers use.
    WriteJetFile(at_.out / "RANK.mdb",
                 {ImportTable({"競技会名", "部門", "種目", "氏名1", "記録"})});
    fs::copy_file(fs::path(RYVALE_BUILD_DIR) / "NANS入力見本.xlsx", at_.out / "nans.xlsx");
    std::ofstream(at_.out / "results.csv", std::ios::binary) << "the earlier file";
    soffice_ = Script(dir_.path() / "soffice",
                      "while [ $# -gt 0 ]; do case \"$1\" in --outdir) out=$2; shift;;"
                      " --convert-to) shift;; -*) ;; *) file=$1;; esac; shift; done\n"
                      "n=$(basename \"$file\" .docx); cp \"$file\" \"$out/$n.doc\"");
    opener_ = Script(dir_.path() / "opener", "exit 0");
  }

  // The writer in a child without root's rights, the output folder closed to him, or, with
  // `disk_full`, every file he writes past its first byte refused as on a full disk.
  Told Run(const Writer& w, bool disk_full = false) {
    if (!disk_full) ::chmod(at_.out.c_str(), 0555);
    const std::string out = InChildWithoutRoot([&] {
      WorkFolder = at_.work;
      SettingsFile.SetFileName(at_.work / "QUARLE.ini");
      SchemaVersion = schema::kCurrentSchemaDate;
      excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
      office::SetProgramsForTesting(soffice_, "", opener_);
      SelectedEvents = {0};
      SelectedTeams = {""};
      ScriptedPrompter prompter;
      prompter.ExpectErrorBoxes();
      Database db(at_.meet);
      if (disk_full) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit one{};
        ::getrlimit(RLIMIT_FSIZE, &one);
        one.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &one);
      }
      const Told handed_back = w.run(db, ids_, at_);
      Told told;
      for (const auto& m : prompter.messages) told.push_back(m.text);
      for (const auto& e : prompter.error_boxes) told.push_back("error box: " + e);
      for (const std::string& t : handed_back) {
        if (!t.empty()) told.push_back(t);
      }
      return Joined(told);
    });
    ::chmod(at_.out.c_str(), 0777);
    if (out.rfind("(child failed)", 0) == 0) return {out};
    return Split(out);
  }

  TempDir dir_;
  Places at_;
  OwnFilesMeet ids_;
  std::string soffice_, opener_;
};

// Every writer of an output file, from its own entry.
std::vector<Writer> EveryWriter() {
  using Writers = std::vector<Writer>;
  const auto text_file = [](const char* name, auto write) {
    return Writer{name,
                  [=](Database& db, const OwnFilesMeet& ids, const Places& at) {
                    write(db, ids, at.out / "results.csv");
                    return Told{};
                  },
                  [](const Places& at) { return Refused(at.out / "results.csv"); }};
  };
  const auto workbook = [](const char* name, auto write) {
    return Writer{name,
                  [=](Database& db, const OwnFilesMeet& ids, const Places& at) {
                    ProgressPanel progress;
                    write(db, ids, progress, at.out / "sheet.xlsx");
                    return Told{};
                  },
                  [](const Places& at) { return Refused(at.out / "sheet.xlsx"); }};
  };
  const Writers writers = {
      // The federation files and the application form.
      Writer{"federation file",
             [](Database& db, const OwnFilesMeet&, const Places& at) {
               Mod3030::SelectAllEvents(db);
               exchange::FederationOutput w(db, nullptr);
               w.GetMstProperty();
               w.GetNewRecString();
               w.OutputCSV_00Main(1, at.out, "24330123_01TRK.csv", 0, "");
               return Told{};
             },
             [](const Places& at) { return Refused(at.out / "24330123_01TRK.csv"); }},
      workbook("application form",
               [](Database& db, const OwnFilesMeet&, ProgressPanel& p, const fs::path& f) {
                 exchange::ApplicationFormTexts texts;
                 exchange::Frm4090::ExecExcel(db, &p, texts, exchange::Frm4090::GetMstProperty(db),
                                              f, false);
               }),
      // The sheets.
      workbook("result list",
               [](Database& db, const OwnFilesMeet&, ProgressPanel& p, const fs::path& f) {
                 Frm3030::ResultList list(db, p);
                 list.options.kind = "2";
                 list.Run(f);
               }),
      workbook("field record sheets",
               [](Database& db, const OwnFilesMeet&, ProgressPanel& p, const fs::path& f) {
                 Frm3060::OutputField(db, p, f, 0, {});
               }),
      workbook("relay order sheets",
               [](Database& db, const OwnFilesMeet&, ProgressPanel& p, const fs::path& f) {
                 Frm3100::OutputField(db, p, f, 0, {});
               }),
      workbook("time table", [](Database& db, const OwnFilesMeet&, ProgressPanel& p,
                                const fs::path& f) { Frm3120::ExecExcel(db, p, f); }),
      workbook("track wind sheets", [](Database& db, const OwnFilesMeet&, ProgressPanel& p,
                                       const fs::path& f) { Frm3130::OutputWind(db, p, f); }),
      Writer{"field input sheets",
             [](Database& db, const OwnFilesMeet& ids, const Places& at) {
               ProgressPanel progress;
               Frm9290::OutputField(db, progress, at.out, static_cast<int32_t>(ids.long_jump), 0,
                                    true);
               return Told{};
             },
             [](const Places& at) {
               return Refused(at.out /
                              Frm9290::InputFileName("24330123",
                                                     Frm9290::BaseTitle("一般女子", "走幅跳", "")));
             }},
      // The text files.
      text_file("results CSV",
                [](Database& db, const OwnFilesMeet&, const fs::path& f) {
                  Frm9170::ResultWriter(db, nullptr).OutputResultMain(f, 0, -1, {});
                }),
      text_file("start list CSV",
                [](Database& db, const OwnFilesMeet&, const fs::path& f) {
                  Frm9170::EntryWriter(db, nullptr).OutputEntryMain(f, 0, false);
                }),
      text_file("newspaper text",
                [](Database& db, const OwnFilesMeet&, const fs::path& f) {
                  Frm9020::Writer(db, nullptr).OutputBest3(f);
                }),
      text_file("record page text",
                [](Database& db, const OwnFilesMeet&, const fs::path& f) {
                  Frm9280::Writer(db, nullptr).OutputResultMain(f, 6);
                }),
      text_file("meet-record breakers",
                [](Database& db, const OwnFilesMeet&, const fs::path& f) {
                  Frm9360::OutputWorkFile(db, nullptr, f, {1});
                }),
      text_file("road relay export",
                [](Database& db, const OwnFilesMeet& ids, const fs::path& f) {
                  Frm9440::OutputResult(db, nullptr, f, static_cast<int32_t>(ids.half), 2);
                }),
      // The exchange files.
      Writer{"MARK5 class file (再試行 or キャンセル)",
             [](Database& db, const OwnFilesMeet&, const Places& at) {
               exchange::Mark5Output(db, nullptr).Output(exchange::kMark5Class, at.out / "c.txt");
               return Told{};
             },
             [](const Places& at) { return Refused(at.out / "c.txt"); }},
      Writer{"MARK5 entry file",
             [](Database& db, const OwnFilesMeet&, const Places& at) {
               exchange::Mark5Output(db, nullptr).Output(exchange::kMark5Entry, at.out / "n.txt");
               return Told{};
             },
             [](const Places& at) { return Refused(at.out / "n.txt"); }},
      Writer{
          "ranking data (再試行 or キャンセル)",
          [](Database& db, const OwnFilesMeet&, const Places& at) {
            exchange::RankingOutput out(db, nullptr);
            out.OutputRanking(at.out / "RANK.mdb");
            return Told{};
          },
          [](const Places& at) { return Refused(exchange::RankingCsvPath(at.out / "RANK.mdb")); }},
      // The copy of a workbook to fill goes where the operator may write: the work folder.
      Writer{"NANS workbook",
             [](Database& db, const OwnFilesMeet&, const Places& at) {
               fs::path filled;
               exchange::ExecNansWorkbook(db, nullptr, at.out / "nans.xlsx", &filled);
               return Told{filled.parent_path() == at.work ? "" : "filled: " + filled.string()};
             },
             [](const Places&) { return Told{}; }},
      // The devices' files: their folder is checked before anything is read, and named.
      Writer{"scoreboard files",
             [](Database& db, const OwnFilesMeet& ids, const Places& at) {
               devices::ScoreboardSettings s{at.out.string(), at.out.string(), "st", "re"};
               return Told{devices::Frm7030::ExecOutput(db, s, devices::ScoreboardKind::kStartList,
                                                        {{static_cast<int32_t>(ids.m100), 0, 1}})
                               .message};
             },
             [](const Places& at) { return Refused(at.out); }},
      Writer{"photo-finish event file",
             [](Database& db, const OwnFilesMeet&, const Places& at) {
               return Told{devices::Frm5050::Output(db, at.out, 0).message};
             },
             [](const Places& at) { return Refused(at.out); }},
      // The pages: the writer tells the failure in its progress line, the page kept in the work
      // folder for the operator.
      Writer{"HTML page",
             [](Database& db, const OwnFilesMeet&, const Places& at) {
               ProgressPanel owner;
               Frm6120::Params p;
               p.pmstrFileName = (at.out / "results.htm").string();
               p.pmlngRound = -1;
               p.pmOwnerProgress = &owner;
               Frm6120::Writer(db, p).Timer1_Timer();
               return Told{owner.Msg()};
             },
             [](const Places&) { return Told{"75 パス/ファイル アクセス エラーです。"}; }},
      Writer{"quick-results page",
             [](Database& db, const OwnFilesMeet&, const Places& at) {
               BatchSettings.SokuhoFile = (at.out / "Sokuho.htm").string();
               ProgressPanel progress;
               Frm9490::Watcher(db, progress).HTML_Output();
               return Told{progress.Msg()};
             },
             [](const Places&) { return Told{"75 パス/ファイル アクセス エラーです。"}; }},
      // The documents.
      Writer{".docx list by affiliation",
             [](Database& db, const OwnFilesMeet&, const Places& at) {
               Frm9470::Params p;
               p.pmstrFileName = (at.out / "list.docx").string();
               Frm9470::Writer(db, p).Timer1_Timer();
               return Told{};
             },
             [](const Places& at) { return Refused(at.out / "list.docx"); }},
      Writer{".doc entries by affiliation",
             [](Database& db, const OwnFilesMeet&, const Places& at) {
               Frm9330::Params p;
               p.pmstrFileName = (at.out / "entries.doc").string();
               p.head_file = Frm9330::HeadTemplatePath();
               return Told{Frm9330::Writer(db, p).Timer1_Timer().message};
             },
             [](const Places& at) { return Refused(at.out / "entries.doc"); }},
      Writer{"archive",
             [](Database&, const OwnFilesMeet&, const Places& at) {
               app::MakeZip((at.out / "県選手権zip.zip").string(), at.meet.parent_path().string());
               return Told{};
             },
             [](const Places& at) { return Refused(at.out / "県選手権zip.zip"); }},
  };
  return writers;
}

TEST_F(OutputTargetRefused, EveryWriterSaysTheFolderTakesNoFileAndLeavesNothingThere) {
  const std::vector<Writer> writers = EveryWriter();
  const auto before = Contents(at_.out);
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(Run(w), w.told(at_));
    EXPECT_EQ(Contents(at_.out), before);
  }
}

// The same writers on a full disk: what he is told says so, never that a file is in use, and
// nothing of the output is left where it was to go.
TEST_F(OutputTargetRefused, EveryWriterSaysTheDiskIsFullAndLeavesNothingThere) {
  const auto before = Contents(at_.out);
  for (const Writer& w : EveryWriter()) {
    SCOPED_TRACE(w.name);
    const Told told = Run(w, true);
    EXPECT_TRUE(SaysTheDiskIsFull(told)) << testing::PrintToString(told).substr(0, 2000);
    EXPECT_EQ(Contents(at_.out), before);
  }
}

}  // namespace
}  // namespace ryvale::test
