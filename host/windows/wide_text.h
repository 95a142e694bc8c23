// UTF-8 to and from Windows' UTF-16, for paths and the console: the program's strings are UTF-8,
// the wide-character API takes UTF-16.
#pragma once

#include <string>

namespace morvane::host {

// Invalid UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace morvane::host
