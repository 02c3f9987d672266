#include "scripts/model/ExpressionText.h"

#include <cstdio>

namespace vespera::expression_text {

namespace {

// Whether a first operand `lead`, read with the value context `pushed` (an
// operator before or after it in its brackets), compiles as it was written
// when the value ends in `context`.
bool Reads(Lead lead, bool pushed, Context context) {
  switch (lead) {
    case Lead::Any: return true;
    case Lead::Pushed: return pushed || context != kCall;
    case Lead::PushedText: return pushed || context == kPlain;
    case Lead::Handed: return !pushed && context != kPlain;
    case Lead::Alone: return !pushed;
    case Lead::Within: return pushed;
  }
  return false;
}

// The contexts in which `lead` read so compiles as written.
std::uint8_t ContextsFor(Lead lead, bool pushed) {
  std::uint8_t out = 0;
  for (const Context c : {kPlain, kCall, kEvent})
    if (Reads(lead, pushed, c)) out |= c;
  return out;
}

bool AsksAlone(Lead lead) { return lead == Lead::Handed || lead == Lead::Alone; }

void Bracket(Value& v) {
  v.Text = "(" + v.Text + ")";
  v.Open = false;
  v.Greedy = false;
  v.Bang = false;
}

// The first operand is now read with `pushed`: the value may end only
// where that compiles as written.
bool Settle(Value& v, bool pushed, std::string* why) {
  v.Contexts &= ContextsFor(v.First, pushed);
  v.First = Lead::Any;
  if (v.Contexts != 0) return true;
  *why = pushed ? "an operand handed over alone has no source form inside a larger expression"
                : "an operand pushed for a larger expression has no source form standing alone";
  return false;
}

bool StartsNumber(const std::string& text) {
  return !text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.');
}

// The magnitude of a negative 32-bit number written "0x" and eight hex
// digits from 8 up ("0xFFFFFFF5": "0xB"); empty for any other text.
std::string NegativeMagnitude(const std::string& text) {
  if (text.size() != 10 || text.compare(0, 2, "0x") != 0) return {};
  std::uint32_t value = 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') value = value * 16 + static_cast<std::uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F') value = value * 16 + static_cast<std::uint32_t>(c - 'A' + 10);
    else return {};
  }
  if (value < 0x80000000u) return {};
  char out[16];
  std::snprintf(out, sizeof out, "0x%X", 0u - value);
  return out;
}

}  // namespace

Value Operand(std::string text, Lead first, std::uint8_t contexts) {
  Value v;
  v.Text = std::move(text);
  v.First = first;
  v.Open = true;
  v.Contexts = contexts;
  return v;
}

Value Called(std::string text, std::uint8_t contexts) {
  Value v;
  v.Text = std::move(text);
  v.Contexts = contexts;
  return v;
}

void Negated(Value& v) {
  if (v.Alt) {
    auto alt = std::make_shared<Value>(*v.Alt);
    Negated(*alt);
    v.Alt = std::move(alt);
  }
  if (v.MinusFirst) {
    // "-!(x)": the "!" reads on past the text, x stays alone.
    v.Text.insert(0, 1, '-');
    v.MinusFirst = false;
    v.Greedy = true;
    return;
  }
  if (const std::string magnitude = NegativeMagnitude(v.Text); !magnitude.empty()) {
    // A negative number negated: a minus before the negative number.
    v.Text = "- -" + magnitude;
    return;
  }
  if (v.Text == "0x0") {  // 0 is its own negative number
    v.Text = "- -0x0";
    return;
  }
  if (v.Open && v.Text.size() > 2 && v.Text.compare(0, 2, "0x") == 0) {
    // A positive number negated stands alone in its brackets; where it
    // must be read as part of a larger expression, a name of its value
    // after the minus is read so ("$COL_" takes any number).
    v.Alt = std::make_shared<Value>(Operand("-$COL_" + v.Text.substr(2), v.First, v.Contexts));
  }
  if (v.Bang || v.Greedy || StartsNumber(v.Text)) {
    // A minus before a number would make a negative number; before a
    // "!" it would make the "!" read on past the text.
    Bracket(v);
    v.Text.insert(0, 1, '-');
    return;
  }
  v.Text.insert(0, !v.Text.empty() && v.Text[0] == '-' ? "- " : "-");
}

