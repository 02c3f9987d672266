#pragma once
namespace vespera {
constexpr int kMsgFirst = 5;   // "First"
constexpr int kMsgSecond = 6;  // "Second"
}  // namespace vespera
