// Small workspace trees with class files and compiled scripts for the tests
// of the script object, the decompiler and the compiler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tree/TreeModel.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/ScriptObject.h"

namespace vespera::script_testing {

using ui::testing::Dir;

// A file node holding `unpacked` packed, as every object is stored.
inline TTreeNode* PackedFile(TTreeModel& tree, TTreeNode* parent, const std::string& name,
                             const std::vector<std::uint8_t>& unpacked) {
  TTreeNode* n = tree.AddChild(parent, name);
  auto d = std::make_unique<TNodeData>();
  const auto packed = PackBytes(unpacked.data(), unpacked.size());
  d->Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  n->SetData(std::move(d));
  return n;
}

// A string of an application file: a u16 big-endian length and the bytes.
inline std::vector<std::uint8_t> AppString(const std::string& s) {
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(s.size() >> 8), static_cast<std::uint8_t>(s.size())};
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

inline std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline std::vector<std::uint8_t> ClassBytes(const std::string& className, const std::vector<TVariables>& vars) {
  TMHWClass c;
  c.ClassName = className;
  c.Variables = vars;
  c.Count = static_cast<std::int32_t>(vars.size());
  return c.Serialize(nullptr).value_or(std::vector<std::uint8_t>{});
}

inline TVariables Variable(const std::string& name, std::uint8_t type = 2, std::int32_t dim1 = 1, std::int32_t dim2 = 1) {
  TVariables v;
  v.Name = name;
  v.VarType = type;
  v.Length = type == 2 ? 10 : 20;
  v.Dim1 = dim1;
  v.Dim2 = dim2;
  v.ArrayKind = dim2 > 1 ? 2 : dim1 > 1 ? 1 : 0;
  return v;
}

// A compiled script file: header with `defaultClass` and `entries`, then `code`.
inline std::vector<std::uint8_t> ScriptBytes(const std::string& defaultClass, const std::vector<TNomClas>& entries,
                                             const std::vector<std::uint8_t>& code) {
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(code.size() >> 8), static_cast<std::uint8_t>(code.size())};
  std::string padded = defaultClass;
  padded.resize(16, ' ');
  out.insert(out.end(), padded.begin(), padded.end());
  out.push_back(static_cast<std::uint8_t>(entries.size()));
  for (const TNomClas& e : entries) {
    std::string name = e.Name;
    name.resize(16, '\0');
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    out.push_back(e.Kind);
  }
  out.insert(out.end(), code.begin(), code.end());
  return out;
}

}  // namespace vespera::script_testing