namespace {

bool NotText(Value& v, std::string* why) {
  if (v.MinusFirst) {
    *why = "a negation of a negation over an operand alone has no source form";
    return false;
  }
  v.Text = "!(" + v.Text + ")";
  v.Greedy = false;
  if (AsksAlone(v.First)) {
    // A "!" that starts an expression makes its operand part of a larger
    // one; only a "!" right after a minus leaves it alone.
    v.Open = false;
    v.MinusFirst = true;
    v.Bang = false;
    return true;
  }
  v.Open = false;
  v.Bang = true;
  return Settle(v, true, why);
}

bool AbsText(Value& v, std::string* why) {
  if (v.MinusFirst) {
    *why = "an abs of a negation over an operand alone has no source form";
    return false;
  }
  // Inside abs the operand stands alone, but in a system call's argument
  // it is read as part of a larger expression.
  std::uint8_t contexts = 0;
  for (const Context c : {kPlain, kCall, kEvent})
    if (Reads(v.First, c == kCall, c)) contexts |= c;
  v.Contexts &= contexts;
  v = Called("abs(" + v.Text + ")", v.Contexts);
  if (v.Contexts != 0) return true;
  *why = "an abs over this operand has no source form";
  return false;
}

bool BinaryText(Value& left, std::string_view op, Value r, std::string* why) {
  if (left.MinusFirst || r.MinusFirst) {
    *why = "a negation over an operand alone has no source form inside a larger expression";
    return false;
  }
  // An operand after an operator is always read as part of the expression.
  if (!Settle(r, true, why)) return false;
  if (left.Greedy) Bracket(left);
  if (left.Open && AsksAlone(left.First)) Bracket(left);
  if (left.Open && !Settle(left, true, why)) return false;
  left.Text = "(" + left.Text + " " + std::string(op) + " " + r.Text + ")";
  left.Open = false;
  left.Bang = false;
  left.Contexts &= r.Contexts;
  if (left.Contexts != 0) return true;
  *why = "operands that read back only in different places have no source form together";
  return false;
}

// The other text of a value made of `left` and `right` (`make` writes it),
// when either has one.
template <typename Make>
std::shared_ptr<const Value> AltOf(const Value& left, const Value* right, Make make) {
  if (!left.Alt && !(right && right->Alt)) return nullptr;
  Value a = left.Alt ? *left.Alt : left;
  a.Alt.reset();
  Value b;
  if (right) {
    b = right->Alt ? *right->Alt : *right;
    b.Alt.reset();
  }
  std::string ignored;
  if (!make(a, b, &ignored)) return nullptr;
  return std::make_shared<const Value>(std::move(a));
}

}  // namespace

bool Not(Value& v, std::string* why) {
  auto alt = AltOf(v, nullptr, [](Value& a, Value&, std::string* w) { return NotText(a, w); });
  v.Alt.reset();
  const bool ok = NotText(v, why);
  v.Alt = std::move(alt);
  return ok;
}

bool Abs(Value& v, std::string* why) {
  auto alt = AltOf(v, nullptr, [](Value& a, Value&, std::string* w) { return AbsText(a, w); });
  v.Alt.reset();
  const bool ok = AbsText(v, why);
  v.Alt = std::move(alt);
  return ok;
}

bool Binary(Value& left, std::string_view op, const Value& right, std::string* why) {
  auto alt = AltOf(left, &right, [op](Value& a, Value& b, std::string* w) { return BinaryText(a, op, b, w); });
  Value r = right;
  r.Alt.reset();
  left.Alt.reset();
  const bool ok = BinaryText(left, op, std::move(r), why);
  left.Alt = std::move(alt);
  return ok;
}

namespace {

bool PlaceText(Value& v, Context context, bool operatorFollows, std::string* why) {
  if (v.MinusFirst) {
    *why = "a negation over an operand alone has no source form without a minus before it";
    return false;
  }
  if (operatorFollows && (v.Greedy || v.Bang || (v.Open && AsksAlone(v.First)))) Bracket(v);
  const bool pushed = v.Open && operatorFollows;
  if (!Reads(v.First, pushed, context)) {
    *why = v.First == Lead::Pushed || v.First == Lead::PushedText || v.First == Lead::Within
               ? "a value pushed for a larger expression has no source form alone here"
               : "a value handed over alone has no source form here";
    return false;
  }
  if ((v.Contexts & context) == 0) {
    *why = context == kCall    ? "this value has no source form in a system call's argument"
           : context == kEvent ? "this value has no source form in an EVSET or EVCLR argument"
                               : "this value has no source form outside a system call's argument";
    return false;
  }
  return true;
}

}  // namespace

bool Place(Value& v, Context context, bool operatorFollows, std::string* why) {
  Value main = v;
  if (PlaceText(main, context, operatorFollows, why)) {
    v = std::move(main);
    return true;
  }
  if (!v.Alt) return false;
  Value alt = *v.Alt;
  if (!PlaceText(alt, context, operatorFollows, why)) return false;
  v = std::move(alt);
  return true;
}

bool PlaceIndex(Value& v, std::string* why) {
  if (v.MinusFirst) {
    *why = "a negation over an operand alone has no source form in an index";
    return false;
  }
  // "]" is no end of an operand: an open operand is read as pushed.
  if (v.Alt) {
    auto alt = std::make_shared<Value>(*v.Alt);
    std::string ignored;
    if (PlaceIndex(*alt, &ignored)) v.Alt = std::move(alt);
    else v.Alt.reset();
  }
  if (v.Open && AsksAlone(v.First)) Bracket(v);
  return Settle(v, v.Open, why);
}

}  // namespace vespera::expression_text
