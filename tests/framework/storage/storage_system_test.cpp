/*
 * Checks loading and saving of game variables through one save file, data.pv, in a temporary data
 * folder. The tests author variables, a save event, a storage system and a save handler as JSON
 * content, drive them with Initialize, Load, Save and events, then judge by the file's text, the
 * folder's entries and the captured log. Saves are held until a load has run, so most tests call
 * Initialize first. Failures come from odd file contents, a bad path, or failing file operations
 * installed around a single call; earlier data must then survive in place or under a new name.
 */
#include "framework/storage/storage_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/storage/variables_save_handler.h"
#include "framework/variables/typed_variables.h"
#include "platform/assets/content_loader.h"
#include "platform/core/trace.h"
#include "platform/io/file_ops.h"
#include "platform/io/files.h"
#include "tests/framework/storage/storage_fixture.h"
#include "tests/support/failing_file_ops.h"

namespace {

using namespace MIRN::Systems::Core::ReactiveVariables;
using MIRN::Systems::Core::Events::SimpleEvent;
using mirn_project_base::mirn_game::Scripts::Utils::VariablesSaveHandler;

// The storage wiring of the shipped game, authored as content.
constexpr const char* kContent = R"({"assets": [
  {"type": "IntVariable", "name": "Coins", "defaultValue": 0, "val": 5},
  {"type": "IntVariable", "name": "Level", "defaultValue": 0, "val": 1},
  {"type": "SimpleEvent", "name": "Save"},
  {"type": "StorageSystem", "name": "StorageSystem",
   "_gameData": {"_dataVariables": ["Coins", "Level"]}, "onSaveEvents": ["Save"]},
  {"type": "VariablesSaveHandler", "name": "SaveHandler",
   "_variables": ["Coins"], "_save_Event": "Save"}
]})";

// Builds a database from kContent and keeps pointers to its assets. Nothing is loaded from disk in
// SetUp, so a test can place its own save file before it calls Initialize.
class StorageSystemTest : public storage_testing::StorageFixture {
 protected:
  void SetUp() override {
    StorageFixture::SetUp();
    engine::ContentLoader loader(db);
    loader.Load({{"storage.json", kContent}});
    db.EnableAll();
    storage = db.Find<StorageSystem>("StorageSystem");
    handler = db.Find<VariablesSaveHandler>("SaveHandler");
    coins = db.Find<IntVariable>("Coins");
    level = db.Find<IntVariable>("Level");
    save = db.Find<SimpleEvent>("Save");
    storage->onSystemInitialized.Add({nullptr, this, [this] { ++initializedFired; }});
  }
  // Any read error comes back as "<missing>", so a test can compare the result as plain text
  // whether or not the file is there.
  std::string SaveFileText() const {
    auto text = engine::io::ReadWholeFile(folder / "data.pv");
    return text ? text.Value() : "<missing>";
  }
  // The ASSERT ends only this helper when the write fails; the calling test carries on.
  void WriteSaveFile(const std::string& text) const {
    ASSERT_TRUE(engine::io::WriteWholeFileAtomic(folder / "data.pv", text));
  }

  // Has no engine behind it, so there is no frame to end: the tests read the file straight after
  // an event or a Save, without a flush.
  engine::AssetDatabase db;
  StorageSystem* storage = nullptr;
  VariablesSaveHandler* handler = nullptr;
  IntVariable* coins = nullptr;
  IntVariable* level = nullptr;
  SimpleEvent* save = nullptr;
  int initializedFired = 0;
};

// The callback is added once and Initialize is called once, yet the count expected is 2, so a
// change to how often the event is raised shows up here.
TEST_F(StorageSystemTest, FirstStartWithoutAFileKeepsAuthoredValuesAndStillInitializes) {
  storage->Initialize();
  EXPECT_EQ(Lines(), std::vector<std::string>{": File does not exist"});
  EXPECT_EQ(coins->Value(), 5);
  EXPECT_EQ(level->Value(), 1);
  EXPECT_TRUE(storage->IsInitialized());
  EXPECT_EQ(initializedFired, 2);
}

