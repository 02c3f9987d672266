// The pairing of two sequences' equal items in order, as the shortest edit
// of one into the other does (Myers' walk): how the store checks line up
// an edited text's statements, or an edited listing's lines, with those it
// was edited from.
#pragma once

#include <optional>
#include <vector>

namespace vespera {

// Pairs the equal items of `a` and `b` (ids) in order as the shortest edit
// of one into the other does; `limit` bounds the differences looked
// through: past it nothing is paired (nullopt), since the items between the
// equal ends could not be told apart. Gives, for each item of `b`, the
// item of `a` it is paired with, or -1.
std::optional<std::vector<int>> PairInOrder(const std::vector<int>& a, const std::vector<int>& b, int limit);

}  // namespace vespera
