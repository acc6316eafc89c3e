// The runs of the lists by affiliation and of the meet-record list on the shared .docx job: one
// read transaction while another user saves, a target that cannot be written, a run killed while
// it writes, a body left through the error handler, long lists, and the packages through xmllint
// and LibreOffice.

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <random>

#include "core/file_utils.h"
#include "core/office_probes.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "output/affiliation_fixture.h"
#include "support/kill_midway.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

bool NoTempLeft(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().filename().string().rfind("TEMP", 0) == 0) return false;
  }
  return true;
}

// The parts of a package by name; empty when it is no whole zip archive.
std::map<std::string, std::string> Parts(const fs::path& file) {
  std::map<std::string, std::string> parts;
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!za) return parts;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, i, 0);
    if (!f || zip_fread(f, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) {
      if (f) zip_fclose(f);
      zip_close(za);
      return {};
    }
    zip_fclose(f);
    parts[st.name] = bytes;
  }
  zip_close(za);
  return parts;
}

// Tries, on a second connection, to save a result while the writer reads.
class SecondUser : public ProgressDisplay {
 public:
  SecondUser(const fs::path& file, Database& writer) : db_(file), writer_(writer) {
    db_.SetBusyTimeout(0);
  }
  void ProgressChanged() override {}
  void PaintNow() override {
    if (writer_.InTransaction()) ++inside_;
    try {
      db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = 1299 WHERE [記録] = 1200");
      ++saved_;
    } catch (const DbError& e) {
      if (e.sqlite_code() == SQLITE_BUSY) ++refused_;
    }
  }
  Database db_;
  Database& writer_;
  int inside_ = 0, saved_ = 0, refused_ = 0;
};

class AffiliationJobTest : public AffiliationTest {
 protected:
  void SetUp() override {
    AffiliationTest::SetUp();
    OutEvent e;
    e.wind = true;
    event_ = AddEvent(e);
    Track(event_, 0, 1, 1, "山田 太郎", "東高", 1052, 1, "", "2");
    Track(event_, 0, 1, 2, "鈴木 一郎", "西高", 1200, 2, "", "3");
    Wind(event_, 0, 1, 12);
    master_ = RecordMaster(1, 0);
    MeetRecord(master_, "一般男子", "100m", 1100);
  }
  void TearDown() override {
    office::SetProgramsForTesting("", "", "");
    AffiliationTest::TearDown();
  }
  // A meet whose lists fill pages: a large affiliation over two columns and pages, small ones
  // stacked, men's and women's events, relays with runners, a field event, and more records set
  // than a page of the record list holds.
  void SeedShowcase() {
    Transaction tx(db_);
    Property("期日2", "2025/05/04");
    for (int i = 0; i < 110; ++i) {
      const std::string team = i % 2 == 0 ? "東高" : "第" + std::to_string(i % 5) + "高校";
      Track(event_, 0, i / 8 + 2, i % 8 + 1, "選手" + std::to_string(i) + " 太郎", team, 1000 + i,
            i % 8 + 1, i % 23 == 0 ? "失格" : "", std::to_string(1 + i % 3));
      if (i % 8 == 0) Wind(event_, 0, i / 8 + 2, i / 8 % 7 * 5 - 10);
    }
    OutEvent women;
    women.division = "一般女子";
    women.heats0 = 3;
    const int32_t w = AddEvent(women);
    for (int i = 0; i < 12; ++i) {
      Track(w, 0, i / 8 + 1, i % 8 + 1, "花子" + std::to_string(i),
            i < 10 ? "小" + std::to_string(i) + "中" : "東高", 1250 + i, i % 8 + 1);
    }
    OutEvent relay;
    relay.kind = 1;
    relay.name = "4×100mR";
    relay.heats0 = 2;
    const int32_t r = AddEvent(relay);
    for (int i = 0; i < 14; ++i) {
      Relay(r, 0, i / 8 + 1, i % 8 + 1, i == 0 ? "東高 Ａ" : "第" + std::to_string(i) + "高校", "",
            {{"一走", "3", 1}, {"二走", "2", 2}, {"三走", "1", 3}, {"四走", "2", 4}, {"補欠", "1"}},
            4000 + i, i % 8 + 1);
    }
    OutEvent field;
    field.kind = 2;
    field.name = "走幅跳";
    field.wind = true;
    const int32_t f = AddEvent(field);
    for (int i = 0; i < 8; ++i) {
      Field(f, i + 1, "跳" + std::to_string(i), i % 2 ? "東高" : "西高", 700 + i * 10, i * 6 - 10,
            690 + i * 10, 10);
    }
    MeetRecord(master_, "一般男子", "4×100mR", 4100);
    MeetRecord(master_, "一般男子", "走幅跳", 720);
    tx.Commit();
  }
  int32_t event_ = 0, master_ = 0;
};

