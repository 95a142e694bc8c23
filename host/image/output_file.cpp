#include "host/image/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
// Under node the umask is the node process's, which the C library does not see.
EM_JS(int, NodeUmask, (), { return process.umask(); });
#endif

namespace morvane::host {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
constexpr int kMaxLinks = 40;  // as the kernel follows

// Follows a chain of symbolic links to the file it names, which need not exist yet. False for a
// loop or a link that cannot be read.
bool FollowLinks(std::string& path) {
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= target.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    target.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (target.empty() || target[0] != '/') {
      target = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + target;
    }
    path = target;
  }
  errno = ELOOP;
  return false;
}

// The permissions a newly created file would get: 0666 less the umask.
mode_t NewFileMode() {
#if defined(__EMSCRIPTEN__)
  const auto mask = static_cast<mode_t>(NodeUmask());
#else
  const mode_t mask = ::umask(0);
  ::umask(mask);
#endif
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

bool OutputFile::Open(const std::string& named) {
  path_ = named;
  // Through a symbolic link the file it names is written, also when it does not exist yet, and
  // the link stays.
  std::string path = named;
  if (!FollowLinks(path)) return Fail(nullptr, errno);
  target_ = path;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return Fail("not a file name", EISDIR);
  // A directory in the way would only show at the rename, after the whole run. Anything else that
  // is not a regular file (a device, a pipe, a socket) would be replaced by the rename: refused.
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return Fail(nullptr, EISDIR);
    if (!S_ISREG(existing.st_mode)) return Fail("not a regular file", 0);
  }
  temporary_ = directory + "." + name + ".XXXXXX";
  fd_ = ::mkstemp(temporary_.data());
  if (fd_ < 0) {
    const int error_number = errno;
    temporary_.clear();
    return Fail(nullptr, error_number);
  }
  if (::fchmod(fd_, NewFileMode()) != 0) return Fail(nullptr, errno);
  buffer_.reserve(kBufferBytes);
  return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (!ok() || fd_ < 0) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    if (buffer_.size() == kBufferBytes && !Flush()) return false;
    const std::size_t n = std::min(size, kBufferBytes - buffer_.size());
    buffer_.insert(buffer_.end(), bytes, bytes + n);
    bytes += n;
    size -= n;
  }
  return true;
}

bool OutputFile::Flush() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(nullptr, errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool OutputFile::Seek(std::int64_t offset) {
  if (!ok() || fd_ < 0 || !Flush()) return false;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return Fail(nullptr, errno);
  return true;
}

bool OutputFile::Finish() {
  if (!ok() || fd_ < 0) return false;
  if (!Flush()) return false;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail(nullptr, errno);
  return true;
}

bool OutputFile::Commit() {
  if (!ok() || fd_ >= 0 || temporary_.empty()) return false;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(nullptr, errno);
  committed_ = true;
  temporary_.clear();
  return true;
}

OutputFile::NewName OutputFile::CommitNew(const std::string& path) {
  if (!ok() || fd_ >= 0 || temporary_.empty()) return NewName::kFailed;
  path_ = path;
  // A hard link never replaces a file; where links are not supported, an empty file created
  // exclusively claims the name and the rename fills it.
  if (::link(temporary_.c_str(), path.c_str()) == 0) {
    ::unlink(temporary_.c_str());
  } else if (errno == EEXIST) {
    return NewName::kTaken;
  } else {
    const int claimed = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claimed < 0) {
      if (errno == EEXIST) return NewName::kTaken;
      Fail(nullptr, errno);
      return NewName::kFailed;
    }
    ::close(claimed);
    if (::rename(temporary_.c_str(), path.c_str()) != 0) {
      const int error_number = errno;
      ::unlink(path.c_str());
      Fail(nullptr, error_number);
      return NewName::kFailed;
    }
  }
  committed_ = true;
  temporary_.clear();
  return NewName::kPlaced;
}

void OutputFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  buffer_.clear();
}

bool OutputFile::Fail(const char* what, int error_number) {
  if (ok()) {
    error_ =
        "cannot write " + path_ + ": " + (what != nullptr ? what : std::strerror(error_number));
  }
  Discard();
  return false;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

void RemoveFile(const std::string& path) {
  ::unlink(path.c_str());
}

}  // namespace morvane::host
