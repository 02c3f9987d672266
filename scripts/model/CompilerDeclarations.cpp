// Pass 1's declarations: the "#Script" line with its parameters, the class
// directives, and the classes and variables a name stands for.
#include "scripts/model/CompilerPass1.h"

#include "base/text/AsciiCase.h"
#include "scripts/model/ScriptObject.h"

namespace vespera::compiler {

using namespace std::string_view_literals;

// This is a case-insensitive linear search. The index is shared with objects_, because Declare
// grows both vectors together. Callers test the not-found result with < 0.
int Pass1::ClassIndex(const std::string& cls, bool report) {
  for (std::size_t i = 0; i < classes_.size(); ++i)
    if (AsciiEqualNoCase(classes_[i].Name, cls)) return static_cast<int>(i);
  if (report) Error(cls + " Class Not Declared");
  return kNoKeyword;
}

// "gen.X" splits into class gen and variable X; a bare "X" is looked up in the default class.
const TVariables* Pass1::Resolve(const std::string& full) {
  const std::size_t dot = full.find('.');
  const std::string cls = dot == std::string::npos ? defaultClass_ : full.substr(0, dot);
  const std::string var = dot == std::string::npos ? full : full.substr(dot + 1);
  const int slot = ClassIndex(cls, true);
  if (slot < 0) return nullptr;
  // The object is null when Declare found no class file. Every variable of that class then reports
  // Not Declared.
  const TMHWClass* object = objects_[static_cast<std::size_t>(slot)].get();
  const int index = object ? object->FindVariable(var) : -1;
  if (index < 0) {
    Error(var + " Variable Not Declared");
    return nullptr;
  }
  // The pointer refers into the object's Variables, which objects_ owns.
  return &object->Variables[static_cast<std::size_t>(index)];
}

void Pass1::Header() {
  if (value_ != "#"sv)
    Expected("#Script");
  else
    Next();
  MatchString("SCRIPT");
  // The name after SCRIPT must be the script's own, matched in its upper-case form.
  MatchString(AsciiUpper(name_));
  // The listing's header always has empty parentheses. The parameters appear instead as the pop
  // instructions written at the end of Header.
  EmitLn("#Script " + name_ + "()");
  if (value_ != "("sv) {
    Expected("(");
  } else {
    Next();
    while (value_ != ")"sv && !AtEnd()) {
      bool reference = false;
      // The decompiler declares each parameter with its type in front
      // ("INTEGER gen.X", "ALPHA *gen.Y"): a word followed by a name or
      // by "*" is that type, which the code does not need.
      if (token_ == kIdentifier) {
        // In "INTEGER gen.X" the word INTEGER is followed by a name, so it is dropped as a type.
        // In "gen.X," the word is followed by ",", so it is itself the parameter.
        const std::string word = value_;
        Next();
        if (token_ != kIdentifier && value_ != "*"sv) {
          parameters_.push_back(word);
          if (value_ == ","sv) {
            Next();
            continue;
          }
          // A word followed by ")" or another token ends the list. The ")" check below then
          // reports anything else.
          break;
        }
      }
      if (value_ == "*"sv) {
        reference = true;
        Next();
      }
      if (token_ != kIdentifier) {
        Expected("Identifier");
        Next();
        // After this error a token is skipped and the loop tries again.
        continue;
      }
      parameters_.push_back((reference ? "*" : "") + value_);
      Next();
      if (value_ == ","sv)
        Next();
      else
        break;
    }
    if (value_ != ")"sv)
      Expected(")");
    else
      Next();
  }
  if (value_ != "{"sv)
    Expected("{");
  else
    Next();
  EmitLn("{");
  while (value_ == "#"sv) {
    Next();
    const std::string word = value_;
    if (word == "DEFAULT"sv || word == "PRIVATE"sv || word == "PUBLIC"sv) {
      Next();
      MatchString("CLASS");
      const std::string cls = value_;
      if (word == "DEFAULT"sv) {
        // A second #Default is an error, and the first default class stays in force.
        if (haveDefault_)
          Error("Default Class Redeclared");
        else
          defaultClass_ = cls;
        haveDefault_ = true;
        EmitLn("#Default Class " + cls);
      } else {
        Declare(cls, word == "PRIVATE"sv);
        EmitLn((word == "PRIVATE"sv ? "#Private Class " : "#Public Class ") + cls);
      }
    }
    // This passes the class name, or for an unknown directive its word.
    Next();
  }
  EmitLn("");
  // Parameters are popped in declaration order, so (X, *Y) writes POPV X and then MODADV Y.
  for (const std::string& p : parameters_)
    if (p[0] == '*')
      Line(op::MODADV, p.substr(1));
    else
      Line(op::POPV, p);
}

void Pass1::Declare(const std::string& cls, bool isPrivate) {
  if (ClassIndex(cls, false) >= 0) {
    Error("Class Redeclared");
    return;
  }
  // classes_ and objects_ are pushed together so their indexes match. A class whose file is not
  // found keeps a null object.
  classes_.push_back({cls, static_cast<std::uint8_t>(isPrivate ? kPrivateClassKind : 0)});
  TTreeNode* found = node_ ? FindClassNode(*node_, cls) : nullptr;
  auto object = found ? TMHWClass::Create(found, nullptr) : nullptr;
  if (!object) Error("Class Not Found");
  objects_.push_back(std::move(object));
}

}  // namespace vespera::compiler
