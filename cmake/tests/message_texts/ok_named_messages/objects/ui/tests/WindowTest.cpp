// Inside a test, asks an error box with -1 and a literal text.
void Test() { CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, -1, "a test shows what it likes"); }
