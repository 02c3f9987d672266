#include "core/Console.h"

#include <poll.h>
#include <unistd.h>

namespace zetra {

bool ConsoleKeyPressed() {
  if (!isatty(STDIN_FILENO)) return false;
  pollfd waiting{STDIN_FILENO, POLLIN, 0};
  if (poll(&waiting, 1, 0) <= 0 || !(waiting.revents & POLLIN)) return false;
  char key;
  return read(STDIN_FILENO, &key, 1) == 1;
}

}  // namespace zetra
