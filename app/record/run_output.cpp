/*
 * Holds the output files of one run and makes them appear together or not at all. Open collects
 * each file in files_, and after the run Complete finishes every one before it commits the first.
 * A failure in either pass goes through Abandon, which discards the whole set.
 */
#include "app/record/run_output.h"

namespace morvane::record {

host::OutputFile* OutputFiles::Open(const std::string& path, std::string& error) {
  if (path.empty()) return nullptr;
  auto file = std::make_unique<host::OutputFile>();
  if (!file->Open(path)) {
    if (error.empty()) error = file->error();
    return nullptr;
  }
  // Each file has its own allocation, so the pointers already handed out stay good when the vector
  // grows.
  files_.push_back(std::move(file));
  return files_.back().get();
}

bool OutputFiles::Complete(std::string& error) {
  for (auto& file : files_) {
    if (!file->Finish()) return Abandon(*file, error);
  }
  for (auto& file : files_) {
    if (!file->Commit()) return Abandon(*file, error);
  }
  return true;
}

bool OutputFiles::Abandon(const host::OutputFile& failed, std::string& error) {
  if (error.empty()) error = failed.error();
  Discard();
  return false;
}

void OutputFiles::Discard() {
  for (auto& file : files_) file->Discard();
}

const host::OutputFile* OutputFiles::Failed() const {
  for (const auto& file : files_) {
    if (!file->ok()) return file.get();
  }
  return nullptr;
}

bool WriteBytes(host::OutputFile& out, const std::vector<unsigned char>& bytes,
                std::string& error) {
  if (out.Write(bytes.data(), bytes.size())) return true;
  if (error.empty()) error = out.error();
  return false;
}

}  // namespace morvane::record
