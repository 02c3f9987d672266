// Calls ShowFileError with the literal 3, then path and why.
void F() { ShowFileError(3, path, why); }
