// A file written whole or not at all: the bytes go to a temporary file in the target's directory,
// which is renamed over the target only when every write and the close have succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane::host {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~OutputFile();

  // Creates the temporary file for `path`. False when it cannot be created or `path` is something
  // other than a regular file (a directory, a device, a pipe); error() says why.
  bool Open(const std::string& path);
  // Buffered; false once any write has failed.
  bool Write(const void* data, std::size_t size);
  // Flushes the buffer and goes to byte `offset` of the temporary file, for writers that go back to
  // fill in what they could not know before; false once any write has failed.
  bool Seek(std::int64_t offset);
  // Flushes the buffer and closes the temporary file.
  bool Finish();
  // Renames the finished temporary file to the target.
  bool Commit();
  // Gives the finished temporary file the name `path` (in the target's directory) unless a file of
  // that name exists: kTaken then, and the temporary file stays for another name.
  enum class NewName { kPlaced, kTaken, kFailed };
  NewName CommitNew(const std::string& path);
  // Removes the temporary file.
  void Discard();

  bool ok() const { return error_.empty(); }
  // "cannot write PATH: reason", or empty.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  bool Flush();
  bool Fail(const char* what, int error_number);

  std::string path_;    // as named
  std::string target_;  // the file renamed over: the named one, or what its link names
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
  std::vector<char> buffer_;
  std::string error_;
};

// What separates a folder from a name in the paths the system gives (Windows takes '/' too).
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Whether anything has the name `path` (a symbolic link that leads nowhere too).
bool FileExists(const std::string& path);
// Removes the file `path`, when it can.
void RemoveFile(const std::string& path);

}  // namespace morvane::host
