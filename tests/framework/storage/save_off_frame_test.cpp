// Saves off the frame thread: the saves asked for in a frame are one write,
// done by the writer thread from the values at the frame's end; the events
// that must not lose anything write and wait. Also the data folder's lock
// and save entries that are no file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/storage/data_files.h"
#include "framework/storage/storage_system.h"
#include "framework/variables/typed_variables.h"
#include "platform/assets/content_loader.h"
#include "platform/engine/engine.h"
#include "platform/io/file_ops.h"
#include "platform/io/files.h"
#include "platform/io/folder_lock.h"
#include "tests/framework/storage/storage_fixture.h"

namespace {

using namespace MIRN::Systems::Core::ReactiveVariables;
using MIRN::Systems::Core::Events::SimpleEvent;

constexpr const char* kContent = R"({"assets": [
  {"type": "IntVariable", "name": "Coins", "defaultValue": 0, "val": 5},
  {"type": "SimpleEvent", "name": "Save"},
  {"type": "SimpleEvent", "name": "Quit"},
  {"type": "StorageSystem", "name": "StorageSystem", "_gameData": {"_dataVariables": ["Coins"]},
   "onSaveEvents": ["Save"], "onSaveNowEvents": ["Quit"]}
]})";

// Counts fsyncs by the thread that makes them.
class ThreadCountingFileOps : public engine::io::FileOps {
 public:
  int Fsync(int fd) override {
    {
      std::lock_guard lock(mutex_);
      (std::this_thread::get_id() == owner_ ? ownerFsyncs_ : otherFsyncs_)++;
    }
    return FileOps::Fsync(fd);
  }
  int ownerFsyncs() const {
    std::lock_guard lock(mutex_);
    return ownerFsyncs_;
  }
  int otherFsyncs() const {
    std::lock_guard lock(mutex_);
    return otherFsyncs_;
  }

 private:
  mutable std::mutex mutex_;
  std::thread::id owner_ = std::this_thread::get_id();
  int ownerFsyncs_ = 0, otherFsyncs_ = 0;
};

class SaveOffFrameTest : public storage_testing::StorageFixture {
 protected:
  void SetUp() override {
    StorageFixture::SetUp();
    engine::ContentLoader loader(db);
    loader.Load({{"storage.json", kContent}});
    db.EnableAll();
    storage = db.Find<StorageSystem>("StorageSystem");
    coins = db.Find<IntVariable>("Coins");
  }
  std::string SavedCoins() const {
    auto text = engine::io::ReadWholeFile(folder / "data.pv");
    if (!text) return "<missing>";
    const std::string& t = text.Value();
    const auto at = t.find("val\\\":");
    return at == std::string::npos ? t : t.substr(at + 6, t.find('}', at) - at - 6);
  }
  // Runs one frame in which `during` runs (in the input stage).
  template <class F>
  void Frame(F during) {
    const auto id = engine.AddStage(engine::FrameStage::Input, during);
    engine.Tick();
    engine.RemoveStage(id);
  }

  engine::Engine engine;
  engine::AssetDatabase db{&engine};
  StorageSystem* storage = nullptr;
  IntVariable* coins = nullptr;
};

TEST_F(SaveOffFrameTest, TheSavesOfAFrameAreOneWriteOfTheValuesAtItsEndOnTheWriterThread) {
  ThreadCountingFileOps ops;
  engine::io::ScopedFileOps installed(ops);
  storage->Initialize();
  SimpleEvent* save = db.Find<SimpleEvent>("Save");
  Frame([&] {
    for (int i = 1; i <= 5; ++i) {
      coins->SetValEventless(100 + i);
      save->Invoke();
    }
    coins->SetValEventless(200);  // written after the last ask, still in the frame
  });
  storage->Flush();
  EXPECT_EQ(SavedCoins(), "200");
  EXPECT_EQ(storage->filesWritten(), 1u) << "five asks, one write";

  // Frames in a row: each hands over its values; however the writer groups
  // them, the last frame's values are the ones kept.
  for (int frame = 0; frame < 10; ++frame)
    Frame([&] {
      coins->SetValEventless(300 + frame);
      save->Invoke();
    });
  storage->Flush();
  EXPECT_EQ(SavedCoins(), "309");
  EXPECT_LE(storage->filesWritten(), 11u);

  // A save-now event writes before it returns, inside a frame too; raised
  // again with the same values it writes nothing more.
  Frame([&] {
    coins->SetValEventless(400);
    db.Find<SimpleEvent>("Quit")->Invoke();
    EXPECT_EQ(SavedCoins(), "400");
  });
  const unsigned long written = storage->filesWritten();
  Frame([&] {
    db.Find<SimpleEvent>("Quit")->Invoke();
    db.Find<SimpleEvent>("Quit")->Invoke();
  });
  EXPECT_EQ(storage->filesWritten(), written);
  EXPECT_EQ(ops.ownerFsyncs(), 0) << "no fsync on the frame thread";
  EXPECT_GT(ops.otherFsyncs(), 0);
}

