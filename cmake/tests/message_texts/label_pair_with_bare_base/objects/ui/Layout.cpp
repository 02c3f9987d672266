// Pairs box k with 116 + k, a number built on a literal base.
void F(int k) { texts_.push_back({boxes_[k], 116 + k}); }
