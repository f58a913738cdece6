/*
 * Exercises the local file store: plain text files, its binary text format and the names it
 * accepts. The tests work in the fixture's data folder and often write with one method and read
 * with another, which exposes the stored bytes or feeds the binary reader a hand-made file. The
 * last test runs the file operations of this store and of the persistent storage against names
 * that must be refused.
 */
#include "framework/storage/local_storage_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/storage/persistent_storage.h"
#include "framework/storage/storage_error.h"
#include "platform/io/files.h"
#include "tests/framework/storage/storage_fixture.h"

namespace {

using MIRN::Systems::LocalStorage::LocalStorageSystem;
using MIRN::Systems::Storage::StorageError;

class LocalStorage : public storage_testing::StorageFixture {
 protected:
  LocalStorageSystem store;
};

TEST_F(LocalStorage, PathIsTheDataFolder) {
  EXPECT_EQ(store.Path(), folder.Path());
}

TEST_F(LocalStorage, TextFilesAreWrittenReadTestedAndDeleted) {
  EXPECT_FALSE(store.FileExists("notes.txt"));
  EXPECT_THROW(store.ReadFile("notes.txt"), StorageError);
  store.WriteFile("notes.txt", "first line\nsecond");
  EXPECT_TRUE(store.FileExists("notes.txt"));
  EXPECT_EQ(store.ReadFile("notes.txt"), "first line\nsecond");
  // The test does not create the saves folder itself; writing the file has to take care of it.
  store.WriteFile("saves/slot1.txt", "in a subfolder");
  EXPECT_EQ(store.ReadFile("saves/slot1.txt"), "in a subfolder");
  store.Delete("notes.txt");
  EXPECT_FALSE(store.FileExists("notes.txt"));
  // Deleting a file that is already gone is no error, unlike reading one, which throws.
  EXPECT_NO_THROW(store.Delete("notes.txt"));
}

TEST_F(LocalStorage, BinaryTextRoundTripsAlsoWhenAShorterTextReplacesALongerOne) {
  // The texts go from long to short to empty in the same file, so bytes left over from the longer
  // one would show up in the next read. The empty text must come back as an optional that holds an
  // empty string, not as no value.
  const std::string texts[] = {std::string(5000, 'L'), "short \xC3\xA9", ""};
  for (const std::string& text : texts) {
    store.WriteFileEncrypted("object.bin", text);
    EXPECT_EQ(store.ReadFileEncrypted("object.bin"), std::optional<std::string>(text));
  }
  EXPECT_EQ(store.ReadFile("object.bin").substr(0, 4), "ROBJ");
}

TEST_F(LocalStorage, BinaryReadGivesNothingForAnotherObjectAndFailsForDamage) {
  // The length of 6 is given because the literal contains a zero byte, where the string would
  // otherwise end. With eight more zeros the file has 14 bytes and a proper ROBJ start but no text
  // in it, so the reader returns nothing instead of throwing.
  std::string null("ROBJ\x01\x00", 6);
  null.append(8, '\0');
  store.WriteFile("null.bin", null);
  EXPECT_EQ(store.ReadFileEncrypted("null.bin"), std::nullopt);
  store.WriteFile("plain.txt", "not an object");
  EXPECT_THROW(store.ReadFileEncrypted("plain.txt"), StorageError);
  EXPECT_THROW(store.ReadFileEncrypted("missing.bin"), StorageError);
}

// Every file operation of both stores refuses names that could leave the
// data folder, before touching anything.
TEST_F(LocalStorage, NamesLeavingTheDataFolderAreRefusedByEveryOperation) {
  MIRNUtility_PersistentStorage persistent;
  // This file has to exist, so that a name which resolves to it is refused for its form and not
  // because the file is missing.
  std::ofstream(folder / "inside.txt") << "x";
  using Operation = std::function<void(const std::string&)>;
  const std::vector<std::pair<const char*, Operation>> operations = {
      {"LocalStorageSystem.ReadFile", [&](auto& n) { store.ReadFile(n); }},
      {"LocalStorageSystem.WriteFile", [&](auto& n) { store.WriteFile(n, "x"); }},
      {"LocalStorageSystem.FileExists", [&](auto& n) { store.FileExists(n); }},
      {"LocalStorageSystem.Delete", [&](auto& n) { store.Delete(n); }},
      {"LocalStorageSystem.WriteFileEncrypted", [&](auto& n) { store.WriteFileEncrypted(n, "x"); }},
      {"LocalStorageSystem.ReadFileEncrypted", [&](auto& n) { store.ReadFileEncrypted(n); }},
      {"PersistentStorage.FileExists", [&](auto& n) { persistent.FileExists(n); }},
      {"PersistentStorage.ReadFile", [&](auto& n) { persistent.ReadFile(n); }},
      {"PersistentStorage.WriteFile", [&](auto& n) { persistent.WriteFile(n, "x"); }},
      {"PersistentStorage.WriteFileEncrypted",
       [&](auto& n) { persistent.WriteFileEncrypted(n, "x"); }},
      {"PersistentStorage.ReadFileEncrypted", [&](auto& n) { persistent.ReadFileEncrypted(n); }},
  };
  const std::string outside = (folder.Path().parent_path() / "outside.txt").string();
  // The names climb directly, are absolute, or climb after a subfolder. "sub/../inside.txt" would
  // end inside the folder and is still refused, so the rule is about the ".." itself. With the
  // empty name, 11 operations times 6 names make 66 refusals.
  const std::string names[] = {"../outside.txt",      "/etc/passwd",       outside,
                               "a/../../outside.txt", "sub/../inside.txt", ""};
  for (auto& [operation, run] : operations) {
    for (const std::string& name : names) {
      try {
        run(name);
        ADD_FAILURE() << operation << "(\"" << name << "\") was not refused";
      } catch (const StorageError& e) {
        const std::string message = e.what();
        // The exception type is not enough, because a missing file raises it too. The word in the
        // message proves that the name was the reason.
        EXPECT_NE(message.find("refused"), std::string::npos) << operation << ": " << message;
        // Searching for an empty string succeeds in any text, so the check would prove nothing for
        // that name.
        if (!name.empty()) {
          EXPECT_NE(message.find(name), std::string::npos) << operation << ": " << message;
        }
      }
    }
  }
  // Confirms that the refusals came before any effect: no write landed outside, and no delete
  // removed the existing files.
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists("/etc/passwd"));
  EXPECT_TRUE(std::filesystem::exists(folder / "inside.txt"));
}

}  // namespace