// Every list is read in one read transaction after the refresh: another user's save waits until
// the list is read (and then goes through), so no list mixes two states of the meet.
TEST_F(AffiliationJobTest, AListIsReadInOneTransactionWhileAnotherUserSaves) {
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    SecondUser other(db_.path(), db_);
    ProgressPanel owner;
    owner.SetDisplay(&other);
    Frm9470::Params p;
    p.pmintKbn = kind;
    p.pmOwnerProgress = &owner;
    Frm9470::Writer w(db_, p);
    std::string body;
    ASSERT_TRUE(w.MakeXML_document(body));
    owner.SetDisplay(nullptr);
    EXPECT_GT(other.refused_, 0);
    EXPECT_EQ(other.inside_, other.refused_ + other.saved_);
    EXPECT_EQ(other.saved_, 0);
    EXPECT_FALSE(db_.InTransaction());
    EXPECT_EQ(other.db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = [記録] WHERE [ID] = 1"),
              1);
  }
  // The search: every hit and the opening come inside the transaction.
  struct Watch : output::MeetRecordReceiver {
    explicit Watch(Database& db) : db(db) {}
    void Open() override { inside = inside && db.InTransaction(); }
    void Hit(const output::MeetRecordHit&) override {
      inside = inside && db.InTransaction();
      ++hits;
    }
    void Close() override { inside = inside && db.InTransaction(); }
    Database& db;
    bool inside = true;
    int hits = 0;
  } watch(db_);
  ASSERT_TRUE(output::SearchMeetRecords(db_, {master_}, watch));
  EXPECT_EQ(watch.hits, 1);
  EXPECT_TRUE(watch.inside);
  EXPECT_FALSE(db_.InTransaction());
}

// A target that cannot be written: the operator is told why and where (retry or cancel), the
// file that was there stays as it was, and nothing is left behind.
TEST_F(AffiliationJobTest, ABadTargetKeepsTheEarlierFile) {
  const fs::path folder = dir_.path() / "out";
  fs::create_directories(folder / "a folder.docx");
  Mod6001::WriteFileBytes(folder / "file", "not a folder");
  Mod6001::WriteFileBytes(folder / "old.docx", "the earlier file");
  struct Case {
    fs::path target;
    const char* why;
  } cases[] = {
      {dir_.path() / "missing" / "list.docx", "保存先のフォルダーがありません。"},
      {folder / "file" / "list.docx", "保存先のフォルダーがありません。"},
      {folder / "a folder.docx", "同じ名前のフォルダーがあります。"},
      // Refused even to root.
      {"/sys/list.docx", "書き込みが許可されていません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    prompter_.messages.clear();
    ProgressPanel owner;
    Frm9470::Params p;
    p.pmstrFileName = c.target.string();
    p.pmOwnerProgress = &owner;
    Frm9470::RunOutcome r = Frm9470::Writer(db_, p).Timer1_Timer();
    EXPECT_FALSE(r.written);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    const auto& m = prompter_.messages[0];
    EXPECT_EQ(m.buttons, MsgButtons::kRetryCancel);
    EXPECT_EQ(m.icon, MsgIcon::kCritical);
    EXPECT_EQ(m.text.rfind(std::string("ファイルを保存できませんでした。") + c.why, 0), 0u)
        << m.text;
    EXPECT_NE(m.text.find(c.target.string()), std::string::npos);
    EXPECT_EQ(r.message, m.text);
    EXPECT_EQ(owner.Msg(), m.text.substr(0, m.text.find('\n')));
    EXPECT_TRUE(NoTempLeft(dir_.path()));
    EXPECT_TRUE(NoTempLeft(folder));
  }
  EXPECT_EQ(Mod6001::ReadFileBytes(folder / "file"), "not a folder");
  EXPECT_TRUE(fs::is_directory(folder / "a folder.docx"));
  if (::geteuid() != 0) {  // root writes into any folder
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    Frm9470::Params p;
    p.pmstrFileName = (folder / "old.docx").string();
    prompter_.messages.clear();
    EXPECT_FALSE(Frm9470::Writer(db_, p).Timer1_Timer().written);
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_NE(prompter_.messages[0].text.find("書き込みが許可されていません。"), std::string::npos);
  }
  EXPECT_EQ(Mod6001::ReadFileBytes(folder / "old.docx"), "the earlier file");
}

// Retry after the operator made the folder: the package is written.
TEST_F(AffiliationJobTest, RetryWritesTheTargetOnceItCanBe) {
  struct MakesTheFolder : ScriptedPrompter {
    fs::path folder;
    MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                      const std::string& title) override {
      ScriptedPrompter::Message(text, buttons, icon, title);
      fs::create_directories(folder);
      return MsgAnswer::kRetry;
    }
  } prompter;
  prompter.folder = dir_.path() / "later";
  Frm9480::Params p;
  p.pmstrFileName = (prompter.folder / "records.docx").string();
  p.pmstrFilter = {master_};
  Frm9480::RunOutcome r = Frm9480::Writer(db_, p).Timer1_Timer();
  EXPECT_TRUE(r.written);
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(Parts(p.pmstrFileName).count("word/document.xml"), 1u);
  EXPECT_TRUE(NoTempLeft(prompter.folder));
}

