#pragma once
// One game per data folder. Two games on one folder would both write it, and the last writer
// would win over the other's progress. So the executable takes an advisory lock (flock) on
// `carvex.lock` in the folder before it writes anything there, and holds the file open for the
// whole run; the kernel drops the lock however the process ends (exit, crash, kill -9). The
// owner writes its process id into the file, so a second game can name it.
//
//   DataFolderLock lock;
//   switch (lock.Acquire(dir)) { case DataFolderLock::Result::HeldElsewhere: ... }

#include <string>

namespace carvex {

class DataFolderLock {
 public:
  static constexpr const char* kFileName = "carvex.lock";

  enum class Result {
    Owned,          ///< this run holds the lock; the folder can be written
    HeldElsewhere,  ///< another game holds it (OtherPid, when it could be read)
    Unwritable,     ///< the folder cannot be created or written (Problem); nothing to guard
  };

  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  /// Creates `dir` when needed and takes the lock without waiting.
  Result Acquire(const std::string& dir);
  /// The process id the holder wrote, or 0 when it could not be read.
  long OtherPid() const { return otherPid_; }
  /// Why the folder cannot be written ("cannot be created (Not a directory)").
  const std::string& Problem() const { return problem_; }

 private:
  int fd_ = -1;
  long otherPid_ = 0;
  std::string problem_;
};

}  // namespace carvex
