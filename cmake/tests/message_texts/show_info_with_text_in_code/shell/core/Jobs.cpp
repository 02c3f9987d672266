// Shows information with kMsgDone and a std::string built from a literal.
void F() { ShowInfo(kMsgDone, std::string("All done")); }