// Killed at any moment while it writes its list again and again, a run leaves under the target's
// name either the earlier file or a whole package, never half of one.
TEST_F(AffiliationJobTest, AKillMidWriteLeavesTheOldOrTheNewFile) {
  {
    Transaction tx(db_);
    for (int i = 0; i < 600; ++i) {
      Track(event_, 1, i / 8 + 1, i % 8 + 1, "選手" + std::to_string(i),
            "高校" + std::to_string(i % 40), 1100 + i % 300, i % 8 + 1);
    }
    tx.Commit();
  }
  const fs::path target = dir_.path() / "list.docx";
  const std::string old = "the earlier file";
  const fs::path meet = db_.path();
  std::mt19937 rng(20251214);
  std::uniform_int_distribution<int> moment(5, 400);
  int whole = 0, earlier = 0;
  for (int kill = 0; kill < 12; ++kill) {
    Mod6001::WriteFileBytes(target, old);
    ASSERT_TRUE(KilledMidway(std::chrono::milliseconds(moment(rng)), [&](const auto& ready) {
      ScriptedPrompter quiet;
      Database db(meet);
      ready();
      for (int turn = 0;; ++turn) {
        Frm9470::Params p;
        p.pmintKbn = turn % 3;
        p.pmstrFileName = target.string();
        Frm9470::Writer(db, p).Timer1_Timer();
      }
    }));
    const std::string bytes = Mod6001::ReadFileBytes(target);
    if (bytes == old) {
      ++earlier;
      continue;
    }
    const auto parts = Parts(target);
    ASSERT_EQ(parts.count("word/document.xml"), 1u) << "kill " << kill << ": a half file";
    const std::string& doc = parts.at("word/document.xml");
    EXPECT_EQ(doc.substr(doc.size() - 15), "</w:document>\r\n");
    ++whole;
  }
  EXPECT_GT(whole, 0);
}

// A body left through the error handler is neither packed nor saved: the earlier file stays.
TEST_F(AffiliationJobTest, ALeftBodyIsNotSaved) {
  db_.ExecScript(
      "DROP TABLE [マスタ_失格棄権]; DROP TABLE [マスタ_競技者詳細];"
      " DROP TABLE [マスタ_大会記録ヘッダ];");
  const fs::path target = dir_.path() / "list.docx";
  Mod6001::WriteFileBytes(target, "the earlier file");
  for (int kind : {0, 2, 9}) {  // results, confirmation list, meet records
    prompter_.error_box_answers = {Mod0070::kLeave};
    output::DocxRunOutcome r;
    if (kind == 9) {
      Frm9480::Params p;
      p.pmstrFileName = target.string();
      p.pmstrFilter = {master_};
      r = Frm9480::Writer(db_, p).Timer1_Timer();
    } else {
      Frm9470::Params p;
      p.pmintKbn = kind;
      p.pmstrFileName = target.string();
      r = Frm9470::Writer(db_, p).Timer1_Timer();
    }
    EXPECT_FALSE(r.written) << kind;
    EXPECT_TRUE(prompter_.error_box_answers.empty()) << kind;
    EXPECT_EQ(Mod6001::ReadFileBytes(target), "the earlier file");
    EXPECT_TRUE(NoTempLeft(dir_.path()));
  }
}

// More rows than a 16-bit progress counter holds: no error, the bar reaches its end; a kind
// without a list gives an empty document.
TEST_F(AffiliationJobTest, LongListsAndTheEmptyKind) {
  {
    Transaction tx(db_);
    Statement st = db_.Prepare(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
        "[競技者名],"
        " [所属]) VALUES (?, 1, ?, ?, ?, '選手', ?)");
    for (int i = 0; i < 33000; ++i) {
      st.Reset();
      st.BindAll(event_, i / 8 + 1, i % 8 + 1, i + 1, "高校" + std::to_string(i % 500));
      st.Run();
    }
    tx.Commit();
  }
  ProgressPanel owner;
  Frm9470::Params p;
  p.pmintKbn = Frm9470::kEntry;
  p.pmOwnerProgress = &owner;
  std::string body;
  ASSERT_TRUE(Frm9470::Writer(db_, p).MakeXML_document(body));
  EXPECT_EQ(owner.Max(), 33002);
  EXPECT_EQ(owner.ProgressValue(), 33002);
  EXPECT_EQ(Count(body, "<w:pStyle w:val=\"P01\"/>") >= 502, true);

  const std::string empty = AffiliationBody(3);
  EXPECT_EQ(Inner(empty), "");
}

