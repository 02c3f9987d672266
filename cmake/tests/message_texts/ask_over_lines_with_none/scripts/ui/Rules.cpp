// Asks an error box, passing kNoMessageId and text across three lines.
void F() {
  CurrentPrompter().Ask(BoxKind::Error,
                        Buttons::Ok,
                        kNoMessageId, text);
}
