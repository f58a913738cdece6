// EncryptionSystem_AES: a second cipher object of the same kind as
// MIRNUtility_Encryption (see AesTextCipher) with its own 32-byte key and
// 16-byte IV, the aesKey and aesVector of the process-wide
// EncryptionSettings when the object is built or, if they were
// installed later, at its first operation; without them every operation
// throws StorageError.
#pragma once

#include "framework/storage/aes_text_cipher.h"

namespace MIRN::Systems::Core {

class EncryptionSystem_AES : public Storage::AesTextCipher {
 public:
  EncryptionSystem_AES();
  EncryptionSystem_AES(const engine::io::AesKey& key, const engine::io::AesIv& vector);
};

}  // namespace MIRN::Systems::Core