// The four documents through the tools their readers use: every part passes xmllint, and
// LibreOffice converts each package to a PDF (kept as PNG pages with RYVALE_SCREENSHOTS).
TEST_F(AffiliationJobTest, PackagesPassXmllintAndConvert) {
  SeedShowcase();
  struct Doc {
    const char* name;
    std::function<output::DocxRunOutcome(const std::string&)> run;
    const char* text;  // in the PDF
  } docs[] = {
      {"results_by_affiliation",
       [&](const std::string& f) {
         Frm9470::Params p;
         p.pmstrFileName = f;
         return Frm9470::Writer(db_, p).Timer1_Timer();
       },
       "競技会名"},
      {"entries_by_affiliation",
       [&](const std::string& f) {
         Frm9470::Params p;
         p.pmintKbn = Frm9470::kEntry;
         p.pmstrFileName = f;
         return Frm9470::Writer(db_, p).Timer1_Timer();
       },
       "招集完了"},
      {"entry_check_list",
       [&](const std::string& f) {
         Frm9470::Params p;
         p.pmintKbn = Frm9470::kCheck;
         p.pmstrFileName = f;
         return Frm9470::Writer(db_, p).Timer1_Timer();
       },
       "個人種目"},
      {"meet_records_set",
       [&](const std::string& f) {
         Frm9480::Params p;
         p.pmstrFilter = {master_};
         p.pmstrFileName = f;
         return Frm9480::Writer(db_, p).Timer1_Timer();
       },
       "大会で樹立された記録"},
  };
  for (const Doc& d : docs) {
    SCOPED_TRACE(d.name);
    const fs::path file = dir_.path() / (std::string(d.name) + ".docx");
    ASSERT_TRUE(d.run(file.string()).written);
    const auto parts = Parts(file);
    ASSERT_EQ(parts.size(), 6u);
    for (const auto& [name, bytes] : parts) {
      const fs::path part = dir_.path() / "part.xml";
      Mod6001::WriteFileBytes(part, bytes);
      ProgramRun run = RunProgram({"xmllint", "--noout", part.string()}, std::chrono::seconds(30));
      ASSERT_TRUE(run.started) << "xmllint is missing (scripts/install-deps installs it)";
      EXPECT_EQ(run.exit_code, 0) << name;
    }
    fs::path pdf;
    office::ActionResult r = office::ConvertToPdf(file, dir_.path(), &pdf);
    ASSERT_TRUE(r.ok) << r.message;
    ProgramRun text =
        RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, std::chrono::seconds(30));
    EXPECT_NE(text.output.find(d.text), std::string::npos);
    if (const char* shots = std::getenv("RYVALE_SCREENSHOTS")) {
      RunProgram(
          {"pdftoppm", "-png", "-r", "70", pdf.string(), (fs::path(shots) / d.name).string()},
          std::chrono::seconds(120));
      fs::copy_file(file, fs::path(shots) / file.filename(), fs::copy_options::overwrite_existing);
    }
  }
}

// The entries list on paper: the heat and lane of every track and relay entry (" 1組- 3ﾚｰﾝ",
// which fills its cell by its bytes alone) stays on one line.
TEST_F(AffiliationJobTest, EntriesKeepHeatAndLaneOnOneLineOnPaper) {
  for (int lane = 1; lane <= 8; ++lane) {
    Track(event_, 0, 2, lane, "山田 太郎", "東高", std::nullopt);
  }
  OutEvent relay;
  relay.kind = 1;
  relay.name = "4×100mR";
  const int32_t r = AddEvent(relay);
  Relay(r, 0, 1, 4, "東高", "", {{"一走", "3", 1}, {"二走", "2", 2}}, std::nullopt);
  Frm9470::Params p;
  p.pmintKbn = Frm9470::kEntry;
  p.pmstrFileName = (dir_.path() / "entries.docx").string();
  ASSERT_TRUE(Frm9470::Writer(db_, p).Timer1_Timer().written);
  fs::path pdf;
  const office::ActionResult done = office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf);
  ASSERT_TRUE(done.ok) << done.message;
  const ProgramRun text =
      RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, std::chrono::seconds(30));
  if (const char* shots = std::getenv("RYVALE_SCREENSHOTS")) {
    RunProgram({"pdftoppm", "-png", "-r", "100", pdf.string(),
                (fs::path(shots) / "entries_heat_lane").string()},
               std::chrono::seconds(120));
  }
  // A wrapped text is no longer found whole: ten track entries and one relay team.
  EXPECT_EQ(Count(text.output, "ﾚｰﾝ"), 11) << text.output;
  EXPECT_EQ(Count(text.output, "組-"), 11);
}

}  // namespace
}  // namespace ryvale::test
