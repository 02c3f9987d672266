// Runs a piece of work when a scope is left, however it is left: by its
// end, a return or an exception. Used to put back a state that a piece of
// work holds while it runs (a busy flag, held commands), so that a failure
// inside the work never leaves the state held.
#pragma once

#include <utility>

namespace vespera {

template <typename Fn>
class ScopeExit {
 public:
  explicit ScopeExit(Fn fn) : fn_(std::move(fn)) {}
  ~ScopeExit() {
    if (armed_) fn_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  // The work is not run after all.
  void Dismiss() { armed_ = false; }

 private:
  Fn fn_;
  bool armed_ = true;
};

}  // namespace vespera
