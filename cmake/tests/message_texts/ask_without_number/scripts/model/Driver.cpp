// When show is set, asks an error box, passing -1 and text.
void F() {
  if (show) CurrentPrompter().Ask(BoxKind::Error, Buttons::Ok, -1, text);
}
