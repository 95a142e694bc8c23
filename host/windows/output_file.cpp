// Files written whole or not at all on Windows: the temporary file is created beside the target
// through the wide-character API (the names are UTF-8), and MoveFileEx replaces the target with it
// only once every write and the close have succeeded.
#include "host/image/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/image/input_file.h"
#include "host/windows/wide_text.h"

namespace morvane::host {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
constexpr int kNameAttempts = 100;

// The C library's error number for a Windows error, for the same messages as elsewhere.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    // Whatever is not listed becomes a plain input/output error, so a failed call still has a
    // message.
    default:
      return EIO;
  }
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::FILE* OpenInputFile(const std::string& path) {
  return _wfopen(WideFromUtf8(path).c_str(), L"rb");
}

// An output given up before its commit leaves no temporary file behind.
OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

bool OutputFile::Open(const std::string& named) {
  path_ = named;
  target_ = named;
  std::size_t slash = std::string::npos;
  for (std::size_t i = 0; i < named.size(); ++i) {
    // The last separator splits the path. A colon counts only as the second character: "C:out.png"
    // gives directory "C:" and name "out.png", so the temporary file stays in that drive's current
    // directory.
    if (IsSeparator(named[i]) || (i == 1 && named[i] == ':')) slash = i;
  }
  const std::string directory = slash == std::string::npos ? "" : named.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? named : named.substr(slash + 1);
  if (name.empty()) return Fail("not a file name", EISDIR);
  // A directory in the way would only show at the replace, after the whole run.
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(named).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Fail(nullptr, EISDIR);
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return Fail("not a regular file", 0);
  }
  // The process and the time vary the starting point, so that two runs writing the same target
  // seldom try the same names.
  const DWORD seed = GetCurrentProcessId() ^ static_cast<DWORD>(GetTickCount64());
  // Steps of 7919 keep the names of one call distinct: the last adds 99 * 7919 = 783981, far below
  // the 16777216 values of six hex digits.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char suffix[16];
    std::snprintf(
        suffix, sizeof suffix, ".%06lx",
        static_cast<unsigned long>((seed + static_cast<DWORD>(attempt) * 7919u) & 0xFFFFFF));
    const std::string temporary = directory + "." + name + suffix;
    // CREATE_NEW fails on a name in use instead of opening that file, and the share mode of 0
    // keeps others from opening this one while it is written.
    const HANDLE file = CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Only a name already taken is worth another try; an error such as a missing directory would
      // be the same for every name.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return Fail(nullptr, ErrnoOf(error));
    }
    // Set as soon as the file exists, so that Fail, through Discard, deletes it if the next step
    // goes wrong.
    temporary_ = temporary;
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (fd_ < 0) {
      // Without a descriptor the handle is still ours to close, and it must be closed before Fail,
      // as the file cannot be deleted while it is open unshared. Once `fd_` is made, closing it
      // closes the handle too.
      CloseHandle(file);
      return Fail(nullptr, EMFILE);
    }
    buffer_.reserve(kBufferBytes);
    return true;
  }
  return Fail(nullptr, EEXIST);
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (!ok() || fd_ < 0) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // A full buffer is written only when more bytes come, so up to 1 MiB stays here until the next
    // Write, Seek or Finish.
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
    // `_write` returns its count as an int, so a chunk is kept to 1 GiB, which an int can hold; a
    // short write goes round the loop again with the rest.
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(left, 1u << 30));
    const int n = ::_write(fd_, p, chunk);
    if (n < 0) return Fail(nullptr, errno);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool OutputFile::Seek(std::int64_t offset) {
  // The buffered bytes belong at the old position and must be written before it moves.
  if (!ok() || fd_ < 0 || !Flush()) return false;
  if (::_lseeki64(fd_, offset, SEEK_SET) < 0) return Fail(nullptr, errno);
  return true;
}

bool OutputFile::Finish() {
  if (!ok() || fd_ < 0) return false;
  if (!Flush()) return false;
  // On the disk before the name moves to it: a crash leaves the old file or the whole new one.
  const bool flushed = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd_))) != 0;
  // Read at once, because the close below may change the thread's last error.
  const DWORD flushError = GetLastError();
  const int fd = fd_;
  // Forgotten before the close, so that Discard, called by Fail, does not close the same
  // descriptor twice.
  fd_ = -1;
  if (::_close(fd) != 0) return Fail(nullptr, errno);
  // Reported only after the close, so that Discard can delete the temporary file.
  if (!flushed) return Fail(nullptr, ErrnoOf(flushError));
  return true;
}

bool OutputFile::Commit() {
  // Finish must have come first: an open descriptor, an earlier failure or a temporary file
  // already moved or deleted refuses the commit.
  if (!ok() || fd_ >= 0 || temporary_.empty()) return false;
  if (!MoveFileExW(WideFromUtf8(temporary_).c_str(), WideFromUtf8(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail(nullptr, ErrnoOf(GetLastError()));
  }
  // From here the destructor leaves the file alone.
  committed_ = true;
  temporary_.clear();
  return true;
}

// Places the finished file under `path` instead of the name given to Open. On kTaken the temporary
// file is kept and no error is recorded, so the caller can try again with another name; any other
// failed move discards it.
OutputFile::NewName OutputFile::CommitNew(const std::string& path) {
  if (!ok() || fd_ >= 0 || temporary_.empty()) return NewName::kFailed;
  path_ = path;
  // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file.
  if (!MoveFileExW(WideFromUtf8(temporary_).c_str(), WideFromUtf8(path).c_str(),
                   MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return NewName::kTaken;
    Fail(nullptr, ErrnoOf(error));
    return NewName::kFailed;
  }
  committed_ = true;
  temporary_.clear();
  return NewName::kPlaced;
}

// Closes before deleting, since Windows does not delete a file held open without sharing. Calling
// it again does nothing more, as each member is reset once dealt with.
void OutputFile::Discard() {
  if (fd_ >= 0) {
    ::_close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    DeleteFileW(WideFromUtf8(temporary_).c_str());
    temporary_.clear();
  }
  buffer_.clear();
}

// Keeps the first failure's message and drops the temporary file. `what`, when given, takes the
// place of the error number's text. The result is false on every path, so callers can return it
// directly.
bool OutputFile::Fail(const char* what, int error_number) {
  if (ok()) {
    error_ =
        "cannot write " + path_ + ": " + (what != nullptr ? what : std::strerror(error_number));
  }
  Discard();
  return false;
}

// True for a directory as well, since only the presence of attributes is asked.
bool FileExists(const std::string& path) {
  return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveFile(const std::string& path) {
  DeleteFileW(WideFromUtf8(path).c_str());
}

}  // namespace morvane::host