// SetValEventless keeps the save handler, which watches Coins, out of the test: the save can only
// come from the Save event.
TEST_F(StorageSystemTest, SaveEventsRewriteTheFileOnlyWhileEnabled) {
  storage->Initialize();
  coins->SetValEventless(120);
  save->Invoke();
  // Each variable is stored as a string that itself holds JSON, hence the escaped quotes. The
  // whole text is compared, so the order of names and fields counts too.
  EXPECT_EQ(
      SaveFileText(),
      R"({"Coins":"{\"defaultValue\":0,\"val\":120}","Level":"{\"defaultValue\":0,\"val\":1}"})");
  EXPECT_EQ(folder.EntryNames(), std::set<std::string>{"data.pv"}) << "no temporary file left";

  // After this the value 7 must not reach the file, which still holds 120.
  storage->OnDisabled();
  coins->SetValEventless(7);
  save->Invoke();
  EXPECT_NE(SaveFileText().find("120"), std::string::npos);
}

TEST_F(StorageSystemTest, ValuesWrittenAreBackAfterARestart) {
  storage->Initialize();
  coins->SetValue(120);  // the save handler asks for a save
  level->SetValue(4);    // not watched: saved with the next save
  save->Invoke();

  // A second database from the same content stands for the new run. It is authored with Coins 5
  // and Level 1, so 120 and 4 can only come from the file.
  engine::AssetDatabase restarted;
  engine::ContentLoader loader(restarted);
  loader.Load({{"storage.json", kContent}});
  restarted.EnableAll();
  restarted.Find<StorageSystem>("StorageSystem")->Initialize();
  EXPECT_EQ(restarted.Find<IntVariable>("Coins")->Value(), 120);
  EXPECT_EQ(restarted.Find<IntVariable>("Level")->Value(), 4);
}

// Loading Coins makes the save handler ask for a save while Level still holds
// its authored 1: written then, the file would lose Level 9 until the next save.
TEST_F(StorageSystemTest, SavesAskedForBeforeOrDuringALoadAreDoneOnceItEnds) {
  const std::string saved =
      R"({"Coins":"{\"defaultValue\":0,\"val\":300}","Level":"{\"defaultValue\":0,\"val\":9}"})";
  WriteSaveFile(saved);
  int written = 0;
  // The sink holds a reference to a local and the fixture does not remove it, so it must be reset
  // before the test ends.
  engine::Trace::SetSink([&](std::string_view line) {
    written += line.find("saved data.pv") != std::string_view::npos;
  });

  coins->SetValue(6);  // asks for a save before anything was loaded
  EXPECT_EQ(SaveFileText(), saved);
  EXPECT_EQ(Lines(), std::vector<std::string>{": Saving is held until data.pv has been loaded"});
  EXPECT_EQ(written, 0);

  // The save asked for at Coins 6 and the one asked for while Coins becomes 300 end as a single
  // write, done after Level has become 9. Coins 6 never reaches the file.
  storage->Initialize();
  EXPECT_EQ(SaveFileText(), saved) << "the loaded values, written once";
  EXPECT_EQ(written, 1);
  EXPECT_EQ(level->Value(), 9);

  // A load asked for later holds its saves the same way.
  WriteSaveFile(saved);
  // Coins already holds 300, yet the count must go from 1 to 2: a load asks for a save even when
  // it brings back the same value. Level's 2 is replaced by 9 before that write.
  level->SetValEventless(2);
  storage->Load();
  EXPECT_EQ(SaveFileText(), saved);
  EXPECT_EQ(written, 2);
  engine::Trace::SetSink(nullptr);

  // Saves are not held once the load is over, even one ended by a listener that threw.
  auto throwing = engine::Callback<>(nullptr, this, [] { throw std::runtime_error("listener"); });
  // Kept in a variable because Remove needs the same callback that was added.
  level->onValueChanged.Add(throwing);
  // The exception leaves Load, so the hold on saves has to be released on that way out as well;
  // otherwise the Save below would be refused.
  EXPECT_THROW(storage->Load(), std::runtime_error);
  level->onValueChanged.Remove(throwing);
  coins->SetValEventless(11);
  EXPECT_TRUE(storage->Save());
  EXPECT_NE(SaveFileText().find(R"(\"val\":11)"), std::string::npos);
}

