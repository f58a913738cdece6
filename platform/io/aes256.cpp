/*
 * Implements the AES-256 block cipher on computed tables, with CBC chaining and padding on top. A
 * KeySchedule expands the key into 15 round keys; EncryptBlock applies them first to last, and
 * DecryptBlock last to first with the inverse steps. The CBC functions cut the data into 16-byte
 * blocks and carry the previous cipher block along as the chain. A schedule is only read once it
 * is built, so one can serve many calls.
 */
#include "platform/io/aes256.h"

#include <algorithm>

namespace engine::io::aes256 {
namespace {

// The S-box and its inverse, computed once from the field's inverses and the affine map.
struct Boxes {
  std::array<std::uint8_t, 256> sbox{};
  std::array<std::uint8_t, 256> inverse{};

  Boxes() {
    std::uint8_t p = 1, q = 1;
    // p walks the multiplicative group by 3, q by its inverse 0xf6, so q = 1 / p.
    do {
      p = static_cast<std::uint8_t>(p ^ (p << 1) ^ (p & 0x80 ? 0x1b : 0));
      // These four steps divide q by 3: starting from 1, the shifts give 0x03, 0x0f and 0xff, and
      // the 0x09 correction turns 0xff into 0xf6.
      q ^= static_cast<std::uint8_t>(q << 1);
      q ^= static_cast<std::uint8_t>(q << 2);
      q ^= static_cast<std::uint8_t>(q << 4);
      if (q & 0x80) q ^= 0x09;
      const auto rotl = [](std::uint8_t x, int s) {
        return static_cast<std::uint8_t>((x << s) | (x >> (8 - s)));
      };
      const std::uint8_t s = q ^ rotl(q, 1) ^ rotl(q, 2) ^ rotl(q, 3) ^ rotl(q, 4) ^ 0x63;
      sbox[p] = s;
    } while (p != 1);
    // Zero has no inverse and p never reaches it, so its entry is set by hand to the affine map's
    // constant. The loop covers the other 255 values, as 3 generates them all.
    sbox[0] = 0x63;
    for (int i = 0; i < 256; ++i) inverse[sbox[i]] = static_cast<std::uint8_t>(i);
  }
};

const Boxes& TheBoxes() {
  // Built on the first call; the language makes this initialization happen once even with several
  // threads.
  static const Boxes boxes;
  return boxes;
}

// Doubles in the field GF(2^8): a bit shifted out of the byte is folded back as 0x1b, so 0x57
// gives 0xae but 0x80 gives 0x1b.
std::uint8_t Times2(std::uint8_t x) {
  return static_cast<std::uint8_t>((x << 1) ^ (x & 0x80 ? 0x1b : 0));
}

// Doubles a for each bit of b and adds it by XOR where the bit is set; for b = 9 the product is a
// ^ 8a.
std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  for (; b; b >>= 1, a = Times2(a))
    if (b & 1) product ^= a;
  return product;
}

void AddRoundKey(Block& state, const std::uint8_t* key) {
  for (int i = 0; i < 16; ++i) state[i] ^= key[i];
}

// The state is column-major: byte (row r, column c) is state[4 * c + r].
void ShiftRows(Block& s, bool inverse) {
  Block t = s;
  for (int r = 1; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Row r moves left by r columns, or right for the inverse. The + 4 keeps the remainder from
      // going negative: c = 0 and r = 3 give column 1.
      const int from = inverse ? (c + 4 - r) % 4 : (c + r) % 4;
      s[4 * c + r] = t[4 * from + r];
    }
}

void MixColumns(Block& s, bool inverse) {
  for (int c = 0; c < 4; ++c) {
    std::uint8_t* col = &s[4 * c];
    // Copied first because each output byte depends on the whole column, which is overwritten in
    // place. Below, Times2(x) ^ x stands for x times 3.
    const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
    if (!inverse) {
      col[0] = Times2(a0) ^ Times2(a1) ^ a1 ^ a2 ^ a3;
      col[1] = a0 ^ Times2(a1) ^ Times2(a2) ^ a2 ^ a3;
      col[2] = a0 ^ a1 ^ Times2(a2) ^ Times2(a3) ^ a3;
      col[3] = Times2(a0) ^ a0 ^ a1 ^ a2 ^ Times2(a3);
    } else {
      col[0] = Multiply(a0, 14) ^ Multiply(a1, 11) ^ Multiply(a2, 13) ^ Multiply(a3, 9);
      col[1] = Multiply(a0, 9) ^ Multiply(a1, 14) ^ Multiply(a2, 11) ^ Multiply(a3, 13);
      col[2] = Multiply(a0, 13) ^ Multiply(a1, 9) ^ Multiply(a2, 14) ^ Multiply(a3, 11);
      col[3] = Multiply(a0, 11) ^ Multiply(a1, 13) ^ Multiply(a2, 9) ^ Multiply(a3, 14);
    }
  }
}

}  // namespace

