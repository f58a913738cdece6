/*
 * Builds one AES cipher from split key material: two 16-byte halves form the key and two 8-byte
 * halves the IV. Both constructors rely on Joined, the default one by way of FromSettings, which
 * it hands to the base class as a callback.
 */
#include "framework/storage/mirn_utility_encryption.h"

#include <algorithm>

#include "framework/storage/encryption_settings.h"

namespace {

using MIRN::Systems::Storage::CipherKeys;
using MIRN::Systems::Storage::EncryptionSettings;

engine::io::AesCbcCipher Joined(const std::array<std::uint8_t, 16>& key1,
                                const std::array<std::uint8_t, 16>& key2,
                                const std::array<std::uint8_t, 8>& vector1,
                                const std::array<std::uint8_t, 8>& vector2) {
  engine::io::AesKey key;
  engine::io::AesIv iv;
  // The inner copy returns the position after key1's last byte, so key2 lands in bytes 16 to 31.
  // Swapping the halves would give another key, and texts encrypted before would no longer
  // decrypt.
  std::copy(key2.begin(), key2.end(), std::copy(key1.begin(), key1.end(), key.begin()));
  // The IV is chained the same way: vector1 fills bytes 0 to 7 and vector2 bytes 8 to 15.
  std::copy(vector2.begin(), vector2.end(), std::copy(vector1.begin(), vector1.end(), iv.begin()));
  return {key, iv};
}

std::optional<engine::io::AesCbcCipher> FromSettings() {
  const CipherKeys* keys = EncryptionSettings::Installed();
  if (!keys) return std::nullopt;
  return Joined(keys->key1, keys->key2, keys->vector1, keys->vector2);
}

constexpr const char* kMissing =
    "MIRNUtility_Encryption has no keys: add an EncryptionSettings asset with key1, key2, "
    "vector1 and vector2 (or set RUNNER_KEY1, RUNNER_KEY2, RUNNER_VECTOR1, RUNNER_VECTOR2)";

}  // namespace

MIRNUtility_Encryption::MIRNUtility_Encryption() : AesTextCipher(&FromSettings, kMissing) {}

MIRNUtility_Encryption::MIRNUtility_Encryption(const std::array<std::uint8_t, 16>& key1,
                                               const std::array<std::uint8_t, 16>& key2,
                                               const std::array<std::uint8_t, 8>& vector1,
                                               const std::array<std::uint8_t, 8>& vector2)
    : AesTextCipher(Joined(key1, key2, vector1, vector2)) {}
