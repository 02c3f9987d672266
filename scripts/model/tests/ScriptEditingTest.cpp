// The script editor's work without its window: the verdict of a compile,
// the line a message names, and the store of a compiled script into its
// node on scripts of the generated tree.
#include "scripts/model/ScriptEditing.h"

#include <gtest/gtest.h>

#include "objects/model/PackedNode.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/model/tests/GeneratedTreeTest.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace vespera {
namespace {

using namespace script_testing;

TEST(ScriptEditingTest, TheLastMessageSaysWhetherTheCompileFoundErrors) {
  struct Case {
    std::vector<std::string> messages;
    std::optional<bool> noErrors;
  };
  const Case cases[] = {
      {{}, std::nullopt},      {{"  0 Errors"}, true},   {{"Error Message, Line 3: x", "0 Errors"}, true},
      {{"  3 Errors"}, false}, {{" 10 Errors"}, false},  {{"  0 Errors", ""}, false},
      {{"   "}, false},        {{"\xB0 Errors"}, false},
  };
  for (const Case& c : cases) {
    const std::string last = c.messages.empty() ? "(none)" : c.messages.back();
    EXPECT_EQ(CompileReportsNoErrors(c.messages), c.noErrors) << last;
  }
}

TEST(ScriptEditingTest, MessagesNameTheirLineInTheFourthToken) {
  struct Case {
    const char* message;
    std::optional<int> line;
  };
  const Case cases[] = {
      {"Error    E0012 COUNT             17: unknown name", 17},
      {"Error Message, Line 5: missing ;", 5},
      {"Warning Message, Line 123456789: x", 123456789},
      {"Error Message, Line 1234567890: too long for a line", std::nullopt},
      {"Error Message, Line : empty", std::nullopt},
      {"Error Message, Line 12 without a colon", std::nullopt},
      {"Error Message, Line 1x: not a number", std::nullopt},
      {"Error Message, Line -4: signed", std::nullopt},
      {"Error Message, Line \xB2\xB3: superscript digits of Latin-1", std::nullopt},
      {"Error Message, Line 7\xFF: a high byte last", std::nullopt},
      {"Error Message,", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageLineNumber(c.message), c.line) << c.message;
}

TEST(ScriptEditingTest, EnterJumpsFromErrorsAndADoubleClickFromWarningsToo) {
  struct Case {
    const char* message;
    std::optional<int> onEnter, onDoubleClick;
  };
  const Case cases[] = {
      {"Error Message, Line 7: x", 7, 7},
      {"Warning Message, Line 7: x", std::nullopt, 7},
      {"Errors a b 7: x", 7, std::nullopt},  // Enter looks at five characters, a click at the word
      {"Error a b 0: x", std::nullopt, std::nullopt},
      {"Info Message, Line 7: x", std::nullopt, std::nullopt},
      {"Error", std::nullopt, std::nullopt},
      {"  0 Errors", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageJumpLine(c.message, MessageJump::ErrorsOnly), c.onEnter) << c.message;
    EXPECT_EQ(MessageJumpLine(c.message, MessageJump::ErrorsAndWarnings), c.onDoubleClick) << c.message;
  }
}

const std::vector<std::string> kBody = {"COUNT = 5;", "TOTAL = COUNT + 1;", "if (FLAG == 1) {", "COUNT = 2;", "}"};

std::vector<std::string> Source(const std::vector<std::string>& body) {
  std::vector<std::string> s = {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen",
                                "#Public Class Basic"};
  s.insert(s.end(), body.begin(), body.end());
  s.push_back("}");
  return s;
}

class ScriptStoreTest : public GeneratedTreeTest {
 protected:
  // A script node holding `bytes`, opened and decompiled as the editor opens it.
  void Open(const std::vector<std::uint8_t>& bytes) {
    node = PackedFile(g.tree, g.module, "main.cpi", bytes);
    script = TMHWScript::Create(node, true, nullptr);
    ASSERT_TRUE(script);
    ASSERT_TRUE(Decompile(*script, options));
    basis.DecompiledSource = script->Source;
    basis.DecompiledPCode = script->PCode;
  }
  void OpenCompiled(const std::vector<std::string>& body) {
    TTreeNode* scratch = PackedFile(g.tree, g.module, "scratch.cpi", {0});
    const CompileOutcome out = CompileScript(scratch, "main", Source(body));
    g.tree.Delete(scratch);
    ASSERT_FALSE(out.Assembled.Bytes.empty()) << out.Messages.front();
    Open(out.Assembled.Bytes);
  }
  // The editor's compile of `text`: the source, or the code listing.
  void Compile(const std::vector<std::string>& text, bool listing, TCompileMode mode = TCompileMode::Normal) {
    if (listing) {
      script->PCode = text;
      AssembleListing(*script);
    } else {
      script->Source = text;
      CompileSource(*script, mode);
    }
    basis.CompiledText = text;
    basis.CompiledMode = mode;
    basis.CompiledListing = listing;
  }
  std::vector<std::uint8_t> Stored() const { return UnpackedNodeBytes(node).value_or(std::vector<std::uint8_t>{}); }

  TTreeNode* node = nullptr;
  std::unique_ptr<TMHWScript> script;
  ScriptStoreBasis basis;
  DecompileOptions options{.ShowDialogs = true, .NameConstants = true};
};

TEST_F(ScriptStoreTest, AnEditedTextIsStoredAndComesBackDecompiled) {
  OpenCompiled(kBody);
  const auto before = Stored();
  std::vector<std::string> edited = script->Source;
  for (std::string& line : edited)
    if (const auto at = line.find("= 0x2;"); at != std::string::npos) line.replace(at, 6, "= 0x9;");
  ASSERT_NE(edited, script->Source);
  Compile(edited, false);
  ASSERT_EQ(CompileReportsNoErrors(script->Messages), true) << script->Messages.back();

  const ScriptStoreOutcome out = StoreCompiledScript(node, *script, basis, options);
  ASSERT_TRUE(out.Ok()) << out.Reason;
  ASSERT_TRUE(out.Script);
  EXPECT_TRUE(out.Script->Decompiled);
  EXPECT_NE(Stored(), before);
  EXPECT_EQ(Stored(), std::vector<std::uint8_t>(out.Script->Bytes().begin(), out.Script->Bytes().end()));
  EXPECT_EQ(out.Script->Source, edited);
}

TEST_F(ScriptStoreTest, NothingChangesWhenThereIsNothingToStoreOrTheCheckRefuses) {
  // A JSR with a word other than the usual one: bytes that lost that word
  // do not do what the stored script did, though the listing was not edited.
  zetra_test::ScriptBuilder b;
  b.Default("gen").Class("gen", true).Class("basic");
  b.Sht(4, 1);        // PUSHT
  b.Hnd(12, 0, 0);    // POPV
  b.Str(8, "other");  // PUSTR
  b.Sht(16, 5);       // JSR
  b.Sht(0, 0);        // ENDS
  Open(b.Bytes());
  const auto before = Stored();

  struct Case {
    const char* what;
    std::function<void()> prepare;
    ScriptStoreOutcome::Status status;
  };
  const Case cases[] = {
      {"not compiled", [] {}, ScriptStoreOutcome::Status::Failed},
      {"not whole hexadecimal bytes", [&] { script->CodeHex = "ABC"; }, ScriptStoreOutcome::Status::Failed},
      {"the unchanged listing assembled without the word of JSR",
       [&] {
         Compile(basis.DecompiledPCode, true);
         const std::size_t at = script->CodeHex.find("00100005");
         ASSERT_NE(at, std::string::npos) << script->CodeHex;
         script->CodeHex.replace(at, 8, "00100000");
       },
       ScriptStoreOutcome::Status::Refused},
  };
  for (const Case& c : cases) {
    script->CodeHex.clear();
    c.prepare();
    const ScriptStoreOutcome out = StoreCompiledScript(node, *script, basis, options);
    EXPECT_EQ(out.Result, c.status) << c.what;
    EXPECT_FALSE(out.Script) << c.what;
    EXPECT_FALSE(out.Reason.empty()) << c.what;
    EXPECT_EQ(Stored(), before) << c.what;
  }
  const ScriptStoreOutcome refused = StoreCompiledScript(node, *script, basis, options);
  EXPECT_NE(refused.Reason.find("JSR"), std::string::npos) << refused.Reason;

  // A listing the user edited is assembled as written and stored unchecked.
  std::vector<std::string> listing = basis.DecompiledPCode;
  for (std::string& line : listing)
    if (const auto at = line.find("\tPUSHT\t0x1\t"); at != std::string::npos) line.replace(at, 11, "\tPUSHT\t0x2\t");
  ASSERT_NE(listing, basis.DecompiledPCode);
  Compile(listing, true);
  const ScriptStoreOutcome out = StoreCompiledScript(node, *script, basis, options);
  ASSERT_TRUE(out.Ok()) << out.Reason;
  EXPECT_NE(Stored(), before);
}

}  // namespace
}  // namespace vespera
