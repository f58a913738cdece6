/*
 * Encrypts or decrypts a whole buffer in one call, through the AES code of aes256.h under
 * Emscripten and through OpenSSL's EVP interface elsewhere. Encrypt and Decrypt both end in Run,
 * whose body the preprocessor picks; Decrypt first refuses lengths that are not whole blocks. Run
 * sets up its cipher state anew on each call, so nothing carries over from one call to the next.
 */
#include "platform/io/aes_cbc_cipher.h"

#ifdef __EMSCRIPTEN__
#include "platform/io/aes256.h"  // the browser build has no OpenSSL
#else
#include <openssl/err.h>
#include <openssl/evp.h>
#endif

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

namespace engine::io {
#ifndef __EMSCRIPTEN__
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace
#endif

Result<AesCbcCipher> AesCbcCipher::FromBytes(std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> iv) {
  // The lengths must match before the copies below, because a longer span would write past the end
  // of the fixed arrays.
  if (key.size() != AesKey().size() || iv.size() != AesIv().size()) {
    return Result<AesCbcCipher>::Failure("AES-256-CBC needs a 32-byte key and a 16-byte IV, got " +
                                         std::to_string(key.size()) + " and " +
                                         std::to_string(iv.size()) + " bytes");
  }
  AesKey fixedKey;
  AesIv fixedIv;
  std::copy(key.begin(), key.end(), fixedKey.begin());
  std::copy(iv.begin(), iv.end(), fixedIv.begin());
  return AesCbcCipher(fixedKey, fixedIv);
}

Result<Bytes> AesCbcCipher::Encrypt(std::span<const std::uint8_t> plain) const {
  return Run(plain, true);
}

Result<Bytes> AesCbcCipher::Decrypt(std::span<const std::uint8_t> cipher) const {
  if (cipher.empty()) {
    return Result<Bytes>::Failure("cannot decrypt: the cipher text is empty (needs one block)");
  }
  if (cipher.size() % kBlockSize != 0) {
    return Result<Bytes>::Failure("cannot decrypt: cipher text length " +
                                  std::to_string(cipher.size()) + " is not a multiple of 16 bytes");
  }
  return Run(cipher, false);
}

#ifdef __EMSCRIPTEN__
Result<Bytes> AesCbcCipher::Run(std::span<const std::uint8_t> input, bool encrypt) const {
  const aes256::KeySchedule key(key_);
  if (encrypt) return aes256::EncryptCbc(key, iv_, input);
  Bytes plain;
  // Decrypt has already checked the length, so bad padding is the one failure left to report.
  if (!aes256::DecryptCbc(key, iv_, input, plain))
    return Result<Bytes>::Failure("cannot decrypt: bad padding (wrong key or damaged data)");
  return plain;
}
#else
Result<Bytes> AesCbcCipher::Run(std::span<const std::uint8_t> input, bool encrypt) const {
  const std::string verb = encrypt ? "cannot encrypt: " : "cannot decrypt: ";
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key_.data(),
                                    iv_.data(), encrypt ? 1 : 0) != 1) {
    // Empties OpenSSL's per-thread error queue, so that this failure is not mistaken for one of a
    // later OpenSSL call.
    ERR_clear_error();
    return Result<Bytes>::Failure(verb + "cannot set up the cipher");
  }

  // The spare block holds the padding: 16 plain bytes become 32 cipher bytes. The resize at the
  // end trims the buffer to what was written.
  Bytes output(input.size() + kBlockSize);
  std::size_t written = 0;
  // EVP takes int lengths; feed large inputs in whole-block chunks.
  constexpr std::size_t kChunk = (INT_MAX / kBlockSize - 1) * kBlockSize;
  // With a 32-bit int a chunk is 2147483616 bytes, so the produced count still fits an int when a
  // held-back block is added. Empty input skips the loop, and the final call alone writes the
  // padding block.
  for (std::size_t offset = 0; offset < input.size(); offset += kChunk) {
    const std::size_t length = std::min(kChunk, input.size() - offset);
    int produced = 0;
    // The output position is tracked apart from offset, since EVP holds back the last block when
    // decrypting and its output lags behind the input.
    if (EVP_CipherUpdate(context.get(), output.data() + written, &produced, input.data() + offset,
                         static_cast<int>(length)) != 1) {
      ERR_clear_error();
      return Result<Bytes>::Failure(verb + "the cipher failed");
    }
    written += static_cast<std::size_t>(produced);
  }
  int produced = 0;
  if (EVP_CipherFinal_ex(context.get(), output.data() + written, &produced) != 1) {
    ERR_clear_error();
    return Result<Bytes>::Failure(encrypt ? verb + "the cipher failed"
                                          : verb + "bad padding (wrong key or damaged data)");
  }
  written += static_cast<std::size_t>(produced);
  output.resize(written);
  return output;
}

#endif

}  // namespace engine::io
