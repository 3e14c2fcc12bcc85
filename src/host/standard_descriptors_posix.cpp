/*
 * Puts the null device on whichever of descriptors 0, 1 and 2 is closed and leaves open ones
 * alone.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/standard_descriptors.h"

namespace zelvano {

void OpenStandardDescriptors() {
  // In order, so that the lowest free descriptor an open returns is the one being filled.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    // Only EBADF means closed; any other outcome counts as open.
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = -1;
    do {
      opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0)
      throw StandardDescriptorError("the null device could not be opened for a closed standard stream: " +
                                    std::string(std::strerror(errno)));
    // Should the open land on another number, dup2 copies it into place and the spare is closed.
    if (opened != descriptor) {
      const bool moved = ::dup2(opened, descriptor) == descriptor;
      ::close(opened);
      if (!moved) throw StandardDescriptorError("a closed standard stream could not be given the null device");
    }
  }
}

}  // namespace zelvano
