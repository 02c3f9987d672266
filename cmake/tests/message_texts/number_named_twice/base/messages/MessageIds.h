/*
 * Gives the same value, 401, to two names; the second is split over two lines.
 */
#pragma once
namespace vespera {
constexpr int kMsgRedo = 401;
constexpr int kMsgRepeat =
    401;
}