KeySchedule::KeySchedule(std::span<const std::uint8_t, 32> key) {
  const auto& sbox = TheBoxes().sbox;
  std::copy(key.begin(), key.end(), roundKeys_.begin());
  std::uint8_t rcon = 1;
  // Each new word is the word 32 bytes back XORed with the previous word. That previous word is
  // rotated, substituted and mixed with rcon at i = 32, 64 and so on, only substituted at i = 48,
  // 80 and so on, and otherwise used as it is.
  for (std::size_t i = 32; i < roundKeys_.size(); i += 4) {
    std::array<std::uint8_t, 4> word = {roundKeys_[i - 4], roundKeys_[i - 3], roundKeys_[i - 2],
                                        roundKeys_[i - 1]};
    if (i % 32 == 0) {
      word = {static_cast<std::uint8_t>(sbox[word[1]] ^ rcon), sbox[word[2]], sbox[word[3]],
              sbox[word[0]]};
      rcon = Times2(rcon);
    } else if (i % 32 == 16) {
      for (auto& b : word) b = sbox[b];
    }
    for (int j = 0; j < 4; ++j) roundKeys_[i + j] = roundKeys_[i + j - 32] ^ word[j];
  }
}

Block KeySchedule::EncryptBlock(const Block& in) const {
  const auto& sbox = TheBoxes().sbox;
  Block s = in;
  AddRoundKey(s, roundKeys_.data());
  for (int round = 1; round <= kRounds; ++round) {
    for (auto& b : s) b = sbox[b];
    ShiftRows(s, false);
    if (round != kRounds) MixColumns(s, false);
    AddRoundKey(s, roundKeys_.data() + 16 * round);
  }
  return s;
}

Block KeySchedule::DecryptBlock(const Block& in) const {
  const auto& inverse = TheBoxes().inverse;
  Block s = in;
  AddRoundKey(s, roundKeys_.data() + 16 * kRounds);
  for (int round = kRounds - 1; round >= 0; --round) {
    ShiftRows(s, true);
    for (auto& b : s) b = inverse[b];
    AddRoundKey(s, roundKeys_.data() + 16 * round);
    // Round key 0 was added before any mixing during encryption, so there is no mixing to undo
    // after it.
    if (round != 0) MixColumns(s, true);
  }
  return s;
}

Bytes EncryptCbc(const KeySchedule& key, const Block& iv, std::span<const std::uint8_t> plain) {
  // Ranges from 1 to 16: 13 bytes get three bytes of value 3, and 16 bytes get a whole extra block
  // of value 16. The last byte therefore tells DecryptCbc how much to strip.
  const std::size_t padding = 16 - plain.size() % 16;
  Bytes out(plain.size() + padding);
  std::copy(plain.begin(), plain.end(), out.begin());
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(plain.size()), out.end(),
            static_cast<std::uint8_t>(padding));
  Block chain = iv;
  for (std::size_t offset = 0; offset < out.size(); offset += 16) {
    Block block;
    for (int i = 0; i < 16; ++i) block[i] = out[offset + i] ^ chain[i];
    chain = key.EncryptBlock(block);
    std::copy(chain.begin(), chain.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  return out;
}

bool DecryptCbc(const KeySchedule& key, const Block& iv, std::span<const std::uint8_t> cipher,
                Bytes& plain) {
  plain.clear();
  if (cipher.empty() || cipher.size() % 16 != 0) return false;
  Bytes out(cipher.size());
  Block chain = iv;
  for (std::size_t offset = 0; offset < cipher.size(); offset += 16) {
    Block block;
    std::copy_n(cipher.begin() + static_cast<std::ptrdiff_t>(offset), 16, block.begin());
    const Block decrypted = key.DecryptBlock(block);
    for (int i = 0; i < 16; ++i) out[offset + i] = decrypted[i] ^ chain[i];
    // The chain is the cipher block as read, not the decrypted one, matching what EncryptCbc
    // carried forward.
    chain = block;
  }
  const std::uint8_t padding = out.back();
  // This range check must come before the loop: out holds at least 16 bytes, so the subtraction
  // there cannot wrap. Until the padding passes, the result stays in out and plain stays empty.
  if (padding == 0 || padding > 16) return false;
  for (std::size_t i = out.size() - padding; i < out.size(); ++i)
    if (out[i] != padding) return false;
  out.resize(out.size() - padding);
  plain = std::move(out);
  return true;
}

}  // namespace engine::io::aes256
