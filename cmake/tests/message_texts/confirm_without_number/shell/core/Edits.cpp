// Returns the answer of a yes/no Confirm given kNoMessageId and text.
Answer F() { return Confirm(kNoMessageId, text, Buttons::YesNo); }
