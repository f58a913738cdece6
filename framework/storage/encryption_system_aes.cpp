/*
 * Supplies the AES text cipher with its key and IV, either from the installed settings through a
 * callback handed to the base class or straight from the constructor's arguments.
 */
#include "framework/storage/encryption_system_aes.h"

#include "framework/storage/encryption_settings.h"

namespace MIRN::Systems::Core {
namespace {

std::optional<engine::io::AesCbcCipher> FromSettings() {
  const Storage::CipherKeys* keys = Storage::EncryptionSettings::Installed();
  // Having no keys yet is an ordinary answer here; kMissing is the text the base class gets for
  // that case.
  if (!keys) return std::nullopt;
  return engine::io::AesCbcCipher(keys->aesKey, keys->aesVector);
}

constexpr const char* kMissing =
    "EncryptionSystem_AES has no key: add an EncryptionSettings asset with aesKey and aesVector "
    "(or set RUNNER_AES_KEY and RUNNER_AES_VECTOR)";

}  // namespace

EncryptionSystem_AES::EncryptionSystem_AES() : AesTextCipher(&FromSettings, kMissing) {}

EncryptionSystem_AES::EncryptionSystem_AES(const engine::io::AesKey& key,
                                           const engine::io::AesIv& vector)
    : AesTextCipher(engine::io::AesCbcCipher(key, vector)) {}

}  // namespace MIRN::Systems::Core
