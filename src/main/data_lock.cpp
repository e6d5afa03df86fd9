#include "main/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace carvex {
namespace {

long ReadPid(int fd) {
  char text[32] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  long pid = 0;
  auto [ptr, ec] = std::from_chars(text, text + n, pid);
  return ec == std::errc() && ptr != text && pid > 0 ? pid : 0;
}

}  // namespace

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) close(fd_);
}

DataFolderLock::Result DataFolderLock::Acquire(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    problem_ = "cannot be created (" + ec.message() + ")";
    return Result::Unwritable;
  }
  const std::string path = dir + "/" + kFileName;
  // Close-on-exec: a child (the browser opener, a JVM's helpers) must not keep the lock alive.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  bool writable = fd_ >= 0;
  if (fd_ < 0) {
    problem_ = std::string("cannot be written (") + std::strerror(errno) + ")";
    // A read-only folder may still hold a lock file from an earlier run: lock through that.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return Result::Unwritable;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // The holder writes its id right after it takes the lock; give it a moment to.
    for (int i = 0; i < 20 && (otherPid_ = ReadPid(fd_)) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    close(fd_);
    fd_ = -1;
    return Result::HeldElsewhere;
  }
  if (!writable) return Result::Unwritable;
  const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    problem_ = std::string("cannot be written (") + std::strerror(errno) + ")";
    return Result::Unwritable;
  }
  // The lock file may be writable in a folder that is not (its mode changed since).
  if (access(dir.c_str(), W_OK) != 0) {
    problem_ = std::string("cannot be written (") + std::strerror(errno) + ")";
    return Result::Unwritable;
  }
  return Result::Owned;
}

}  // namespace carvex
