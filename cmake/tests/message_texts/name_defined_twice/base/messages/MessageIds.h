/*
 * Defines kMsgUndo twice in one namespace, with the values 89 and 90.
 */
#pragma once
namespace vespera {
constexpr int kMsgUndo = 89;
constexpr int kMsgUndo = 90;
}
