// EncryptionSettings: the keys and IVs of the app's two ciphers, authored as
// hex texts in a settings asset, each overridable by an environment variable:
//
//   field      bytes  environment variable   used by
//   key1       16     RUNNER_KEY1            MIRNUtility_Encryption (key = key1 + key2)
//   key2       16     RUNNER_KEY2
//   vector1     8     RUNNER_VECTOR1         MIRNUtility_Encryption (IV = vector1 + vector2)
//   vector2     8     RUNNER_VECTOR2
//   aesKey     32     RUNNER_AES_KEY         EncryptionSystem_AES (key)
//   aesVector  16     RUNNER_AES_VECTOR      EncryptionSystem_AES (IV)
//
// Validate reports a value of the wrong length or with a non-hex digit as a
// content error, so the game refuses to start. After loading content the app
// calls InstallFrom: the first EncryptionSettings asset (or, without one, the
// environment when it sets all six) becomes the process-wide keys that cipher
// objects take when they are built. Messages never show key material.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/asset_database.h"
#include "platform/assets/asset_object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/io/aes_cbc_cipher.h"
#include "platform/io/status.h"

namespace MIRN::Systems::Storage {

struct CipherKeys {
  std::array<std::uint8_t, 16> key1{}, key2{};
  std::array<std::uint8_t, 8> vector1{}, vector2{};
  engine::io::AesKey aesKey{};
  engine::io::AesIv aesVector{};
};

// Looks up an environment variable; the default reads the process's.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;
std::optional<std::string> ProcessEnvironment(std::string_view name);

class EncryptionSettings : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<EncryptionSettings>& t);

  void Validate(engine::ContentReport& report) const override;
  // The keys with the environment's overrides applied, or the first problem.
  engine::io::Result<CipherKeys> Resolve(
      const EnvironmentLookup& environment = ProcessEnvironment) const;

  // The process-wide keys; null until installed.
  static const CipherKeys* Installed();
  static void Install(const CipherKeys& keys);
  static void Uninstall();
  // Installs the keys of the first EncryptionSettings asset of `assets`, or
  // of the environment alone when there is none and it sets all six values;
  // otherwise installs nothing and succeeds (ciphers then fail when used).
  static engine::io::Status InstallFrom(const engine::AssetDatabase& assets,
                                        const EnvironmentLookup& environment = ProcessEnvironment);

  std::string key1, key2, vector1, vector2, aesKey, aesVector;
};

}  // namespace MIRN::Systems::Storage