TEST_F(StorageSystemTest, ASaveThatCannotBeWrittenLogsTheFileAndReasonAndClaimsNothing) {
  // The data folder is a regular file, so nothing can be created in it.
  const auto blocked = folder / "blocked";
  std::ofstream(blocked) << "x";
  // Set after the storage system was created and enabled: the folder in use is the one installed
  // when the load or save runs.
  MIRN::Systems::Storage::AppDataFolder::Set(engine::io::DataFolder(blocked));
  std::vector<std::string> trace;
  engine::Trace::SetSink([&](std::string_view line) { trace.emplace_back(line); });

  // A load from there fails and start-up goes on; so does every save.
  storage->Initialize();
  EXPECT_TRUE(storage->IsInitialized());
  EXPECT_FALSE(storage->Save());
  engine::Trace::SetSink(nullptr);

  auto records = Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().severity, engine::Severity::Error);
  EXPECT_NE(records.back().text.find((blocked / "data.pv").string()), std::string::npos)
      << records.back().text;
  EXPECT_NE(records.back().text.find("Not a directory"), std::string::npos) << records.back().text;
  // The trace must not mention a save either, since other tests count such lines as proof of a
  // write.
  for (auto& line : trace) EXPECT_EQ(line.find("saved"), std::string::npos) << line;
}

// The name climbs out of the data folder. Load reports it as an error, Save refuses, and no file
// may appear in the parent folder.
TEST_F(StorageSystemTest, AnUnreadableSaveFileIsReportedAndChangesNothing) {
  storage->fileName = "../outside.pv";
  storage->Load();
  auto records = Records();
  EXPECT_EQ(records.back().severity, engine::Severity::Error);
  EXPECT_NE(records.back().text.find("../outside.pv"), std::string::npos) << records.back().text;
  EXPECT_FALSE(storage->Save());
  EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "outside.pv"));
  EXPECT_EQ(coins->Value(), 5);
}

// An empty object is valid data with nothing in it, so it is not moved aside as the array "[1,2]"
// is in a later test, and start-up completes as usual.
TEST_F(StorageSystemTest, EmptyObjectFileLogsNoDataAndChangesNothing) {
  WriteSaveFile("{}");
  storage->Initialize();
  EXPECT_EQ(Lines(), std::vector<std::string>{"No data found. Data system continues"});
  EXPECT_EQ(coins->Value(), 5);
  EXPECT_EQ(initializedFired, 2);
}

TEST_F(StorageSystemTest, AuthoredResetReturnsVariablesToDefaultsButSystemResetDoesNot) {
  storage->Initialize();
  storage->Reset();  // the system reset of the start-up
  EXPECT_FALSE(storage->IsInitialized());
  EXPECT_EQ(coins->Value(), 5);
  // The method registered under the name "Reset" is not the C++ member called above: it puts the
  // variables back to their defaultValue, here 5 to 0 and 1 to 0.
  const auto* type = engine::TypeRegistry::Global().Of(*storage);
  type->FindMethod("Reset")->invoke(storage, nullptr);
  EXPECT_EQ(coins->Value(), 0);
  EXPECT_EQ(level->Value(), 0);
  // The system reset has already cleared IsInitialized, so this also shows that saving depends on
  // a finished load and not on that flag.
  EXPECT_NE(SaveFileText().find(R"(\"val\":0)"), std::string::npos)
      << "Coins' reset asked for a save";
}

TEST_F(StorageSystemTest, SaveHandlerReportsReadyAndStopsWhenDisabled) {
  storage->Initialize();
  handler->Initialize();
  EXPECT_TRUE(handler->IsInitialized());
  coins->SetValue(1);
  EXPECT_NE(SaveFileText(), "<missing>");
  // With the file gone, a write caused by the change to 2 would bring it back and be seen.
  std::filesystem::remove(folder / "data.pv");
  handler->OnDisabled();
  coins->SetValue(2);
  EXPECT_EQ(SaveFileText(), "<missing>");
}

