// Pairs a new "Label2" label with the literal number 102.
void F() {
  texts_.push_back({MakeLabel(bar, "Label2", comboBox1_), 102});
}
