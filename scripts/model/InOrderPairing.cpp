/*
 * Pairs the equal items of two id sequences as a shortest edit does. The common prefix and suffix
 * are paired directly. A Myers greedy search over the middle then keeps, for each edit count d,
 * the furthest x reached on every diagonal. A backward walk through those records pairs the items
 * along each diagonal run. The result is indexed by b's positions.
 */
#include "scripts/model/InOrderPairing.h"

#include <algorithm>
#include <cstddef>

namespace vespera {

std::optional<std::vector<int>> PairInOrder(const std::vector<int>& a, const std::vector<int>& b, int limit) {
  std::vector<int> pairOfB(b.size(), -1);
  std::size_t head = 0;
  // Example: a=[1,2,3], b=[1,3] pairs b[0] with a[0] here, then the suffix loop pairs b[1] with
  // a[2], leaving n=1, m=0 so the function returns at once.
  while (head < a.size() && head < b.size() && a[head] == b[head]) {
    pairOfB[head] = static_cast<int>(head);
    ++head;
  }
  std::size_t ea = a.size(), eb = b.size();
  while (ea > head && eb > head && a[ea - 1] == b[eb - 1]) {
    pairOfB[eb - 1] = static_cast<int>(ea - 1);
    --ea;
    --eb;
  }
  // Myers' walk over the middle, each round's furthest reaches kept for the way back.
  const int n = static_cast<int>(ea - head), m = static_cast<int>(eb - head);
  if (n == 0 || m == 0) return pairOfB;
  auto A = [&](int i) { return a[head + static_cast<std::size_t>(i)]; };
  auto B = [&](int j) { return b[head + static_cast<std::size_t>(j)]; };
  // Needing more than `limit` differences ends the search with nullopt. v covers diagonals
  // -max-1..max+1, so the reads at k-1 and k+1 stay inside it.
  const int max = std::min(n + m, limit);
  std::vector<std::vector<int>> rounds;
  std::vector<int> v(static_cast<std::size_t>(2 * max + 3), 0);
  const int off = max + 1;
  int found = -1;
  for (int d = 0; d <= max && found < 0; ++d) {
    for (int k = -d; k <= d; k += 2) {
      // Taking diagonal k+1's reach is a step in b alone; it is chosen at the lower edge or when
      // k+1 got further, otherwise a step in a alone from k-1.
      int x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1] : v[off + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && A(x) == B(y)) {
        ++x;
        ++y;
      }
      v[off + k] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
    // The reaches of diagonals -d-1 .. d+1, all the way back needs of this round.
    rounds.emplace_back(v.begin() + (off - d - 1), v.begin() + (off + d + 2));
  }
  if (found < 0) return std::nullopt;
  int x = n, y = m;
  for (int d = found; d > 0; --d) {
    // Round d - 1 holds diagonals -d .. d, diagonal k at k + d.
    const std::vector<int>& before = rounds[static_cast<std::size_t>(d - 1)];
    auto reach = [&](int k) { return before[static_cast<std::size_t>(k + d)]; };
    const int k = x - y;
    const int pk = (k == -d || (k != d && reach(k - 1) < reach(k + 1))) ? k + 1 : k - 1;
    const int px = reach(pk), py = px - pk;
    while (x > px && y > py) {
      --x;
      --y;
      pairOfB[head + static_cast<std::size_t>(y)] = static_cast<int>(head) + x;
    }
    x = px;
    y = py;
  }
  while (x > 0 && y > 0) {
    --x;
    --y;
    pairOfB[head + static_cast<std::size_t>(y)] = static_cast<int>(head) + x;
  }
  return pairOfB;
}

}  // namespace vespera