// A file that exists but cannot be used: kept under a new name, never written over.
TEST_F(StorageSystemTest, AnUnusableSaveFileIsMovedAsideBeforeAnythingIsWrittenOverIt) {
  // Three ways to be unusable: JSON cut off inside a value, binary bytes, and valid JSON that is
  // an array instead of an object. The explicit length 11 covers ten bytes and the closing null;
  // without it the string would end at its leading null and be empty.
  const std::string truncated = R"({"Coins":"{\"defaultValue\":0,\"val\":3)";
  const std::string contents[] = {truncated, std::string("\x00\x01garbage\xff", 11), "[1,2]"};
  int n = 0;
  for (const std::string& content : contents) {
    ++n;
    WriteSaveFile(content);
    console.sink().Clear();
    storage->Initialize();
    // The copies of earlier rounds stay, so the number grows with the round: data.pv.corrupt-1,
    // then -2, then -3.
    const std::string aside = (folder / ("data.pv.corrupt-" + std::to_string(n))).string();
    EXPECT_EQ(engine::io::ReadWholeFile(aside).Value(), content);
    std::string logged;
    for (auto& line : Lines()) logged += line + "\n";
    EXPECT_NE(logged.find((folder / "data.pv").string() + " holds no usable data; it is kept as " +
                          aside),
              std::string::npos)
        << logged;
    // The load moves the file away and writes nothing in its place; only the Save below creates
    // data.pv again.
    EXPECT_EQ(SaveFileText(), "<missing>");
    EXPECT_TRUE(storage->Save());
    EXPECT_NE(SaveFileText().find("Coins"), std::string::npos);
  }
  // Checked again after the last round, so that a later move which replaced an earlier copy would
  // be caught.
  for (int k = 1; k <= n; ++k)
    EXPECT_EQ(engine::io::ReadWholeFile(folder / ("data.pv.corrupt-" + std::to_string(k))).Value(),
              contents[k - 1]);
}

// The next save writes Coins' own value over the one the file held: a copy keeps it.
TEST_F(StorageSystemTest, AFileWithAValueThatCannotBeUsedIsLoadedAndACopyIsKept) {
  // Coins holds text where a number is needed, while Level is fine. The file is therefore used in
  // part: Coins keeps its authored 5 and Level becomes 9.
  const std::string file =
      R"({"Coins":"{\"val\":\"many\"}","Level":"{\"defaultValue\":0,\"val\":9}"})";
  WriteSaveFile(file);
  storage->Initialize();
  EXPECT_EQ(coins->Value(), 5);
  EXPECT_EQ(level->Value(), 9);
  const auto copy = folder / "data.pv.corrupt-1";
  EXPECT_EQ(engine::io::ReadWholeFile(copy).Value(), file);
  std::string logged;
  for (auto& line : Lines()) logged += line + "\n";
  EXPECT_NE(logged.find((folder / "data.pv").string() +
                        " has values that could not be used; a copy is kept as " + copy.string()),
            std::string::npos)
      << logged;
  // The file is copied here, not moved, so the original stays in place until the next save
  // replaces it.
  EXPECT_EQ(SaveFileText(), file) << "nothing asked for a save during the load";
  ASSERT_TRUE(storage->Save());
  EXPECT_NE(SaveFileText().find(R"(\"val\":9)"), std::string::npos);
  EXPECT_EQ(engine::io::ReadWholeFile(copy).Value(), file);

  // A second start with such a file takes the next free name.
  WriteSaveFile(file);
  storage->Load();
  EXPECT_EQ(engine::io::ReadWholeFile(folder / "data.pv.corrupt-2").Value(), file);
}

