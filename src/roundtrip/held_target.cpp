#include "roundtrip/held_target.h"

#include "codec/error.h"
#include "roundtrip/streams.h"

#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace verbadraft {

namespace {

constexpr const char* kHeld = "Another program has the file open";

}  // namespace

bool LockedByAnotherProgram(const std::string& path) {
#ifdef _WIN32
  // A file another program opened without sharing cannot be opened even for reading.
  std::FILE* file = _wfsopen(PathOf(path).c_str(), L"rb", _SH_DENYNO);
  if (file != nullptr) {
    std::fclose(file);
    return false;
  }
  return errno == EACCES && std::filesystem::is_regular_file(PathOf(path));
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // Open-file-description locks see every other holder, this process's other descriptions
  // included; the classic query sees other processes only.
#ifdef F_OFD_GETLK
  int asked = ::fcntl(fd, F_OFD_GETLK, &lock);
#else
  int asked = ::fcntl(fd, F_GETLK, &lock);
#endif
  ::close(fd);
  return asked == 0 && lock.l_type != F_UNLCK;
#endif
}

bool MeansHeldByAnotherProgram(const std::error_code& error) {
  if (!error) return false;
#ifdef _WIN32
  // ERROR_SHARING_VIOLATION and ERROR_LOCK_VIOLATION.
  if (error.category() == std::system_category() && (error.value() == 32 || error.value() == 33))
    return true;
#endif
  return error == std::errc::device_or_resource_busy || error == std::errc::text_file_busy;
}

void RefuseHeldTarget(const std::string& path) {
  if (LockedByAnotherProgram(path)) throw Error::Held(kHeld, path);
}

}  // namespace verbadraft
