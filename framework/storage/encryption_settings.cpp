/*
 * Turns six hex texts into binary cipher keys and keeps one installed set in a function-local
 * static, which the rest of the process reads through Installed. A table ties each text's field
 * name to its environment variable and member; Resolve and Validate both walk it, so an
 * environment value beats the authored one in either. InstallFrom picks the source, parses into a
 * local CipherKeys and installs that only when all six values are good.
 */
#include "framework/storage/encryption_settings.h"

#include "platform/core/reflection.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "platform/io/hex.h"

namespace MIRN::Systems::Storage {
namespace {

std::optional<CipherKeys>& InstalledKeys() {
  static std::optional<CipherKeys> keys;
  return keys;
}

struct Setting {
  const char* field;
  const char* variable;
  std::string EncryptionSettings::*member;
};

// The row order is a contract: ParseAll and Validate pair row i with entry i of their own
// `targets` lists. Swapping the key2 and vector1 rows here alone would parse vector1's text into
// key2.
constexpr Setting kSettings[] = {
    {"key1", "RUNNER_KEY1", &EncryptionSettings::key1},
    {"key2", "RUNNER_KEY2", &EncryptionSettings::key2},
    {"vector1", "RUNNER_VECTOR1", &EncryptionSettings::vector1},
    {"vector2", "RUNNER_VECTOR2", &EncryptionSettings::vector2},
    {"aesKey", "RUNNER_AES_KEY", &EncryptionSettings::aesKey},
    {"aesVector", "RUNNER_AES_VECTOR", &EncryptionSettings::aesVector},
};

// Parses one value into `out`; the name in messages says where it came from.
engine::io::Status ParseInto(std::string_view text, std::span<std::uint8_t> out,
                             const std::string& name) {
  // The size of `out` sets how many bytes the text must yield: key1's span of 16 asks for 32 hex
  // digits, vector1's span of 8 for 16.
  auto bytes = engine::io::ParseHex(text, out.size(), name);
  if (!bytes) return bytes.ToStatus();
  std::copy(bytes.Value().begin(), bytes.Value().end(), out.begin());
  return engine::io::Status::Ok();
}

// Fills `keys` from the texts (one per setting, in kSettings order).
engine::io::Status ParseAll(const std::array<std::string, 6>& texts,
                            const std::array<std::string, 6>& names, CipherKeys& keys) {
  const std::span<std::uint8_t> targets[] = {keys.key1,    keys.key2,   keys.vector1,
                                             keys.vector2, keys.aesKey, keys.aesVector};
  // Stops at the first bad value and leaves the later arrays as they were, so a caller must drop
  // `keys` on failure.
  for (size_t i = 0; i < 6; ++i)
    if (auto status = ParseInto(texts[i], targets[i], names[i]); !status) return status;
  return engine::io::Status::Ok();
}

}  // namespace

std::optional<std::string> ProcessEnvironment(std::string_view name) {
  // getenv needs a terminated C string, which a string_view does not promise, hence the copy. A
  // variable set to an empty text yields an empty string, not nullopt, and so still counts as an
  // override.
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

void EncryptionSettings::Describe(engine::TypeBuilder<EncryptionSettings>& t) {
  for (const Setting& s : kSettings) t.Field(s.field, s.member);
}

engine::io::Result<CipherKeys> EncryptionSettings::Resolve(
    const EnvironmentLookup& environment) const {
  std::array<std::string, 6> texts, names;
  for (size_t i = 0; i < 6; ++i) {
    const Setting& s = kSettings[i];
    if (auto overridden = environment(s.variable)) {
      texts[i] = *overridden;
      names[i] = std::string(s.field) + " (from " + s.variable + ")";
    } else {
      texts[i] = this->*s.member;
      names[i] = s.field;
    }
  }
  CipherKeys keys;
  if (auto status = ParseAll(texts, names, keys); !status)
    return engine::io::Result<CipherKeys>(status);
  return keys;
}

void EncryptionSettings::Validate(engine::ContentReport& report) const {
  // Each bad value on its own: an authored one at its field, an overriding
  // environment variable at the asset (the file does not hold its value).
  CipherKeys keys;
  const std::span<std::uint8_t> targets[] = {keys.key1,    keys.key2,   keys.vector1,
                                             keys.vector2, keys.aesKey, keys.aesVector};
  // Goes on after a failure, unlike ParseAll, so one run reports all the bad values.
  for (size_t i = 0; i < 6; ++i) {
    const Setting& s = kSettings[i];
    // Validate takes no lookup, so it reads the real process environment; a custom lookup given to
    // Resolve has no effect here.
    if (auto overridden = ProcessEnvironment(s.variable)) {
      const std::string shown = std::string(s.field) + " (from " + s.variable + ")";
      if (auto status = ParseInto(*overridden, targets[i], shown); !status)
        report.Error(AuthoredAt(), status.message);
    } else if (auto status = ParseInto(this->*s.member, targets[i], s.field); !status) {
      report.Error(AuthoredAt() + "/" + s.field, status.message);
    }
  }
}

// The pointer leads into the stored optional: a later Install overwrites the keys it shows, and
// Uninstall ends their lifetime.
const CipherKeys* EncryptionSettings::Installed() {
  return InstalledKeys() ? &*InstalledKeys() : nullptr;
}

void EncryptionSettings::Install(const CipherKeys& keys) {
  InstalledKeys() = keys;
}

void EncryptionSettings::Uninstall() {
  InstalledKeys().reset();
}

engine::io::Status EncryptionSettings::InstallFrom(const engine::AssetDatabase& assets,
                                                   const EnvironmentLookup& environment) {
  // The first asset of this type decides. If its keys fail to parse, neither a later asset nor the
  // environment alone is tried, and keys installed earlier stay.
  for (auto& asset : assets.all()) {
    if (auto* settings = dynamic_cast<const EncryptionSettings*>(asset.get())) {
      auto keys = settings->Resolve(environment);
      if (!keys) return engine::io::Status::Failure(settings->name() + ": " + keys.Message());
      Install(keys.Value());
      return engine::io::Status::Ok();
    }
  }
  std::array<std::string, 6> texts, names;
  for (size_t i = 0; i < 6; ++i) {
    auto value = environment(kSettings[i].variable);
    // One unset variable is enough to stop without an error: with five of six set, nothing is
    // installed and earlier keys remain.
    if (!value) return engine::io::Status::Ok();
    texts[i] = *value;
    names[i] = kSettings[i].variable;
  }
  CipherKeys keys;
  if (auto status = ParseAll(texts, names, keys); !status) return status;
  Install(keys);
  return engine::io::Status::Ok();
}

}  // namespace MIRN::Systems::Storage
