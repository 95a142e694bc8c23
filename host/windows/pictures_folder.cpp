// Where screenshots go on Windows: the user's Pictures folder (the known folder), else the current
// directory; and the local time they are named for.
#include <shlobj.h>
#include <windows.h>

#include <ctime>

#include "host/view/screenshot.h"
#include "host/windows/wide_text.h"

namespace morvane::host {

std::string FindPicturesFolder() {
  wchar_t* path = nullptr;
  std::wstring folder;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &path) == S_OK) folder = path;
  CoTaskMemFree(path);
  if (!folder.empty()) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Utf8FromWide(folder);
    }
  }
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring current(size, L'\0');
  const DWORD got = GetCurrentDirectoryW(size, current.data());
  if (got == 0 || got >= size) return ".";
  current.resize(got);
  return Utf8FromWide(current);
}

std::string ScreenshotStemNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return ScreenshotStem(local);
}

}  // namespace morvane::host
