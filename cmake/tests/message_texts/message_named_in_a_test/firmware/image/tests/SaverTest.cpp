// Defines kMsgNoFreeSpace as the constant 347 inside a test source.
constexpr int kMsgNoFreeSpace = 347;
