// Base64 and AES-CBC on any bytes, and the store's encrypted read
// (MIRNUtility_PersistentStorage::ReadFileEncrypted and the AES text cipher)
// on a file holding them. Beyond not crashing: the strict decoder gives
// back exactly the text the encoder writes for what it decoded, encryption
// is undone by decryption, and a decryption that succeeds re-encrypts to
// the same cipher bytes (one IV, so one cipher text per plain text). The
// text ciphers fail only with StorageError and return valid UTF-8. The
// input's lines are also the six key settings and their environment
// overrides: a setting refused is named, but its value never shows in the
// message (it may be most of a key).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/storage/encryption_settings.h"
#include "framework/storage/encryption_system_aes.h"
#include "framework/storage/persistent_storage.h"
#include "framework/storage/storage_error.h"
#include "platform/core/utf8.h"
#include "platform/io/aes_cbc_cipher.h"
#include "platform/io/base64.h"
#include "platform/io/data_folder.h"
#include "platform/io/hex.h"

namespace {

using engine::io::Bytes;

constexpr engine::io::AesKey kKey{0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                                  0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                                  0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
constexpr engine::io::AesIv kIv{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};

void Fail(const char* what) {
  std::fprintf(stderr, "crypto: %s\n", what);
  std::abort();
}

bool Same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The store reads the data file of a private folder, made once per process,
// in memory when the system has a memory file system: rewriting a file on
// ext4 flushes it to the disk at every close.
struct Store {
  Store() {
    std::error_code ec;
    const bool shm = std::filesystem::is_directory("/dev/shm", ec);
    std::string pattern = shm ? "/dev/shm/fuzz-crypto-XXXXXX" : "/tmp/fuzz-crypto-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("cannot make a temporary folder");
    root = pattern;
    MIRN::Systems::Storage::CipherKeys keys;
    std::copy(kKey.begin(), kKey.begin() + 16, keys.key1.begin());
    std::copy(kKey.begin() + 16, kKey.end(), keys.key2.begin());
    std::copy(kIv.begin(), kIv.begin() + 8, keys.vector1.begin());
    std::copy(kIv.begin() + 8, kIv.end(), keys.vector2.begin());
    keys.aesKey = kKey;
    keys.aesVector = kIv;
    MIRN::Systems::Storage::EncryptionSettings::Install(keys);
    storage.emplace(engine::io::DataFolder(root));
  }
  ~Store() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
  std::optional<MIRNUtility_PersistentStorage> storage;
};

void CheckTextCipher(const MIRN::Systems::Storage::AesTextCipher& cipher, std::string_view text) {
  try {
    const std::string plain = cipher.Decrypt(text);
    if (engine::ToValidUtf8(plain) != plain) Fail("a decrypted text is not valid UTF-8");
  } catch (const MIRN::Systems::Storage::StorageError&) {
  }
}

bool IsHexDigits(std::string_view text) {
  return !text.empty() &&
         text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// Lines 0 to 5 are the settings' texts, lines 6 to 11 the environment's
// overrides of them.
void CheckKeySettings(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t start = 0; lines.size() < 12;) {
    const size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  lines.resize(12);
  MIRN::Systems::Storage::EncryptionSettings settings;
  std::string* fields[] = {&settings.key1,    &settings.key2,   &settings.vector1,
                           &settings.vector2, &settings.aesKey, &settings.aesVector};
  for (size_t i = 0; i < 6; ++i) *fields[i] = lines[i];
  const char* variables[] = {"RUNNER_KEY1",    "RUNNER_KEY2",    "RUNNER_VECTOR1",
                             "RUNNER_VECTOR2", "RUNNER_AES_KEY", "RUNNER_AES_VECTOR"};
  auto environment = [&](std::string_view name) -> std::optional<std::string> {
    for (size_t i = 0; i < 6; ++i)
      if (name == variables[i] && !lines[6 + i].empty()) return lines[6 + i];
    return std::nullopt;
  };
  auto keys = settings.Resolve(environment);
  if (keys) {
    const std::string& key1 = lines[6].empty() ? lines[0] : lines[6];
    std::string lower = key1;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (engine::io::ToHex(keys.Value().key1) != lower) Fail("key1 was not read as its hex text");
    return;
  }
  for (const auto& line : lines)
    if (line.size() >= 8 && IsHexDigits(line) && keys.Message().find(line) != std::string::npos)
      Fail("a refused key setting shows its value in the message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Store store;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto decoded = engine::io::DecodeBase64(text)) {
    if (engine::io::EncodeBase64(decoded.Value()) != text)
      Fail("a decoded Base64 text does not encode back to itself");
  }
  const std::string encoded = engine::io::EncodeBase64(bytes);
  auto back = engine::io::DecodeBase64(encoded);
  if (!back || !Same(back.Value(), bytes)) Fail("Base64 does not decode what it encoded");

  const engine::io::AesCbcCipher cipher(kKey, kIv);
  if (auto plain = cipher.Decrypt(bytes)) {
    auto again = cipher.Encrypt(plain.Value());
    if (!again || !Same(again.Value(), bytes)) Fail("a decryption does not encrypt back");
  }
  auto sealed = cipher.Encrypt(bytes);
  if (!sealed || sealed.Value().size() % 16 != 0 || sealed.Value().size() <= size)
    Fail("encryption failed or gave a bad length");
  auto opened = cipher.Decrypt(sealed.Value());
  if (!opened || !Same(opened.Value(), bytes)) Fail("AES does not decrypt what it encrypted");

  CheckTextCipher(MIRN::Systems::Core::EncryptionSystem_AES(kKey, kIv), text);
  CheckKeySettings(text);
  std::FILE* file = std::fopen((store.root / "data.pv").c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
    Fail("cannot write the data file");
  try {
    const std::string plain = store.storage->ReadFileEncrypted("data.pv");
    if (engine::ToValidUtf8(plain) != plain) Fail("the store read a text that is not UTF-8");
  } catch (const MIRN::Systems::Storage::StorageError&) {
  }
  return 0;
}