TEST_F(StorageSystemTest, AFileThatCannotBeReadIsMovedAsideToo) {
  WriteSaveFile(R"({"Coins":"{\"val\":300}"})");
  // The first open, number 0, fails with EACCES. The fault is installed only for the load, so the
  // checks below read the folder with working file operations.
  testing_support::FailingFileOps unreadable({testing_support::FileStep::Open, 0, EACCES});
  {
    engine::io::ScopedFileOps installed(unreadable);
    storage->Initialize();
  }
  EXPECT_EQ(coins->Value(), 5);
  EXPECT_EQ(engine::io::ReadWholeFile(folder / "data.pv.corrupt-1").Value(),
            R"({"Coins":"{\"val\":300}"})");
  EXPECT_TRUE(storage->Save());
}

TEST_F(StorageSystemTest, AFileThatCannotBeMovedAsideBlocksEverySaveOfTheRun) {
  WriteSaveFile("garbage");
  // Moving aside uses a rename that refuses to replace an existing file; making it fail leaves the
  // load no way to keep the old data under another name.
  testing_support::FailingFileOps stuck({testing_support::FileStep::RenameNoReplace, 0, EPERM});
  {
    engine::io::ScopedFileOps installed(stuck);
    storage->Initialize();
  }
  // File operations work again by now, yet both saves must fail: the refusal is remembered from
  // the load, and the error is logged at each attempt.
  for (int attempt = 0; attempt < 2; ++attempt) {
    console.sink().Clear();
    EXPECT_FALSE(storage->Save());
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].severity, engine::Severity::Error);
    EXPECT_NE(Lines()[0].find("Progress not saved: " + (folder / "data.pv").string() +
                              " holds no usable data and cannot be moved aside"),
              std::string::npos)
        << Lines()[0];
  }
  EXPECT_EQ(SaveFileText(), "garbage");
  EXPECT_EQ(folder.EntryNames(), std::set<std::string>{"data.pv"});
}

TEST_F(StorageSystemTest, TemporaryFilesOfInterruptedSavesAreRemovedAtLoadWithOneLine) {
  // A temporary file's name carries the id of the process that wrote it. Those with this process's
  // own id are leftovers and go; the one with id 1 belongs to a process that is running and stays.
  const std::string mine = ".data.pv.tmp-" + std::to_string(::getpid()) + "-";
  for (int i = 0; i < 3; ++i) std::ofstream(folder / (mine + std::to_string(i))) << "partial";
  std::ofstream(folder / ".data.pv.tmp-1-0") << "a running process's";
  storage->Initialize();
  EXPECT_EQ(folder.EntryNames(), std::set<std::string>{".data.pv.tmp-1-0"});
  int removedLines = 0;
  for (auto& line : Lines())
    if (line == ": Removed 3 temporary file(s) of interrupted saves from " + folder.Path().string())
      ++removedLines;
  EXPECT_EQ(removedLines, 1);
  // The second load finds nothing to remove and must stay silent about it.
  console.sink().Clear();
  storage->Load();
  for (auto& line : Lines()) EXPECT_EQ(line.find("Removed"), std::string::npos) << line;
}

