/*
 * Runs texts and raw bytes through one AES-CBC cipher. All Encrypt and Decrypt overloads meet in
 * Transform, which fetches the cipher and turns a failed result into a StorageError. The text
 * forms add UTF-8 and Base64 around it, undone in reverse order when decrypting.
 */
#include "framework/storage/aes_text_cipher.h"

#include "framework/storage/storage_error.h"
#include "platform/core/utf8.h"
#include "platform/io/base64.h"

namespace MIRN::Systems::Storage {

engine::io::Bytes Utf8Encoder::GetBytes(std::string_view text) const {
  auto bytes = engine::io::AsBytes(text);
  return {bytes.begin(), bytes.end()};
}

std::string Utf8Encoder::GetString(std::span<const std::uint8_t> bytes) const {
  return engine::ToValidUtf8(engine::io::BytesToString(bytes));
}

bool AesTextCipher::HasKeys() const {
  // The source is asked only while no cipher is held; once it gives one, that cipher stays for the
  // object's lifetime. With fixed keys the source is null and is not called.
  if (!cipher_ && source_) cipher_ = source_();
  return cipher_.has_value();
}

const engine::io::AesCbcCipher& AesTextCipher::Cipher() const {
  if (!HasKeys()) throw StorageError(missingKeys_);
  return *cipher_;
}

engine::io::Bytes AesTextCipher::Transform(std::span<const std::uint8_t> bytes,
                                           const CipherTransform& transform) const {
  const engine::io::AesCbcCipher& cipher = Cipher();
  auto result = transform.encrypts ? cipher.Encrypt(bytes) : cipher.Decrypt(bytes);
  if (!result) throw StorageError(result.Message());
  return std::move(result).Value();
}

engine::io::Bytes AesTextCipher::Encrypt(std::span<const std::uint8_t> plain) const {
  return Transform(plain, encryptor);
}

engine::io::Bytes AesTextCipher::Decrypt(std::span<const std::uint8_t> cipher) const {
  return Transform(cipher, decryptor);
}

std::string AesTextCipher::Encrypt(std::string_view text) const {
  // Padding adds 1 to 16 bytes, so a 5-byte text becomes 16 cipher bytes and 24 Base64 characters.
  return engine::io::EncodeBase64(Transform(encoder.GetBytes(text), encryptor));
}

std::string AesTextCipher::Decrypt(std::string_view base64) const {
  // Decoded before the keys are needed, so bad Base64 is reported as such even while no keys are
  // installed.
  auto bytes = engine::io::DecodeBase64(base64);
  if (!bytes) throw StorageError("cannot decrypt: " + bytes.Message());
  return encoder.GetString(Transform(bytes.Value(), decryptor));
}

}  // namespace MIRN::Systems::Storage
