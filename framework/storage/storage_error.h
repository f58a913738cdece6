// StorageError: the error the storage objects throw to their callers: a
// file name refused because it would leave the private data folder, a file
// that cannot be read or written, a text that cannot be decrypted, or
// missing encryption keys. The message names the file or input and the
// reason; it never holds key material.
#pragma once

#include <stdexcept>
#include <string>

namespace MIRN::Systems::Storage {

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace MIRN::Systems::Storage
