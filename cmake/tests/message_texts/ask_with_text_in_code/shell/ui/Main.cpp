// Asks an information box with kMsgDone and the literal text "Done".
void F() { CurrentPrompter().Ask(BoxKind::Information, Buttons::Ok, kMsgDone, "Done"); }
