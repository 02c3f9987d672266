/*
 * Exercises ProcPatchTool on a freshly built type-5 firmware image that carries fonts and an HDL
 * procedure table. The fixture writes the image to a scratch directory, loads it into a TFirmware
 * that fills a two-root tree, and builds the tool over that firmware and tree. Tests call Modify,
 * AddPatch, ResetFirmware and Close, then read the results back through Entry and Image, the
 * tool's log, the tree branch and the ScriptedPrompter, which records every message raised. A
 * refused call must leave the image, the log, the OnModified counter and the firmware's Generation
 * as they were. Branch checks follow Close, because Close is what pads the image and rebuilds the
 * HDL branch.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/messages/MessageIds.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/hdl/HdlTable.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tools/ProcPatchTool.h"
#include "firmware/tree/TreeHelpers.h"

using namespace vespera;
using namespace vespera::testimage;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Load base that table entries add to an image offset: code at image offset 0x100000 is entered as
// kBase + 0x100000, plus 1 when it is THUMB.
constexpr std::uint32_t kBase = 0x2C020000;

class ProcTool : public ::testing::Test {
 protected:
  void SetUp() override { Load(false); }

  // A type-5 test image with its fonts and HDL table, loaded with the "HDL" branch.
  void Load(bool marker) {
    // The tool was built from *fw_ and tree_, so it is released first, then the firmware; the tree
    // is emptied before the new firmware fills it again. SetUp comes through here with false, and
    // tests that need the end-of-base marker call it again with true.
    tool_.reset();
    fw_.reset();
    tree_.Clear();
    img_ = BuildTestImage(5, WithProgramFiles(5), ImageOptions{.fonts = true, .hdl = true});
    // The marker bytes go into the image before it is written, so the loaded firmware finds them
    // at MarkerPos; ResetFirmware refuses to act without them.
    if (marker) std::copy(kEndOfBaseMarker.begin(), kEndOfBaseMarker.end(), img_.bytes.begin() + MarkerPos());
    const std::string path = dir_.Path("nokia.bin").string();
    img_.WriteTo(path);
    fw_ = std::make_unique<TFirmware>(path, 5, tree_, true);
    ASSERT_TRUE(fw_->Loaded);
    // The second root is the "HDL" branch that Close rebuilds and the tests read as Root(1).
    ASSERT_EQ(tree_.RootCount(), 2);
    tool_ = std::make_unique<ProcPatchTool>(*fw_, tree_);
    // Each change the tool reports bumps modified_; tests compare it with 0 or 1 to tell an edit
    // from a refusal or from padding alone.
    tool_->OnModified = [this] { ++modified_; };
    prompter_.asked.clear();
    modified_ = 0;
  }
  // The end-of-base marker sits at a fixed distance from the HDL signature; ResetFirmware cuts the
  // image 24 bytes after the marker's start.
  std::uint32_t MarkerPos() const { return img_.extras.hdlSignaturePos + 0xC0; }
  // Writes the bytes into the scratch directory and returns the path, for code files, patches and
  // patch address files.
  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    const std::string path = dir_.Path(name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string WriteText(const std::string& name, const std::string& text) {
    return WriteFile(name, Bytes(text.begin(), text.end()));
  }
  // The 20-byte table entry of procedure `id`.
  const std::uint8_t* Entry(std::uint16_t id) const {
    // Entries begin 6 bytes past the table start, 20 bytes each: big-endian id at 0, big-endian
    // load address at 4, parameter count at 8, eleven type bytes at 9 to 19. It reads fw_->Data,
    // so it sees the tool's edits, and returns nullptr when no entry has the id.
    const std::uint32_t table = img_.extras.hdlSignaturePos + kHdlTableOffset;
    for (std::uint32_t k = 0; k < img_.extras.hdlProcs.size(); ++k) {
      const std::uint8_t* e = fw_->Data.data() + table + 6 + 20 * k;
      if (BytesToIntBE(e, 2) == id) return e;
    }
    return nullptr;
  }
  // Only the first FileSize bytes count; Data can hold a spare byte beyond them.
  Bytes Image() const { return Bytes(fw_->Data.begin(), fw_->Data.begin() + fw_->FileSize); }
  // A request that passes every check: procedure id 5, code at the proposed address, two
  // parameters typed 0A and 1B, THUMB, and the six-byte code_ file.
  ProcEditRequest Request() const {
    ProcEditRequest r;
    r.ProcName = "proc_0131";       // id 5
    r.InstructionName = "func0131";
    r.NewAddress = tool_->ProposedProcAddress();
    r.ParamCount = "2";
    r.ParamTypes = "0A 1B";
    r.Thumb = true;
    r.CurrentAddress = "000000";
    r.CodeFile = code_;
    return r;
  }

  ScratchDir dir_;
  ScriptedPrompter prompter_;
  // Sends the prompts of the code under test to prompter_ for the fixture's lifetime.
  ScopedPrompter scope_{&prompter_};
  TTreeModel tree_;
  BuiltImage img_;
  std::unique_ptr<TFirmware> fw_;
  std::unique_ptr<ProcPatchTool> tool_;
  int modified_ = 0;
  // Declared after dir_, so the scratch directory exists when this initializer writes the six code
  // bytes Request hands to Modify.
  std::string code_ = WriteFile("code.bin", Bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02});
};

}  // namespace

TEST_F(ProcTool, ListsTheProceduresOfTheBranch) {
  // The list is sorted by address, so the procedure at address 0 comes first.
  const std::vector<ProcChoice> procs = tool_->Procedures();
  ASSERT_EQ(procs.size(), 5u);
  EXPECT_EQ(procs[0].Name, "proc_0133") << "address 0 sorts first";
  EXPECT_EQ(procs[0].Instruction, InstructionTableName(0x133));
  EXPECT_TRUE(procs[1].Thumb);
  EXPECT_EQ(procs[1].Name, "proc_012C");
  EXPECT_EQ(procs[2].Name, "proc_0131");
  EXPECT_EQ(procs[2].ParamTypes, (Bytes{3, 4}));
  // Both proposals start at the end of the 0x100000-byte image.
  EXPECT_EQ(tool_->ProposedPatchAddress(), "100000");
  EXPECT_EQ(tool_->ProposedProcAddress(), "100000");
}

TEST_F(ProcTool, ReplacesTheCodeAndRewritesTheEntryThenTheBranchFollowsOnClose) {
  std::vector<std::string> logged;
  tool_->OnLog = [&logged](const std::string& l) { logged.push_back(l); };
  // Code lands at 0x100000 and the image grows by six bytes to 0x100006; the entry gets kBase +
  // 0x100000 + 1 for THUMB, count 2, then types 0A 1B and nine zero bytes.
  ASSERT_TRUE(tool_->Modify(Request()));
  EXPECT_EQ(modified_, 1);
  EXPECT_EQ(fw_->FileSize, 0x100006u);
  EXPECT_EQ(BytesToIntBE(Entry(5) + 4, 4), kBase + 0x100000 + 1) << "THUMB: bit 0 set";
  EXPECT_EQ(Entry(5)[8], 2);
  EXPECT_EQ(Bytes(Entry(5) + 9, Entry(5) + 20), (Bytes{0x0A, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tool_->Log(), (std::vector<std::string>{
                              "*****************************", "Edit HDL: proc_0131 (func0131)",
                              "Address new proc in Hex: 100000", "N° Parameters in Hex: 2",
                              "Type Parameters in Hex: 0A 1B", "Completed!"}));
  EXPECT_EQ(logged, tool_->Log());
  // A patch may go right at the end, 0x100006, but a procedure address is rounded up to a multiple
  // of 4, so 0x100006 becomes 0x100008.
  EXPECT_EQ(tool_->ProposedPatchAddress(), "100006");
  EXPECT_EQ(tool_->ProposedProcAddress(), "100008");

  // Close pads 0x100006 to 0x100008 and rebuilds the branch, whose last child is now proc_0131
  // with its code and a trailer read from the node data.
  tool_->Close();
  EXPECT_EQ(fw_->FileSize, 0x100008u) << "padded to a multiple of 4";
  EXPECT_EQ(modified_, 1) << "padding alone is no change to save";
  ASSERT_EQ(tree_.RootCount(), 2);
  const TTreeNode* hdl = tree_.Root(1);
  EXPECT_EQ(hdl->Text(), "HDL");
  const TTreeNode* last = hdl->GetLastChild();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Text().substr(0, 9), "proc_0131");
  const auto trailer = ReadHdlTrailer(*last->Data());
  ASSERT_TRUE(trailer.has_value());
  EXPECT_EQ(trailer->AddressDigits, "100000");
  EXPECT_EQ(trailer->Mode, 1);
  // Six code bytes plus the two pad bytes.
  EXPECT_EQ(trailer->CodeLength, 8) << "to the end of the padded image";
  EXPECT_EQ(Bytes(last->Data()->data(), last->Data()->data() + 6), (Bytes{0xDE, 0xAD, 0xBE, 0xEF, 1, 2}));
}

TEST_F(ProcTool, AReplacementInsideTheImageKeepsItsLengthAndZeroParametersClearTheTypes) {
  ProcEditRequest r = Request();
  // 0x0C0000 plus six bytes stays inside the 0x100000-byte image, so the size is kept. A count of
  // 0 zeroes the count byte and all eleven type bytes.
  r.NewAddress = "0C0000";
  r.ParamCount = "0";
  r.ParamTypes = "";
  r.Thumb = false;
  ASSERT_TRUE(tool_->Modify(r));
  EXPECT_EQ(fw_->FileSize, 0x100000u);
  EXPECT_EQ(fw_->Data[0xC0000], 0xDE);
  EXPECT_EQ(BytesToIntBE(Entry(5) + 4, 4), kBase + 0xC0000);
  EXPECT_EQ(Bytes(Entry(5) + 8, Entry(5) + 20), Bytes(12, 0));
}

TEST_F(ProcTool, RefusedEditsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(ProcEditRequest&)> change;
    int message;
  };
  // Each case spoils one field of a good request and must raise exactly one message, matched by
  // id. 0x200000 is refused on the address alone (380), while 0x1FFFFB is refused because six code
  // bytes would end at 0x200001 (385). The count may not pass B, the eleven type slots. With
  // EditTable off, CurrentAddress is checked instead of the table.
  const Case cases[] = {
      {"a name that matches no entry", [](auto& r) { r.ProcName = "proc_0FFF"; }, 379},
      {"no name", [](auto& r) { r.ProcName = ""; }, 379},
      {"address at the limit", [](auto& r) { r.NewAddress = "200000"; }, 380},
      {"three one-digit types", [](auto& r) { r.ParamCount = "3"; r.ParamTypes = "1 2 3"; }, 381},
      {"pasted address text", [](auto& r) { r.NewAddress = "1O0000"; }, kMsgNotHexNumber},
      {"lower-case types", [](auto& r) { r.ParamTypes = "0a 1b"; }, kMsgParamTypesNotHex},
      {"count above B", [](auto& r) { r.ParamCount = "C"; }, kMsgParamCountNotDigit},
      {"code file missing", [this](auto& r) { r.CodeFile = dir_.Path("nope.bin").string(); }, 377},
      {"code too big for the limit", [](auto& r) { r.NewAddress = "1FFFFB"; }, 385},
      {"current address not hexadecimal", [](auto& r) { r.EditTable = false; r.CurrentAddress = "x"; }, kMsgNotHexNumber},
      {"code over the image start", [](auto& r) { r.EditTable = false; r.CurrentAddress = "000000"; }, kMsgProcWithoutCode},
  };
  // Snapshot used to prove that no refused case writes a byte.
  const Bytes before = Image();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter_.asked.clear();
    ProcEditRequest r = Request();
    c.change(r);
    EXPECT_FALSE(tool_->Modify(r));
    ASSERT_EQ(prompter_.asked.size(), 1u);
    EXPECT_EQ(prompter_.asked[0].messageId, c.message) << prompter_.asked[0].text;
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(modified_, 0);
    EXPECT_EQ(fw_->Generation, 0u);
    EXPECT_TRUE(tool_->Log().empty());
  }
  prompter_.asked.clear();
  ProcEditRequest r = Request();
  r.ParamCount = "3";
  r.ParamTypes = "1 2 3";
  tool_->Modify(r);
  // The message starts with the tool's detail line, joined to the catalogue text by CR LF; an open
  // failure appends the path and the system's error text.
  EXPECT_EQ(prompter_.asked[0].text, "The number of the inserted parameters isn't correct.\r\n" + Msg(382));
  prompter_.asked.clear();
  r = Request();
  r.CodeFile = dir_.Path("nope.bin").string();
  tool_->Modify(r);
  EXPECT_EQ(prompter_.asked[0].text,
            "File of the proc_ :The file can not be opened!\r\n" + r.CodeFile + ": No such file or directory");
}

TEST_F(ProcTool, WithoutTheTableEditTheCodeGoesToTheCurrentAddress) {
  ProcEditRequest r = Request();
  // With EditTable off, the code goes to CurrentAddress and the entry stays as it was, so the log
  // has only three lines.
  r.EditTable = false;
  r.CurrentAddress = "0C0000";
  const Bytes entry(Entry(5), Entry(5) + 20);
  ASSERT_TRUE(tool_->Modify(r));
  EXPECT_EQ(fw_->Data[0xC0000], 0xDE);
  EXPECT_EQ(Bytes(Entry(5), Entry(5) + 20), entry) << "the table stays";
  EXPECT_EQ(tool_->Log().size(), 3u);
}

TEST_F(ProcTool, PatchesGrowTheImageUpToTheLimit) {
  const std::string four = WriteFile("p4.bin", Bytes{1, 2, 3, 4});
  // At 0x1FFFFC four bytes reach 0x200000: refused.
  EXPECT_FALSE(tool_->AddPatch("1FFFFC", four));
  EXPECT_EQ(prompter_.LastMessageId(), 396);
  // 0x200000 is refused on the address alone (395), with a different message from the overlong
  // patch above.
  EXPECT_FALSE(tool_->AddPatch("200000", four));
  EXPECT_EQ(prompter_.LastMessageId(), 395);
  EXPECT_FALSE(tool_->AddPatch("100000", dir_.Path("none").string()));
  EXPECT_EQ(prompter_.asked.back().text,
            " Patch: The file can not be opened!\r\n" + dir_.Path("none").string() + ": No such file or directory");
  // "10000G" is not hexadecimal.
  EXPECT_FALSE(tool_->AddPatch("10000G", four));
  EXPECT_EQ(modified_, 0);
  EXPECT_EQ(fw_->FileSize, 0x100000u);

  // Beyond the end: the gap is zero; one byte shorter than the limit fits.
  const std::string three = WriteFile("p3.bin", Bytes{7, 8, 9});
  ASSERT_TRUE(tool_->AddPatch("1FFFFC", three));
  EXPECT_EQ(fw_->FileSize, 0x1FFFFFu);
  EXPECT_EQ(fw_->Data.size(), 0x200000u) << "one spare zero byte";
  EXPECT_EQ(fw_->Data[0x100000], 0);
  EXPECT_EQ(fw_->Data[0x1FFFFC], 7);
  EXPECT_EQ(modified_, 1);
  EXPECT_GT(fw_->Generation, 0u) << "windows holding a copy of the image can tell it changed";
  EXPECT_EQ(tool_->Log().back(), "Add Patch Completed!");
}

TEST(PatchAddressFile, LinesAreCheckedBeforeAnythingIsWritten) {
  std::string error;
  // A line starting with '*' is a comment, and the "[no]" line gives no entry. Every other line
  // holds an offset in the six characters after four blanks, followed by hex byte pairs. LogText
  // keeps the line's trailing blanks but drops the CR. The limit here is 0x1000.
  const auto lines = ParsePatchAddressFile(
      "* comment\n[no]000100 FFFF\n    000100 12AB34  \r\n    0002 0 12AB3\n    000010\n", 0x1000, error);
  ASSERT_TRUE(lines.has_value()) << error;
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[0].Offset, 0x100u);
  EXPECT_EQ((*lines)[0].Bytes, (Bytes{0x12, 0xAB, 0x34}));
  EXPECT_EQ((*lines)[0].LogText, "    000100 12AB34  ");
  EXPECT_EQ((*lines)[1].Offset, 0x20u) << "blanks in the offset columns are dropped";
  EXPECT_EQ((*lines)[1].Bytes, (Bytes{0x12, 0xAB})) << "a single digit left over is ignored";
  EXPECT_TRUE((*lines)[2].Bytes.empty());

  for (const char* bad : {"    000100 12ab34", "    00010x 12", "    000FFF 1234", "    0FFFFF 12"}) {
    SCOPED_TRACE(bad);
    error.clear();
    EXPECT_FALSE(ParsePatchAddressFile(std::string("    000000 00\n") + bad + "\n", 0x1000, error).has_value());
    EXPECT_NE(error.find("Line 2"), std::string::npos) << error;
  }
}

TEST_F(ProcTool, PatchAddressFileRunsAfterTheProcEditAndIsAllOrNothing) {
  ProcEditRequest r;
  // EditHdl off skips the procedure edit, so only the address file is applied.
  r.EditHdl = false;
  r.UsePatchFile = true;
  r.PatchAddressFile = WriteText("patch.txt", "*x\n    000100 12AB34\n    000200 55\n");
  ASSERT_TRUE(tool_->Modify(r));
  EXPECT_EQ(fw_->Data[0x100], 0x12);
  EXPECT_EQ(fw_->Data[0x102], 0x34);
  EXPECT_EQ(fw_->Data[0x200], 0x55);
  EXPECT_EQ(modified_, 1);
  EXPECT_EQ(tool_->Log(), (std::vector<std::string>{"*****************************", "File: " + r.PatchAddressFile,
                                                    "*--+--adr-,-value--+", "    000100 12AB34", "    000200 55",
                                                    "Completed!"}));

  const Bytes before = Image();
  // Parsing checks every line before any byte is written, so the out-of-range second line also
  // stops the good first one.
  r.PatchAddressFile = WriteText("bad.txt", "    000300 66\n    FFFFFF 77\n");
  EXPECT_FALSE(tool_->Modify(r));
  EXPECT_EQ(Image(), before) << "the good first line is not written either";
  r.PatchAddressFile = dir_.Path("none.txt").string();
  EXPECT_FALSE(tool_->Modify(r));
  EXPECT_EQ(prompter_.asked.back().text,
            "Patch Address File:The file can not be opened!\r\n" + r.PatchAddressFile + ": No such file or directory");
  // Neither failure reported a change.
  EXPECT_EQ(modified_, 1);
}

TEST_F(ProcTool, ResetFirmwareCutsBehindTheBaseFirmware) {
  const Bytes before = Image();
  // Without the end-of-base marker the tool prompts once and leaves the image alone.
  EXPECT_FALSE(tool_->ResetFirmware());
  EXPECT_EQ(prompter_.asked.size(), 1u);
  EXPECT_EQ(Image(), before) << "without the marker nothing changes";
  EXPECT_EQ(modified_, 0);

  Load(true);
  // The base firmware ends 24 bytes after the marker's start.
  const std::uint32_t end = MarkerPos() + 24;
  ASSERT_TRUE(tool_->ResetFirmware());
  EXPECT_EQ(fw_->FileSize, end);
  EXPECT_EQ(fw_->Data.size(), end + 1u);
  // An entry whose code lies past the cut gets address 0; entries inside the base keep theirs.
  EXPECT_EQ(BytesToIntBE(Entry(9) + 4, 4), 0u) << "the procedure behind the base firmware";
  EXPECT_EQ(BytesToIntBE(Entry(0) + 4, 4), kBase + img_.extras.codeStart + 1) << "inside: kept";
  const std::vector<std::string> expected = {
      "*****************************",
      "Remember to edit the address of the proc_0133 (" + InstructionTableName(0x133) + ")",
      "Remember to edit the address of the proc_0135 (" + InstructionTableName(0x135) + ")",
      " Deleting HDL Completed!",
  };
  EXPECT_EQ(tool_->Log(), expected);
  EXPECT_EQ(modified_, 1);
}

TEST_F(ProcTool, ClosingPadsOnlyWhenNeededAndRebuildsTheBranch) {
  // 0x100000 is already a multiple of 4, so Close adds nothing, and the branch still lists the
  // five procedures.
  tool_->Close();
  EXPECT_EQ(fw_->FileSize, 0x100000u);
  ASSERT_EQ(tree_.RootCount(), 2);
  EXPECT_EQ(tree_.Root(1)->Count(), 5);
  // One byte at 0x100000 makes the size 0x100001, so the next procedure address rounds up to
  // 0x100004 and Close pads to it with zeros.
  ASSERT_TRUE(tool_->AddPatch("100000", WriteFile("one.bin", Bytes{9})));
  EXPECT_EQ(tool_->ProposedProcAddress(), "100004");
  tool_->Close();
  EXPECT_EQ(fw_->FileSize, 0x100004u);
  EXPECT_EQ(fw_->Data[0x100001], 0);
  EXPECT_EQ(tree_.RootCount(), 2);
}

TEST_F(ProcTool, EditCloseSaveAndReopenKeepsTheEdit) {
  ProcEditRequest r = Request();
  ASSERT_TRUE(tool_->Modify(r));
  tool_->Close();
  // Saving to a new path and loading into a fresh tree shows that the padded size and the new
  // branch node come from the bytes on disk.
  fw_->SavePath = dir_.Path("saved.bin").string();
  ASSERT_TRUE(fw_->Save(false, nullptr));
  TTreeModel reopened;
  TFirmware again(fw_->SavePath, 5, reopened, true);
  ASSERT_TRUE(again.Loaded);
  EXPECT_EQ(again.FileSize, 0x100008u);
  ASSERT_EQ(reopened.RootCount(), 2);
  const TTreeNode* last = reopened.Root(1)->GetLastChild();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Text().substr(0, 9), "proc_0131");
  const auto trailer = ReadHdlTrailer(*last->Data());
  ASSERT_TRUE(trailer.has_value());
  EXPECT_EQ(trailer->AddressDigits, "100000");
  EXPECT_EQ(trailer->Mode, 1);
  EXPECT_EQ(trailer->ParamTypes, (Bytes{0x0A, 0x1B}));
  EXPECT_EQ(Bytes(last->Data()->data(), last->Data()->data() + 6), (Bytes{0xDE, 0xAD, 0xBE, 0xEF, 1, 2}));
}
