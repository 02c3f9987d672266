/*
 * Declares one message constant, kMsgTextLabel, in an objects/ui header.
 */
#pragma once
namespace vespera::ui {
constexpr int kMsgTextLabel = 48;  // "Text:"
}
