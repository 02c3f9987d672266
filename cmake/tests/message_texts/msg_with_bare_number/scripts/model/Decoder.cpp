// Returns "Line: " followed by Msg of the literal 341.
std::string F() { return "Line: " + Msg(341); }
