// What the record tool's tests do with the files a run wrote: read them whole, and digest them.
#pragma once

#include <string>

namespace morvane::record::testing {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// The SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256(const std::string& bytes);

}  // namespace morvane::record::testing
