// A file opened for reading in binary, its name in UTF-8: through the wide-character API on
// Windows, whose narrow one takes the local code page.
#pragma once

#include <cstdio>
#include <string>

namespace morvane::host {

#if defined(_WIN32)
std::FILE* OpenInputFile(const std::string& path);
#else
inline std::FILE* OpenInputFile(const std::string& path) {
  return std::fopen(path.c_str(), "rb");
}
#endif

}  // namespace morvane::host
