/*
 * Checks two AES ciphers, the settings that supply their keys and the storage that writes
 * encrypted files. The fixture resolves authored settings to key bytes and installs them for the
 * whole process, and ciphers built without arguments take the installed keys when they are used.
 * The results are tested by round trip, by length, by error text and against the openssl tool. The
 * settings tests do not use the fixture: they resolve, validate and install for themselves, so
 * whatever they leave installed is replaced when the next fixture test begins.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/storage/encryption_settings.h"
#include "framework/storage/encryption_system_aes.h"
#include "framework/storage/mirn_utility_encryption.h"
#include "framework/storage/persistent_storage.h"
#include "framework/storage/storage_error.h"
#include "platform/assets/content_loader.h"
#include "platform/io/base64.h"
#include "platform/io/files.h"
#include "platform/io/hex.h"
#include "tests/framework/storage/storage_fixture.h"

namespace {

using MIRN::Systems::Core::EncryptionSystem_AES;
using MIRN::Systems::Storage::CipherKeys;
using MIRN::Systems::Storage::EncryptionSettings;
using MIRN::Systems::Storage::StorageError;

// Settings as an app would author them (test values, not the game's).
constexpr const char* kKey1 = "000102030405060708090a0b0c0d0e0f";
// key1 and key2 are joined in that order: 16 + 16 bytes make one 32-byte AES-256 key. In the same
// way the two 8-byte vectors make one 16-byte initialization vector.
constexpr const char* kKey2 = "101112131415161718191a1b1c1d1e1f";
constexpr const char* kVector1 = "a0a1a2a3a4a5a6a7";
constexpr const char* kVector2 = "b0b1b2b3b4b5b6b7";
// The second cipher takes its key and vector whole, as 64 and 32 hex digits, and shares nothing
// with the split values above.
constexpr const char* kAesKey = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";
constexpr const char* kAesVector = "0f0e0d0c0b0a09080706050403020100";

// Each call gives a fresh and complete set, so a test can spoil one field and be sure that the
// error comes from that field.
std::unique_ptr<EncryptionSettings> AuthoredSettings() {
  auto s = std::make_unique<EncryptionSettings>();
  s->SetName("Keys");
  s->key1 = kKey1;
  s->key2 = kKey2;
  s->vector1 = kVector1;
  s->vector2 = kVector2;
  s->aesKey = kAesKey;
  s->aesVector = kAesVector;
  return s;
}

// A lookup that finds nothing, which keeps variables set on the machine from overriding the
// authored values.
MIRN::Systems::Storage::EnvironmentLookup NoEnvironment() {
  return [](std::string_view) { return std::optional<std::string>(); };
}

class Encryption : public storage_testing::StorageFixture {
 protected:
  void SetUp() override {
    StorageFixture::SetUp();
    // Installing anew before each test means that one which uninstalls the keys cannot affect the
    // next.
    auto keys = AuthoredSettings()->Resolve(NoEnvironment());
    ASSERT_TRUE(keys) << keys.Message();
    EncryptionSettings::Install(keys.Value());
  }
};

TEST_F(Encryption, CipherTextLengthsFollowThePadding) {
  MIRNUtility_Encryption cipher;
  struct Case {
    std::string text;
    size_t cipherBytes;
    size_t base64Length;
  };
  // Padding adds 1 to 16 bytes, so 15 bytes become 16 but a full 16 become 32. Base64 turns each
  // started group of 3 bytes into 4 characters: 16 bytes give 24 and 32 give 44. The last text has
  // 12 characters but 16 bytes, which shows that bytes are counted. Its literal is split because
  // the letters after \x9F would otherwise be read as more hex digits.
  const Case cases[] = {{"", 16, 24},
                        {std::string(15, 'a'), 16, 24},
                        {std::string(16, 'a'), 32, 44},
                        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"
                         "abcdefgh",
                         32, 44}};
  for (const Case& c : cases) {
    EXPECT_EQ(cipher.Encrypt(c.text).size(), c.base64Length) << c.text;
    // The text overload returns Base64, while the byte overload returns the raw cipher bytes, so
    // the same input has two expected sizes.
    EXPECT_EQ(cipher.Encrypt(engine::io::AsBytes(c.text)).size(), c.cipherBytes) << c.text;
  }
}

TEST_F(Encryption, RoundTripsAnyTextAndIsDeterministic) {
  MIRNUtility_Encryption utility;
  EncryptionSystem_AES aes;
  // The texts cover no input at all, plain ASCII, characters of two, three and four UTF-8 bytes,
  // and a long run: 1000 bytes are padded to 1008, which is 63 blocks.
  for (const std::string& text : {std::string(""), std::string("hello"),
                                  std::string("Gr\xC3\xBC\xC3\x9F"
                                              "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"),
                                  std::string(1000, 'x')}) {
    const std::string once = utility.Encrypt(text);
    EXPECT_EQ(utility.Encrypt(text), once) << "same text, same result";
    EXPECT_EQ(utility.Decrypt(once), text);
    EXPECT_EQ(aes.Decrypt(aes.Encrypt(text)), text);
    EXPECT_NE(aes.Encrypt(text), once) << "the two ciphers have their own keys";
  }
}

TEST_F(Encryption, DecryptedBytesThatAreNotUtf8BecomeReplacementCharacters) {
  MIRNUtility_Encryption cipher;
  // The byte 0xFF cannot occur in UTF-8, so it goes in through the byte overload and the result is
  // encoded by hand. Only that byte is replaced, by the three bytes of U+FFFD, and its neighbours
  // survive.
  const std::string base64 =
      engine::io::EncodeBase64(cipher.Encrypt(engine::io::AsBytes("a\xFF"
                                                                  "b")));
  EXPECT_EQ(cipher.Decrypt(base64),
            "a\xEF\xBF\xBD"
            "b");
}

TEST_F(Encryption, BadInputFailsWithAnErrorToTheCaller) {
  MIRNUtility_Encryption cipher;
  const std::string good = cipher.Encrypt("the player's progress");
  std::string damaged = good;
  // The 21-byte text gives 32 cipher bytes and 44 characters, so this is character 38, which lies
  // in the second and last block. Choosing between A and B guarantees a real change that is still
  // valid Base64, so the failure has to come from the decryption.
  damaged[damaged.size() - 6] = damaged[damaged.size() - 6] == 'A' ? 'B' : 'A';
  MIRNUtility_Encryption otherKey({}, {}, {}, {});
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* message;
  };
  // The cases stop at different stages: decoding, the size check, then the padding check after
  // decryption. QUJD is valid Base64 but holds just 3 bytes, so it gets past decoding and fails on
  // the block size. The line break shows that whitespace is not skipped.
  const Case cases[] = {
      {"not Base64", [&] { cipher.Decrypt("not base64!"); }, "invalid Base64"},
      {"line break", [&] { cipher.Decrypt(good.substr(0, 20) + "\n" + good.substr(20)); },
       "invalid Base64"},
      {"not whole blocks", [&] { cipher.Decrypt("QUJD"); }, "multiple of 16"},
      {"empty", [&] { cipher.Decrypt(""); }, "empty"},
      {"wrong key", [&] { otherKey.Decrypt(good); }, "wrong key or damaged data"},
      {"damaged", [&] { cipher.Decrypt(damaged); }, "wrong key or damaged data"},
      {"bytes", [&] { cipher.Decrypt(engine::io::Bytes(16, 0)); }, "wrong key or damaged data"},
  };
  for (const Case& c : cases) {
    try {
      c.run();
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const StorageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
  EXPECT_TRUE(Lines().empty()) << "errors go to the caller only";
}

TEST_F(Encryption, MatchesAnIndependentAesImplementation) {
  if (!std::filesystem::exists("/usr/bin/openssl")) GTEST_SKIP() << "no /usr/bin/openssl";
  const std::string text = "Coins=120 \xC3\xA4\xE2\x82\xAC and a longer tail to span blocks";
  const auto plainPath = folder / "plain.txt";
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before openssl reads it.
  std::ofstream(plainPath, std::ios::binary) << text;
  // Collects what a command prints, 256 bytes at a time, until a read returns nothing. If the
  // command cannot be started the result is empty, and the comparison that uses it fails.
  auto run = [](const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    return out;
  };
  const std::string key = std::string(kKey1) + kKey2;
  const std::string iv = std::string(kVector1) + kVector2;
  // The -A option keeps the Base64 on one line. Without it openssl breaks long output into lines
  // and the texts would differ.
  const std::string expected = run("/usr/bin/openssl enc -aes-256-cbc -K " + key + " -iv " + iv +
                                   " -base64 -A -in " + plainPath.string());
  MIRNUtility_Encryption utility;
  EXPECT_EQ(utility.Encrypt(text), expected);

  const auto cipherPath = folder / "cipher.txt";
  // The opposite direction: this cipher encrypts and openssl decrypts, so both ciphers are checked
  // against the tool and so are both directions.
  EncryptionSystem_AES aes;
  std::ofstream(cipherPath, std::ios::binary) << aes.Encrypt(text);
  EXPECT_EQ(run(std::string("/usr/bin/openssl enc -d -aes-256-cbc -K ") + kAesKey + " -iv " +
                kAesVector + " -base64 -A -in " + cipherPath.string()),
            text);
}

TEST_F(Encryption, PersistentStorageWritesTheBase64TextAndReadsItBack) {
  MIRNUtility_PersistentStorage storage;
  const std::string text = "secret \xE2\x9C\x93";
  storage.WriteFileEncrypted("secret.txt", text);
  // The plain read returns the stored text as it is. It can be compared with a second encryption
  // because equal text and keys give equal output.
  EXPECT_EQ(storage.ReadFile("secret.txt"), storage.encryption_tool.Encrypt(text));
  EXPECT_EQ(storage.ReadFileEncrypted("secret.txt"), text);
  storage.WriteFile("plain.txt", "plain text");
  // The file exists but its content has a space and is no Base64, so the error comes from
  // decryption. The next line gets the same exception type from a file that is absent.
  EXPECT_THROW(storage.ReadFileEncrypted("plain.txt"), StorageError);
  EXPECT_THROW(storage.ReadFileEncrypted("missing.txt"), StorageError);
}

TEST_F(Encryption, CipherBuiltBeforeTheKeysWereInstalledTakesThemLater) {
  // Construction without keys must succeed and the first use must fail. That allows a cipher to be
  // a member of an object that is built before the settings are loaded.
  EncryptionSettings::Uninstall();
  MIRNUtility_Encryption early;
  EncryptionSystem_AES earlyAes;
  try {
    early.Encrypt("x");
    ADD_FAILURE() << "no error without keys";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("EncryptionSettings"), std::string::npos) << e.what();
  }
  EXPECT_THROW(earlyAes.Encrypt("x"), StorageError);
  EncryptionSettings::Install(AuthoredSettings()->Resolve(NoEnvironment()).Value());
  EXPECT_EQ(early.Decrypt(early.Encrypt("x")), "x");
  // The early cipher must use the same keys as one built after the installation, not merely agree
  // with itself.
  EXPECT_EQ(early.Encrypt("x"), MIRNUtility_Encryption().Encrypt("x"));
}

TEST(EncryptionSettingsTest, WrongLengthsAndDigitsAreClearErrorsThatShowNoKey) {
  struct Case {
    // A pointer to member lets one loop overwrite a different settings field in each case.
    std::string EncryptionSettings::*field;
    std::string value;
    const char* message;
  };
  // Two kinds of fault are covered: wrong lengths, with 4, 0 and 18 digits, and right lengths with
  // a wrong character. The letter g is no hex digit, and the space replaces one character so that
  // the length stays at 32.
  const Case cases[] = {
      {&EncryptionSettings::key1, "0001", "key1 must be 32 hex digits (16 bytes), got 4"},
      {&EncryptionSettings::key2, "", "key2 must be 32 hex digits (16 bytes), got 0"},
      {&EncryptionSettings::vector2, "b0b1b2b3b4b5b6b7b8", "vector2 must be 16 hex digits"},
      {&EncryptionSettings::aesKey, std::string(64, 'g'), "aesKey must be 64 hex digits"},
      {&EncryptionSettings::aesVector, std::string(32, 'A').replace(3, 1, " "),
       "aesVector must be 32 hex digits"},
  };
  for (const Case& c : cases) {
    auto settings = AuthoredSettings();
    (*settings).*c.field = c.value;
    auto keys = settings->Resolve(NoEnvironment());
    ASSERT_FALSE(keys) << c.message;
    EXPECT_NE(keys.Message().find(c.message), std::string::npos) << keys.Message();
    // Except in the first case, key1 still holds this value, so a message that printed the
    // settings would be caught.
    EXPECT_EQ(keys.Message().find(kKey1), std::string::npos);
  }
}

TEST(EncryptionSettingsTest, EnvironmentOverridesEachValue) {
  std::map<std::string, std::string> env = {{"RUNNER_KEY1", std::string(32, 'f')}};
  auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  auto keys = AuthoredSettings()->Resolve(lookup);
  ASSERT_TRUE(keys);
  // Thirty-two f digits are sixteen bytes of 255: the variable wins over the authored key1. key2
  // has no variable and keeps its authored value.
  EXPECT_EQ(keys.Value().key1,
            (std::array<std::uint8_t, 16>{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                          255, 255, 255, 255, 255}));
  EXPECT_EQ(engine::io::ToHex(keys.Value().key2), kKey2);

  // The lookup holds env by reference, so it sees this new entry. The message must name the
  // variable, since the authored aesVector is correct.
  env["RUNNER_AES_VECTOR"] = "abc";
  auto bad = AuthoredSettings()->Resolve(lookup);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.Message().find("aesVector (from RUNNER_AES_VECTOR) must be 32 hex digits"),
            std::string::npos)
      << bad.Message();
}

TEST(EncryptionSettingsTest, ContentWithABadKeyIsRefusedAndGoodSettingsAreInstalled) {
  MIRN::Systems::Storage::RegisterStorageTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  // All values are valid except vector2, which has 4 digits instead of 16. That is why exactly one
  // report entry is expected, and it points to the field inside the JSON file.
  loader.Load(
      {{"keys.json", std::string(R"({"assets": [{"type": "EncryptionSettings", "name": "Keys",)") +
                         R"("key1": ")" + kKey1 + R"(", "key2": ")" + kKey2 + R"(", "vector1": ")" +
                         kVector1 + R"(", "vector2": "b0b1",)" + R"("aesKey": ")" + kAesKey +
                         R"(", "aesVector": ")" + kAesVector + R"("}]})"}});
  engine::ContentReport report;
  loader.Validate(report);
  ASSERT_TRUE(report.hasErrors());
  ASSERT_EQ(report.entries().size(), 1u);
  EXPECT_EQ(report.entries()[0].where, "keys.json:/assets/0/vector2");
  EXPECT_NE(report.entries()[0].message.find("vector2 must be 16 hex digits"), std::string::npos);

  // Mends the loaded asset in place, so the installation below works on the same database without
  // loading again.
  db.Find<EncryptionSettings>("Keys")->vector2 = kVector2;
  EncryptionSettings::Uninstall();
  ASSERT_TRUE(EncryptionSettings::InstallFrom(db, NoEnvironment()));
  ASSERT_NE(EncryptionSettings::Installed(), nullptr);
  EXPECT_EQ(engine::io::ToHex(EncryptionSettings::Installed()->aesKey), kAesKey);
  EncryptionSettings::Uninstall();
  engine::AssetDatabase empty;
  // A database without settings counts as success but installs nothing. The keys are uninstalled
  // just before, so a null result cannot hide an earlier set.
  EXPECT_TRUE(EncryptionSettings::InstallFrom(empty, NoEnvironment()));
  EXPECT_EQ(EncryptionSettings::Installed(), nullptr);
}

}  // namespace
