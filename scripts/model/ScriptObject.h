// The script object: one compiled script node (".cpi", ".cpz") unpacked,
// its header read (default class and class entries), the class files of
// those entries found in the tree, the sibling panel whose methods the
// script implements and the three text lists of the last decompilation or
// compilation. Compiled bytes reach the node only through the one store
// path (ScriptStore.h).
//
// Compiled script header (big-endian): u16 code size; 16 bytes default
// class name padded with blanks; u8 entry count N; N entries of 16 bytes
// name (zero-padded), a zero byte and the kind ('l' private, 0 public);
// then the code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "objects/model/Panel.h"
#include "scripts/model/ClassFile.h"

namespace vespera {

class TTreeNode;

constexpr std::size_t kScriptHeaderSize = 19;
constexpr std::size_t kScriptClassEntrySize = 18;
constexpr std::uint8_t kPrivateClassKind = 0x6C;  // 'l'

struct TNomClas {
  std::string Name;
  std::uint8_t Kind = 0;  // kPrivateClassKind or 0
  bool operator==(const TNomClas&) const = default;
};

// The header of a compiled script.
struct CompiledScriptHeader {
  std::uint16_t CodeSize = 0;
  std::string DefaultClass;      // trailing blanks removed; empty: none
  std::vector<TNomClas> Entries;
  std::size_t CodeStart = kScriptHeaderSize;  // offset of the first code byte
};

// Reads the header; a file shorter than its header or its class entries
// gives nullopt and the reason in `error`.
std::optional<CompiledScriptHeader> ReadCompiledScriptHeader(std::span<const std::uint8_t> data, std::string* error);

// Compiler kinds of the Compilator setting.
enum class TCompilerKind { BuiltIn = 1, Glimmet = 3, Zetra = 4 };

class TMHWScript {
 public:
  // Unpacks the node and reads the header, finds the class files and the
  // sibling panel. A node without content (an empty or broken stream,
  // PackedNode.h) or a damaged header gives nullptr and the reason in
  // `error`. With `showDialogs`, a class that cannot be found is a line in
  // Messages. Decompiling is the caller's next step.
  static std::unique_ptr<TMHWScript> Create(TTreeNode* node, bool showDialogs, std::string* error);
  // The same for `bytes` as if `node` held them; the node is not touched (a
  // compiled script is checked this way before it is stored).
  static std::unique_ptr<TMHWScript> FromBytes(TTreeNode* node, std::vector<std::uint8_t> bytes, bool showDialogs,
                                               std::string* error);

  // Looks up the default class into slot 0, then every class entry into its
  // slot; returns the number of classes not found (each reported in
  // Messages when `report`) and keeps it in MissingClasses.
  int LookUpClasses(bool report);

  // Finds the class file whose stored class name equals `name` (any case):
  // the script's module, then "basic", then "commun", then every module
  // (one folder level deep); puts its model into slot `slot`.
  bool FindClass(const std::string& name, std::size_t slot);

  // " - Used by : " and the users of method `method` in the panel; empty
  // without a panel.
  std::string UsedByText(std::int32_t method) const;

  std::span<const std::uint8_t> Bytes() const { return std::span(Data.data(), static_cast<std::size_t>(DataSize)); }

  std::vector<std::uint8_t> Data;
  std::int32_t DataSize = 0;
  std::vector<TNomClas> ClassRefs;  // at least one element
  int MissingClasses = 0;           // lookups of the last LookUpClasses that failed
  std::int32_t CurrentOpcode = 0;
  std::int32_t PreviousOpcode = 0;
  TTreeNode* Node = nullptr;
  std::unique_ptr<TMHWPanel> Panel;
  std::vector<std::unique_ptr<TMHWClass>> Classes;  // slot for slot with ClassRefs
  std::string DefaultClass;
  std::string Name;  // node text before the first "."
  std::string Ext;   // ".cpi", ".cpz"
  bool Decompiled = false;
  // The decompiler refused an instruction whose meaning the source cannot
  // carry (the error is in Messages): the source stops there with a line
  // that names it, and only the code listing is whole.
  bool SourceRefused = false;
  std::vector<std::string> Source;
  std::vector<std::string> PCode;
  std::vector<std::string> Messages;
};

// The panel file beside a script: the sibling whose name is the script's
// base name with an extension beginning ".pa" (any case) is taken first;
// without one, the first sibling whose lower-cased name contains the
// lower-cased base name followed by ".pa".
TTreeNode* FindScriptPanelNode(const TTreeNode& scriptNode);

// The class-file node whose stored class name equals `name` (any case),
// searched as TMHWScript::FindClass does; nullptr when none.
TTreeNode* FindClassNode(const TTreeNode& scriptNode, const std::string& name);

// The class name stored in a class-file node (unpacked); empty when none.
std::string ClassNameOfNode(const TTreeNode& node);

// Replaces the last occurrence of `from` in `text` by `to`; unchanged when absent.
void ReplaceLast(std::string_view from, std::string_view to, std::string& text);
// The N-byte field at P up to its first zero byte.
std::string FieldText(const std::uint8_t* p, std::size_t n);
// `text` without trailing blanks (0x20 only).
std::string TrimBlanks(std::string text);

}  // namespace vespera
