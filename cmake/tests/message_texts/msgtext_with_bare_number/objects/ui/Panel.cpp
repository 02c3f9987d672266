// Sets the tooltip of bitBtn1_ from MsgText of the literal 162.
void F() { bitBtn1_->setToolTip(MsgText(162)); }
