// MIRNUtility_Encryption: the text and byte cipher of the file helper's
// encrypted operations (see AesTextCipher). Its key is key1 followed by key2
// and its IV vector1 followed by vector2, taken from the process-wide
// EncryptionSettings when the object is built or, if they were
// installed later, at its first operation; without them every operation
// throws StorageError.
#pragma once

#include <array>
#include <cstdint>

#include "framework/storage/aes_text_cipher.h"

class MIRNUtility_Encryption : public MIRN::Systems::Storage::AesTextCipher {
 public:
  MIRNUtility_Encryption();
  MIRNUtility_Encryption(const std::array<std::uint8_t, 16>& key1,
                         const std::array<std::uint8_t, 16>& key2,
                         const std::array<std::uint8_t, 8>& vector1,
                         const std::array<std::uint8_t, 8>& vector2);
};
