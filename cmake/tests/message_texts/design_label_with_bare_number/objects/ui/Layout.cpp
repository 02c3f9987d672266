// Calls row with edit3_, the label "Label1" and the literal 110.
void F() { row(edit3_, "Label1", 110); }
