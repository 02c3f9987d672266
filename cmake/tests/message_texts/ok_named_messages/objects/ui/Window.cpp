// ShowError(-1, "a comment may say anything");
void Window::Show() {
  // Message arguments below are named kMsg constants or expressions built on them.
  ShowError(kMsgFirst, FormatMsg(kMsgFirst, {name}));
  CurrentPrompter().Ask(BoxKind::Warning, Buttons::Ok,
                        kMsgSecond, text);
  // The number here is a sum on a named constant, kMsgFirst + 1.
  label_->setText(MsgText(kMsgFirst + 1));
  texts_.push_back({button_, kMsgSecond});
  row(edit3_, "Label1", kMsgFirst);
  button2_ = AddButton("Button2", 1);
  Confirm(kMsgFirst, Buttons::YesNo);
}
