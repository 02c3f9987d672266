// What the benchmarks that open windows may ask of their main
// (QtBenchMain.cpp): windows kept over several benchmarks are taken down
// through AtBenchEnd, after the last benchmark and while the application
// still exists; a window left to a static object would be destroyed after
// the application, which a widget does not survive.
#pragma once

#include <functional>

namespace vespera::bench {

// Runs `cleanup` once the benchmarks ended, before the application goes
// (the last registered first).
void AtBenchEnd(std::function<void()> cleanup);

}  // namespace vespera::bench
