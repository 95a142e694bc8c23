// Where screenshots go on POSIX systems, and the local time they are named for.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/view/screenshot.h"

namespace morvane::host {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a directory counts as one; a path that can't be
  // examined counts as no directory.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  // getcwd fails when the path outgrows the buffer or the directory is gone; "." still names the
  // place for relative use.
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::string FindPicturesFolder() {
  const std::string home = Getenv("HOME");
  std::string config = Getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored like an unset one. With HOME empty too, config stays
  // empty and the lookup is skipped, rather than reading a file relative to the current directory.
  if (config.empty() || config.front() != '/') config = home.empty() ? "" : Join(home, ".config");
  if (!config.empty()) {
    std::ifstream file(Join(config, "user-dirs.dirs"));
    if (file) {
      std::ostringstream text;
      text << file.rdbuf();
      const std::optional<std::string> pictures = PicturesDirFromUserDirs(text.str(), home);
      // The entry can outlive its folder, so one that is no directory falls through to the current
      // directory.
      if (pictures && IsDirectory(*pictures)) return *pictures;
    }
  }
  return CurrentDirectory();
}

std::string ScreenshotStemNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return ScreenshotStem(local);
}

}  // namespace morvane::host
