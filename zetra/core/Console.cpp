#include "zetra/core/Console.h"

#include <termios.h>
#include <unistd.h>

namespace zetra {

bool ConsoleKeyPressed() {
  if (!isatty(STDIN_FILENO)) return false;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
  // Without line editing for the moment of the test, so that a single key counts.
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
  char key;
  const bool pressed = read(STDIN_FILENO, &key, 1) == 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return pressed;
}

}  // namespace zetra
