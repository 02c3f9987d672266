// Shows an error with the literal number 330, then returns false.
bool F() { ShowError(330, text); return false; }
