// Whether a key is waiting on the console, asked without blocking the run
// and without touching input redirected from a file or a pipe.
#pragma once

namespace zetra {

// True when a key is waiting on the console (and takes it). Only a terminal is polled: with
// standard input redirected from a file or a pipe the answer is always false.
bool ConsoleKeyPressed();

}  // namespace zetra
