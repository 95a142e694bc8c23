/*
 * Gives the tests a file's raw bytes as a string, and a hexadecimal digest of such a string.
 */
#include "tests/record/test_files.h"

#include <nettle/sha2.h>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace morvane::record::testing {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that did not open yields no characters, so it gives the same empty string as an empty
  // file.
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Sha256(const std::string& bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : digest) {
    // High half first: 0xa5 becomes "a5".
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 15]);
  }
  return hex;
}

}  // namespace morvane::record::testing