// Every write, sync, close and rename of a save failing in turn: the old file stays byte for
// byte, the error is logged, nothing claims the data was added, and the next save succeeds.
// Only the folder sync after the rename leaves the new file, with a warning.
TEST_F(StorageSystemTest, EachFailingStepOfASaveKeepsTheOldFileAndTheNextSaveSucceeds) {
  using testing_support::FailingFileOps;
  using testing_support::FileStep;
  storage->Initialize();
  coins->SetValEventless(1);
  ASSERT_TRUE(storage->Save());
  const std::string old = SaveFileText();
  // Built without a fault, it only counts the calls of one good save. Those counts set the rounds
  // below, so a step added to the save is tested without changing the loop.
  FailingFileOps counting;
  coins->SetValEventless(2);
  {
    engine::io::ScopedFileOps installed(counting);
    ASSERT_TRUE(storage->Save());
  }
  int faults = 0;
  for (FileStep step :
       {FileStep::Open, FileStep::Write, FileStep::Fsync, FileStep::Close, FileStep::Rename}) {
    for (int nth = 0; nth < counting.Calls(step); ++nth) {
      // The round before ended with 4 in the file. Restoring the old text, which holds 1, lets the
      // checks tell old (1), failed (3) and next (4) apart.
      WriteSaveFile(old);
      console.sink().Clear();
      FailingFileOps failing({step, nth, ENOSPC});
      bool saved;
      coins->SetValEventless(3);
      {
        engine::io::ScopedFileOps installed(failing);
        saved = storage->Save();
      }
      ++faults;
      const std::string where = std::string(StepName(step)) + " " + std::to_string(nth);
      // Without this, a fault that was never reached would look like a save that coped with it.
      ASSERT_TRUE(failing.Failed()) << where;
      // The second open, fsync and close are the folder's, after the rename.
      const bool afterRename = step != FileStep::Write && step != FileStep::Rename && nth == 1;
      // Once the rename is done the new file is in place, so Save reports success and logs only a
      // warning. For example, Fsync number 0 fails on the file and gives false; Fsync number 1
      // fails on the folder and gives true.
      EXPECT_EQ(saved, afterRename) << where;
      ASSERT_FALSE(Records().empty()) << where;
      const auto last = Records().back();
      EXPECT_EQ(last.severity, afterRename ? engine::Severity::Warning : engine::Severity::Error)
          << where;
      EXPECT_NE(last.text.find("No space left on device"), std::string::npos) << last.text;
      EXPECT_NE(last.text.find((folder / "data.pv").string()), std::string::npos) << last.text;
      bool announced = false;
      for (auto& line : Lines()) announced |= line.starts_with("Added data [");
      EXPECT_EQ(announced, afterRename) << where;
      if (afterRename) {
        EXPECT_NE(SaveFileText().find(R"(\"val\":3)"), std::string::npos) << where;
      } else {
        EXPECT_EQ(SaveFileText(), old) << where;
      }
      // A failed save also has to clear away its own temporary file.
      EXPECT_EQ(folder.EntryNames(), std::set<std::string>{"data.pv"}) << where;
      coins->SetValEventless(4);
      EXPECT_TRUE(storage->Save()) << where;
      EXPECT_NE(SaveFileText().find(R"(\"val\":4)"), std::string::npos) << where;
    }
  }
  // Two opens, one write, two fsyncs, two closes and one rename make 8. A different sum means the
  // steps of a save changed, and the nth == 1 rule above must be checked again.
  EXPECT_EQ(faults, 8) << "open, write, fsync, close and rename of the file, open and fsync of "
                          "its folder and the folder's close";
}

// Uses no fixture, as only the content is validated and no data folder is touched; it therefore
// registers the storage types itself. Load accepts the faulty content, and Validate reports the
// mistakes.
TEST(StorageContent, RefusesAVariableListedTwiceAndAFileNameOutsideTheFolder) {
  MIRN::Systems::Storage::RegisterStorageTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  loader.Load({{"storage.json", R"({"assets": [
    {"type": "IntVariable", "name": "Coins"},
    {"type": "SimpleEvent", "name": "Save"},
    {"type": "StorageSystem", "name": "StorageSystem", "fileName": "../data.pv",
     "_gameData": {"_dataVariables": ["Coins", "Coins", null]}},
    {"type": "VariablesSaveHandler", "name": "SaveHandler", "_variables": ["Coins"]}
  ]})"}});
  engine::ContentReport report;
  loader.Validate(report);
  std::vector<std::string> errors;
  for (auto& e : report.entries())
    if (e.error) errors.push_back(e.where + ": " + e.message);
  // The checks below index the list, so a wrong count must stop the test. Positions in the paths
  // start at 0: assets/2 is the storage system, and entries 1 and 2 are the second "Coins" and the
  // null.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0].find("storage.json:/assets/2/_gameData/_dataVariables/1: \"Coins\" is "
                           "listed twice"),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("storage.json:/assets/2/_gameData/_dataVariables/2: names no variable"),
            std::string::npos)
      << errors[1];
  EXPECT_EQ(errors[2],
            "storage.json:/assets/2/fileName: file name \"../data.pv\" must not "
            "contain \"..\"");
  EXPECT_NE(errors[3].find("SaveHandler/_save_Event"), std::string::npos) << errors[3];
}

}  // namespace