TEST_F(SaveOffFrameTest, DisablingWritesWhatWasAskedForAndAFailureIsToldOnTheFrameThread) {
  storage->Initialize();
  std::vector<std::string> failures;
  storage->onSaveFailed.Add(
      {nullptr, this, [&](std::string_view why) { failures.emplace_back(why); }});
  Frame([&] {
    coins->SetValEventless(77);
    db.Find<SimpleEvent>("Save")->Invoke();
  });
  db.DisableAll();
  EXPECT_EQ(SavedCoins(), "77");
  EXPECT_TRUE(failures.empty());

  // The folder becomes a file: the write on the writer thread fails, and the
  // next frame's end says so here.
  db.EnableAll();
  std::filesystem::remove_all(folder.Path());
  { std::ofstream(folder.Path()) << "x"; }
  Frame([&] {
    coins->SetValEventless(78);
    db.Find<SimpleEvent>("Save")->Invoke();
  });
  storage->Flush();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("data.pv"), std::string::npos) << failures[0];
  std::filesystem::remove(folder.Path());
  std::filesystem::create_directory(folder.Path());
}

// A second process on the same data folder loads the values but never saves.
TEST_F(SaveOffFrameTest, AFolderLockedByAnotherProcessIsLoadedButNeverSaved) {
  ASSERT_TRUE(engine::io::WriteWholeFileAtomic(folder / "data.pv",
                                               R"({"Coins":"{\"defaultValue\":0,\"val\":42}"})"));
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    auto lock = engine::io::FolderLock::TryLock(folder.Path());
    const char c = lock ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) _exit(1);
    char end;
    if (::read(done[0], &end, 1) < 0) _exit(1);
    _exit(0);
  }
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, 'y');

  std::vector<std::string> failures;
  storage->onSaveFailed.Add(
      {nullptr, this, [&](std::string_view why) { failures.emplace_back(why); }});
  storage->Initialize();
  EXPECT_EQ(coins->Value(), 42) << "loaded all the same";
  coins->SetValEventless(1);
  EXPECT_FALSE(storage->Save());
  EXPECT_EQ(SavedCoins(), "42") << "the other runner's progress kept";
  ASSERT_EQ(failures.size(), 1u) << "said once, at the load";
  EXPECT_NE(failures[0].find("is in use by another runner; nothing is saved in this run"),
            std::string::npos)
      << failures[0];

  const char end = 'e';
  ASSERT_EQ(::write(done[1], &end, 1), 1);
  int status = 0;
  ::waitpid(holder, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

  // In one process the lock is shared: a reload's new system saves.
  engine::AssetDatabase second;
  engine::ContentLoader loader(second);
  loader.Load({{"storage.json", kContent}});
  second.EnableAll();
  StorageSystem* other = second.Find<StorageSystem>("StorageSystem");
  auto mine = engine::io::FolderLock::TryLock(folder.Path());
  ASSERT_TRUE(mine) << mine.Message();
  other->Initialize();
  EXPECT_TRUE(other->Save());
}

// A folder, a link (to a file inside or outside, or to nothing) or a FIFO at
// the save file's name: the entry itself is moved aside, a link's target is
// never touched, and a regular file is saved afresh.
TEST_F(SaveOffFrameTest, AnEntryThatIsNoFileIsMovedAsideItselfAndSavedAfresh) {
  engine::io::testing::TempFolder outside;
  ASSERT_TRUE(engine::io::WriteWholeFileAtomic(outside / "target", "outside"));
  ASSERT_TRUE(engine::io::WriteWholeFileAtomic(folder / "inside", "inside"));
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* said;
  } cases[] = {
      {"folder", [](auto& p) { std::filesystem::create_directory(p); }, "is a folder"},
      {"link out", [&](auto& p) { std::filesystem::create_symlink(outside / "target", p); },
       "is a link"},
      {"link in", [&](auto& p) { std::filesystem::create_symlink(folder / "inside", p); },
       "is a link"},
      {"dangling link", [](auto& p) { std::filesystem::create_symlink("/nowhere/at/all", p); },
       "is a link"},
      {"fifo", [](auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a special file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    const auto entry = folder / "data.pv";
    std::filesystem::remove(entry);
    c.make(entry);
    console.sink().Clear();
    storage->Load();
    const auto aside = folder / ("data.pv.corrupt-" + std::to_string(n));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside))) << c.name;
    std::string logged;
    for (auto& line : Lines()) logged += line + "\n";
    EXPECT_NE(logged.find(std::string(c.said) + ", not a file; it is kept as " + aside.string()),
              std::string::npos)
        << c.name << ": " << logged;
    EXPECT_TRUE(storage->Save()) << c.name;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(entry))) << c.name;
  }
  EXPECT_EQ(engine::io::ReadWholeFile(outside / "target").Value(), "outside");
  EXPECT_EQ(engine::io::ReadWholeFile(folder / "inside").Value(), "inside");
}

TEST_F(SaveOffFrameTest, ASaveFileAboveTheCapIsNotReadButMovedAside) {
  std::string huge = R"({"Coins":"{\"val\":9}", "pad":")";
  huge.append(MIRN::Systems::Storage::kMaxDataFileBytes, ' ');
  huge += "\"}";
  ASSERT_TRUE(engine::io::WriteWholeFileAtomic(folder / "data.pv", huge));
  storage->Initialize();
  EXPECT_EQ(coins->Value(), 5);
  std::string logged;
  for (auto& line : Lines()) logged += line + "\n";
  EXPECT_NE(logged.find("is larger than 8 MiB, the most read of such a file"), std::string::npos)
      << logged;
  EXPECT_EQ(std::filesystem::file_size(folder / "data.pv.corrupt-1"), huge.size());
  EXPECT_TRUE(storage->Save());
}

}  // namespace
