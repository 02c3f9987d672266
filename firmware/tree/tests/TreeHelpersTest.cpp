/*
 * Tests the tree helpers: file types from names, node building with AddFileNode and
 * AddFileNodeFromEntry, the global StillFileList kept in step with nodes, deletion, name lookup,
 * writing and extracting files to disk, and size measures. The helpers also update the globals
 * StillFileList, ProgressCount and ProgressTotal, so the fixture resets them before each test. Dir
 * and File wrap AddFileNode, with a null buffer meaning a directory. Disk tests write into
 * TempDir's "out" folder and list its parent to catch anything written outside. A ScriptedPrompter
 * installed through ScopedPrompter records the messages so tests can check them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeHelpers.h"

using namespace vespera;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A test folder with the folder "out" in it.
class TempDir : public TestDir {
 public:
  // The folder is made here because the disk tests expect "out" to exist, while "out/missing" must
  // not.
  TempDir() : TestDir("tree") { fs::create_directories(out()); }
  // The folder extraction writes into; its parent holds nothing else, so
  // anything written outside it shows.
  fs::path out() const { return path() / "out"; }
  // ListAll(root()) includes "out" itself, so an empty extraction lists just {"out"}.
  fs::path root() const { return path(); }
};

// A missing file reads as an empty vector, because the iterators of a stream that failed to open
// meet at once.
Bytes ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> ListAll(const fs::path& dir) {
  std::vector<std::string> names;
  // Every depth is listed, folders as well as files, relative to dir. The sort makes comparisons
  // independent of the iteration order.
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A null buffer of size 0 makes AddFileNode build a directory, as the IsDir checks below show.
TTreeNode* Dir(TTreeModel& t, TTreeNode* parent, const std::string& name) {
  return AddFileNode(nullptr, 0, name, parent, t);
}
TTreeNode* File(TTreeModel& t, TTreeNode* parent, const std::string& name, const Bytes& bytes) {
  return AddFileNode(bytes.data(), static_cast<std::int32_t>(bytes.size()), name, parent, t);
}

// Entry record of a proc: number digits, address digits, mode, n, types.
Bytes ProcEntry(const std::string& number, const std::string& address, std::uint8_t mode, const Bytes& types) {
  // The digits are joined with no separator, so ("12C", "01F2A4", 1, {7, 9}) gives 9 digit bytes,
  // the mode, a count of 2 and the two types: 13 bytes.
  Bytes e = Text(number + address);
  e.push_back(mode);
  e.push_back(static_cast<std::uint8_t>(types.size()));
  e.insert(e.end(), types.begin(), types.end());
  return e;
}

class TreeHelpers : public ::testing::Test {
 protected:
  // The globals outlive each test, so entries or counts left by one test would break the next
  // test's exact comparisons.
  void SetUp() override {
    StillFileList.clear();
    ProgressCount = 0;
    ProgressTotal = 0;
  }
  void TearDown() override { StillFileList.clear(); }
  TTreeModel tree;
};

}  // namespace

TEST_F(TreeHelpers, FileTypeOfName) {
  // Extensions map to types 1 to 9. Any other name, including one with no dot ("boot", "cla") and
  // the empty name, gives 10. ".cpi" still gives 4, and the flag set to true turns cpi into 11.
  const std::pair<const char*, int> cases[] = {
      {"a.cla", 1},  {"a.CLZ", 1}, {"x.app", 2}, {"p.lut", 3},  {"s.cpi", 4},   {"s.cpz", 4},  {"m.pan", 5},
      {"t.mpg", 6},  {"i.ima", 7}, {"c.icz", 8}, {"d.dat", 9},  {"boot", 10},   {"v.fnu", 10}, {"cla", 10},
      {".cpi", 4},   {"", 10},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(FileTypeOfName(name, false), type) << name;
  EXPECT_EQ(FileTypeOfName("s.cpi", true), 11);
  // Every pair of bytes behind the dot: a type only for its two letters in
  // either case, whatever the bytes that are no letters.
  const std::map<std::string, int> types = {{"cl", 1}, {"ap", 2}, {"lu", 3}, {"cp", 4}, {"pa", 5},
                                            {"mp", 6}, {"im", 7}, {"ic", 8}, {"da", 9}};
  // Only ASCII A to Z are folded, so bytes 128 to 255 never match a letter.
  auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  // All 65536 pairs are tried. The trailing 'z' shows that only the two bytes after the dot decide
  // the type, as in "x.cpz" giving the "cp" type.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const std::string name = {'x', '.', static_cast<char>(a), static_cast<char>(b), 'z'};
      const auto it = types.find({static_cast<char>(lower(a)), static_cast<char>(lower(b))});
      // ASSERT stops at the first wrong pair instead of reporting thousands of failures.
      ASSERT_EQ(FileTypeOfName(name, false), it == types.end() ? 10 : it->second) << a << " " << b;
    }
}

TEST_F(TreeHelpers, AddFileNodeMakesDirectoriesFilesAndInsertsBeforeAFile) {
  TTreeNode* root = Dir(tree, nullptr, "x.bin");
  // The leading "~" goes, and a directory gets IsDir 1, an empty buffer and image 0.
  TTreeNode* module = Dir(tree, root, "~main");
  EXPECT_EQ(module->Text(), "main") << "a leading ~ is dropped";
  EXPECT_EQ(module->Data()->IsDir, 1);
  EXPECT_TRUE(module->Data()->Buffer.empty());
  EXPECT_EQ(module->ImageIndex, 0);

  // Size stays 3 while the buffer holds a trailing zero. The image index 4 equals the type
  // FileTypeOfName gives a .cpz name.
  TTreeNode* last = File(tree, module, "last.cpz", Text("abc"));
  EXPECT_EQ(last->Data()->IsDir, 0);
  EXPECT_EQ(last->Data()->Size, 3);
  EXPECT_EQ(last->Data()->Buffer, (Bytes{'a', 'b', 'c', 0}));
  EXPECT_EQ(last->ImageIndex, 4);
  EXPECT_EQ(last->SelectedIndex, 4);

  // A file node passed as the parent makes the new node its sibling, placed before it under the
  // module.
  TTreeNode* before = File(tree, last, "~COM1.pan", Text("p"));
  EXPECT_EQ(before->Text(), "COM1.pan");
  EXPECT_EQ(before->Parent(), module);
  EXPECT_EQ(module->Item(0), before);
  EXPECT_EQ(module->Item(1), last);
}

// The "~" that DiskName puts before a reserved device name goes again when
// the name comes back into the tree; a "~" alone stays a name.
TEST_F(TreeHelpers, AddFileNodeDropsTheDiskTildeOnlyBeforeAName) {
  // This local tree shadows the fixture's member, but the fixture still resets the global list.
  TTreeModel tree;
  TTreeNode* module = Dir(tree, nullptr, "~");
  EXPECT_EQ(module->Text(), "~");
  EXPECT_EQ(File(tree, module, "~COM1.cpz", Text("x"))->Text(), "COM1.cpz");
  EXPECT_EQ(File(tree, module, "~", Text("x"))->Text(), "~");
  // Only one "~" is dropped, so "~~" keeps one.
  EXPECT_EQ(Dir(tree, nullptr, "~~")->Text(), "~");
}

// The one rule of an inserted file's name, as the window's Insert and
// fwdump's --insert apply it: the 8.3 cut, the lower case when asked, the
// image's extensions in a volume image, and the text the node will hold,
// which must be a plain name.
TEST_F(TreeHelpers, InsertedFileNamesAreShapedAndCheckedAsTheTreeWillHoldThem) {
  TTreeNode* root = Dir(tree, nullptr, "image.bin");
  // The "boot" folder with boot.apz is what the volume cases below rely on: there "menu.cpi"
  // becomes "menu.cpz", and an upper-case name does so only when lowercasing is asked.
  File(tree, Dir(tree, root, "boot"), "boot.apz", {1});  // an image of packed extensions
  struct Case {
    const char* disk;
    bool lowercase;
    bool volume;
    const char* added;  // nullptr: refused
    const char* text;
  };
  // "averylongname.panel" is cut to an 8-letter base and a 3-letter extension: "averylon.pan". In
  // a volume, the disk "~" stays in the added name but is gone from the text.
  const Case cases[] = {
      {"averylongname.panel", false, false, "averylon.pan", "averylon.pan"},
      {"menu.cpi", false, true, "menu.cpz", "menu.cpz"},
      {"menu.cpi", false, false, "menu.cpi", "menu.cpi"},
      {"MENU.CPI", false, true, "MENU.CPI", "MENU.CPI"},
      {"MENU.CPI", true, true, "menu.cpz", "menu.cpz"},
      // A reserved device name's "~" on disk: the node holds the name without it.
      {"~com1", false, true, "~com1", "com1"},
      {"~~x.dat", false, true, "~~x.dat", "~x.dat"},
      {"~", false, true, "~", "~"},
      // Names the tree cannot hold as a file of its own.
      {"~..", false, true, nullptr, nullptr},
      {"~.", false, false, nullptr, nullptr},
      {"..", false, true, nullptr, nullptr},
      {".", false, false, nullptr, nullptr},
      {"a\\b.dat", false, true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk);
    // A volume case passes the image root; otherwise nullptr, and no extension is changed.
    const std::optional<InsertedName> name = InsertedFileName(c.disk, c.lowercase, c.volume ? root : nullptr);
    if (!c.added) {
      // gtest streams the message only when the check fails, that is when name holds a value, so
      // the dereference never touches an empty optional.
      EXPECT_FALSE(name) << name->text;
      continue;
    }
    ASSERT_TRUE(name);
    EXPECT_EQ(name->added, c.added);
    EXPECT_EQ(name->text, c.text);
    // AddFileNode makes a node of exactly that text from the name it is given.
    TTreeNode* added = File(tree, root->GetFirstChild(), name->added, {2});
    EXPECT_EQ(added->Text(), name->text);
    DeleteNode(added);
  }
}

TEST_F(TreeHelpers, StillListFollowsTheTree) {
  TTreeNode* module = Dir(tree, nullptr, "Fondos");
  TTreeNode* a = File(tree, module, "Sky.fnu", Text("s"));
  File(tree, module, "Sky.fnu", Text("s"));  // same name again: one entry
  File(tree, module, "BIG.FNU", Text("s"));  // extension compared case-sensitively
  TTreeNode* b = File(tree, module, "sea.fnu", Text("s"));
  // Entries are "module:file" in lower case, once per name, and only for ".fnu" in lower case.
  EXPECT_EQ(StillFileList, (std::vector<std::string>{"fondos:sky.fnu", "fondos:sea.fnu"}));
  DeleteNode(b);
  EXPECT_EQ(StillFileList, (std::vector<std::string>{"fondos:sky.fnu"}));
  (void)a;
  DeleteSubtree(module);
  EXPECT_TRUE(StillFileList.empty());
  // DeleteSubtree on the module removes its last entry and every node.
  EXPECT_EQ(tree.NodeCount(), 0);
}

TEST_F(TreeHelpers, ATreeThatKeepsNoStillListNeitherAddsNorRemovesEntries) {
  TTreeNode* module = Dir(tree, nullptr, "Fondos");
  File(tree, module, "Sky.fnu", Text("s"));
  TTreeModel hidden;
  // With KeepsStillList false, even the same "fondos:sky.fnu" name neither adds a second entry nor
  // removes the open tree's entry when its subtree goes.
  hidden.KeepsStillList = false;
  TTreeNode* other = Dir(hidden, nullptr, "fondos");
  File(hidden, other, "sky.fnu", Text("s"));
  File(hidden, other, "sea.fnu", Text("s"));
  EXPECT_EQ(StillFileList, (std::vector<std::string>{"fondos:sky.fnu"}));
  DeleteSubtree(other);
  EXPECT_EQ(StillFileList, (std::vector<std::string>{"fondos:sky.fnu"})) << "the open image's entry stays";
}

TEST_F(TreeHelpers, StillListNamesTheRealParentOfAFileInsertedBeforeAnother) {
  TTreeNode* module = Dir(tree, nullptr, "Fondos");
  TTreeNode* first = File(tree, module, "a.cpz", Text("x"));
  // Inserting before a.cpz places the node under the module, so the entry names "fondos", not the
  // file it was inserted before.
  TTreeNode* still = File(tree, first, "Sky.fnu", Text("s"));
  ASSERT_EQ(still->Parent(), module);
  EXPECT_EQ(StillFileList, (std::vector<std::string>{"fondos:sky.fnu"}));
  DeleteNode(still);
  EXPECT_TRUE(StillFileList.empty()) << "the entry leaves with its node";
}

TEST_F(TreeHelpers, DeleteSubtreeOnAFileTakesItsFollowingSiblings) {
  TTreeNode* module = Dir(tree, nullptr, "m");
  File(tree, module, "a", Text("1"));
  TTreeNode* b = File(tree, module, "b", Text("2"));
  File(tree, module, "c.fnu", Text("3"));
  TTreeNode* other = Dir(tree, nullptr, "n");
  // From a file, DeleteSubtree removes b and every later sibling; "m:c.fnu" also leaves the list,
  // while "a" stays.
  DeleteSubtree(b);
  ASSERT_EQ(module->Count(), 1);
  EXPECT_EQ(module->Item(0)->Text(), "a");
  EXPECT_TRUE(StillFileList.empty());
  DeleteSubtree(module);
  // From a directory, only that directory goes, so "n" becomes the first node.
  EXPECT_EQ(tree.GetFirstNode(), other) << "a directory goes alone, its siblings stay";
}

TEST_F(TreeHelpers, ProcNodeCarriesTheTrailer) {
  TTreeNode* hdl = Dir(tree, nullptr, "HDL");
  const Bytes code = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4};
  const Bytes entry = ProcEntry("12C", "01F2A4", 1, {7, 9});
  // 5 code bytes, 2 type bytes and the 11 fixed bytes (3 number digits, 6 address digits, mode and
  // count) give 18.
  const std::int32_t size = static_cast<std::int32_t>(code.size()) + 2 + 11;
  // The buffer keeps the code, digits, mode and types in order but moves the type count to the
  // end. The mode byte therefore lands at 18 - 4 = 14.
  TTreeNode* proc = AddFileNodeFromEntry(code, entry, size, "proc_012C (Foo)", hdl, tree);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->ImageIndex, 11);
  const Bytes& b = proc->Data()->Buffer;
  const Bytes expect = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, '1', '2', 'C', '0', '1', 'F', '2', 'A', '4', 1, 7, 9, 2};
  EXPECT_EQ(Bytes(b.begin(), b.begin() + size), expect);
  EXPECT_EQ(b[static_cast<std::size_t>(size) - 4], 1) << "mode THUMB at Size - 4";
  const auto t = ReadHdlTrailer(*proc->Data());
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->CodeLength, 5);
  EXPECT_EQ(t->NumberDigits, "12C");
  EXPECT_EQ(t->AddressDigits, "01F2A4");
  EXPECT_EQ(t->ParamTypes, (Bytes{7, 9}));
  // Only the 5 code bytes count as payload, not the trailer.
  EXPECT_EQ(SumChildPayloadSizes(hdl), 5u);

  // Records that cannot hold what they claim add nothing.
  const int before = tree.NodeCount();
  // These three records fail: the entry is one type byte short, a size of 12 cannot hold 5 code
  // bytes plus a 13-byte trailer, and 4 code bytes are fewer than size 18 implies.
  EXPECT_EQ(AddFileNodeFromEntry(code, Bytes(entry.begin(), entry.end() - 1), size, "p", hdl, tree), nullptr);
  EXPECT_EQ(AddFileNodeFromEntry(code, entry, 12, "p", hdl, tree), nullptr);
  EXPECT_EQ(AddFileNodeFromEntry(Bytes(4), entry, size, "p", hdl, tree), nullptr);
  EXPECT_EQ(tree.NodeCount(), before);
}

TEST_F(TreeHelpers, FindChildByName) {
  TTreeNode* module = Dir(tree, nullptr, "main");
  File(tree, module, "boot", Text("b"));
  TTreeNode* abc = File(tree, module, "ABC.CPZ", Text("x"));
  TTreeNode* lib = File(tree, module, "mylib.icz", Text("x"));
  TTreeNode* sibling = Dir(tree, nullptr, "Boot");
  // With true, "abc.cpi" finds "ABC.CPZ" despite the case and the last letter. "lib.ico" finds
  // "mylib.icz" only with false.
  EXPECT_EQ(FindChildByName(module, "abc.cpi", true), abc) << "object names ignore their last letter";
  EXPECT_EQ(FindChildByName(module, "lib.ico", false), lib);
  EXPECT_EQ(FindChildByName(module, "lib.ico", true), nullptr);
  EXPECT_EQ(FindChildByName(abc, "mylib.icz", true), lib) << "from an object node: its siblings";
  // "boot" reaches the top-level "Boot" beside the module, not the module's own "boot" child.
  EXPECT_EQ(FindChildByName(module, "boot", true), sibling) << "other names: the start node and its siblings";
  EXPECT_EQ(FindChildByName(module, "AI", false), module);
  EXPECT_EQ(FindChildByName(nullptr, "boot", true), nullptr);
}

TEST_F(TreeHelpers, WriteFileToDiskNamesAndUnpacking) {
  TempDir dir;
  const Bytes plain = Text("hello hello hello hello");
  const Bytes packed = PackBytes(plain.data(), plain.size());
  struct Case {
    const char* name;
    bool unpack;
    const char* onDisk;
    bool expectPlain;
  };
  // Reserved device names (COM1, lpt9) get a "~" on disk, while COMX and COM do not. With
  // unpacking asked, only s.cpi and STILL.FNU are unpacked. The other names are written packed,
  // including lower-case still.fnu.
  const Case cases[] = {
      {"COM1.cpz", false, "~COM1.cpz", false}, {"lpt9", false, "~lpt9", false},
      {"COMX.cpz", false, "COMX.cpz", false},  {"COM", false, "COM", false},
      {"s.cpi", true, "s.cpi", true},          {"tcs", true, "tcs", false},
      {"Canal_P.rcu", true, "Canal_P.rcu", false}, {"emm_mail", true, "emm_mail", false},
      {"still.fnu", true, "still.fnu", false}, {"STILL.FNU", true, "STILL.FNU", true},
  };
  int written = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(WriteFileToDisk(dir.out(), c.name, static_cast<std::int32_t>(packed.size()), packed.data(), c.unpack),
              WriteOutcome::Written);
    EXPECT_EQ(ReadFile(dir.out() / c.onDisk), c.expectPlain ? plain : packed);
    // Each file written adds one to ProgressCount.
    EXPECT_EQ(ProgressCount, ++written);
  }
  // One disk entry per case shows no temporary file is left.
  EXPECT_EQ(ListAll(dir.out()).size(), std::size(cases)) << "no temporary files left behind";

  // Bytes that unpack to nothing are written as stored.
  const Bytes notPacked = {0, 0, 0};
  // With unpacking asked, bytes that unpack to nothing are written as given.
  ASSERT_EQ(WriteFileToDisk(dir.out(), "z.cpi", 3, notPacked.data(), true), WriteOutcome::Written);
  EXPECT_EQ(ReadFile(dir.out() / "z.cpi"), notPacked);
}

TEST_F(TreeHelpers, WriteFileToDiskRefusesUnsafeNamesAndReportsFailures) {
  TempDir dir;
  const Bytes data = Text("x");
  // A control byte would reach every listing and terminal that shows the folder.
  for (const char* name : {"..", ".", "", "../evil", "a/b", "a\\b", "a\nb.cpz", "e\x1B[31m.dat", "del\x7F"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WriteFileToDisk(dir.out(), name, 1, data.data(), false), WriteOutcome::UnsafeName);
  }
  // The length is given explicitly, since a string built from the literal alone would stop at the
  // NUL.
  EXPECT_EQ(WriteFileToDisk(dir.out(), std::string("a\0b", 3), 1, data.data(), false), WriteOutcome::UnsafeName);
  // The folder is not created, so the write fails instead.
  EXPECT_EQ(WriteFileToDisk(dir.out() / "missing", "f", 1, data.data(), false), WriteOutcome::CannotWrite);
  EXPECT_EQ(ProgressCount, 0) << "nothing written, nothing counted";
  // Only "out" exists afterwards, so no refused name reached the disk, inside or outside the
  // folder.
  EXPECT_TRUE(ListAll(dir.root()) == std::vector<std::string>{"out"});
}

TEST_F(TreeHelpers, ExtractWritesTheTreeInsideTheFolder) {
  TempDir dir;
  const Bytes plain = Text("panel panel panel panel panel");
  const Bytes packed = PackBytes(plain.data(), plain.size());
  TTreeNode* root = Dir(tree, nullptr, "x.bin");
  TTreeNode* module = Dir(tree, root, "main");
  File(tree, module, "a.pan", packed);
  File(tree, module, "COM2.cla", packed);
  TTreeNode* hdl = Dir(tree, nullptr, "HDL");
  const Bytes code = {1, 2, 3, 4};
  // 4 code bytes plus 2 types plus 11 gives 17.
  AddFileNodeFromEntry(code, ProcEntry("12D", "000100", 0, {1, 2}), 4 + 2 + 11, "proc_012D", hdl, tree);

  // With a total of 3, the callback reports 67 after two files, so the quotient 2/3 is not cut
  // down to 66.
  ProgressTotal = 3;
  std::vector<int> percents;
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  // With unpacking on, a.pan comes out plain. The root, named like the image passed in, is written
  // as "~x.bin", and COM2.cla as "~COM2.cla".
  ExtractReport r = ExtractNodeToDir(root, dir.out(), true, "x.bin", [&](int p) { percents.push_back(p); });
  EXPECT_EQ(r.written, 2);
  // Nothing failed, so no message is shown.
  r = ExtractNodeToDir(hdl, dir.out(), false, "x.bin");
  EXPECT_EQ(r.written, 1);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(ListAll(dir.out()), (std::vector<std::string>{"HDL", "HDL/proc_012D", "~x.bin", "~x.bin/main",
                                                          "~x.bin/main/a.pan", "~x.bin/main/~COM2.cla"}));
  EXPECT_EQ(ReadFile(dir.out() / "~x.bin/main/a.pan"), plain);
  EXPECT_EQ(ReadFile(dir.out() / "HDL/proc_012D"), code) << "the trailer stays behind";
  EXPECT_EQ(percents, (std::vector<int>{67, 67})) << "after each folder";
  EXPECT_EQ(ProgressCount, 3);

  // A single file is written into a nested folder that does not exist yet, and it stays packed
  // because unpacking is off.
  r = ExtractNodeToDir(module->Item(0), dir.out() / "one" / "file", false, "x.bin");
  EXPECT_EQ(r.written, 1) << "a single file makes the folder it goes into";
  EXPECT_EQ(ReadFile(dir.out() / "one/file/a.pan"), packed);
}

TEST_F(TreeHelpers, ExtractRefusesUnsafeTextsAndTellsOnceAtTheEnd) {
  TempDir dir;
  TTreeNode* root = Dir(tree, nullptr, "x.bin");
  TTreeNode* module = Dir(tree, root, "main");
  // The ".." folder is refused, so its file "escaped" is never written anywhere.
  TTreeNode* evil = Dir(tree, root, "..");
  File(tree, evil, "escaped", Text("e"));
  File(tree, module, "../../up", Text("u"));
  File(tree, module, "ok", Text("k"));
  File(tree, module, "a\nb.cpz", Text("n"));
  Dir(tree, root, "m\x1B[31m");
  // An existing folder named "blocked" makes the file's write fail, and it becomes the one failed
  // path.
  fs::create_directories(dir.out() / "~x.bin/main/blocked");  // a folder where a file should go
  File(tree, module, "blocked", Text("b"));

  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  const ExtractReport r = ExtractNodeToDir(root, dir.out(), false, "x.bin");
  EXPECT_EQ(r.written, 1);
  EXPECT_EQ(ProgressCount, 1);
  // Names appear in walk order: main's children before main's later siblings "..", and the ESC
  // folder. Only "ok" gets written.
  EXPECT_EQ(r.unsafeNames, (std::vector<std::string>{"../../up", "a\nb.cpz", "..", "m\x1B[31m"}));
  ASSERT_EQ(r.failedPaths.size(), 1u);
  EXPECT_NE(r.failedPaths[0].find("blocked"), std::string::npos);
  // Refused names and failed paths share one error box, shown at the end.
  ASSERT_EQ(prompter.asked.size(), 1u) << "one message for the whole extraction";
  EXPECT_EQ(prompter.asked[0].kind, BoxKind::Error);
  EXPECT_EQ(prompter.asked[0].messageId, 231);
  EXPECT_NE(prompter.asked[0].text.find("../../up"), std::string::npos);
  EXPECT_NE(prompter.asked[0].text.find("blocked"), std::string::npos);
  // The names are shown with their control bytes as \xHH.
  EXPECT_NE(prompter.asked[0].text.find("a\\x0Ab.cpz"), std::string::npos) << prompter.asked[0].text;
  EXPECT_NE(prompter.asked[0].text.find("m\\x1B[31m"), std::string::npos) << prompter.asked[0].text;
  // The tree under out holds only what was written plus the pre-made folder.
  EXPECT_EQ(ListAll(dir.root()), (std::vector<std::string>{"out", "out/~x.bin", "out/~x.bin/main",
                                                           "out/~x.bin/main/blocked", "out/~x.bin/main/ok"}));
}

// Two children of one folder never become one file: names that meet on
// disk (the same text, texts that differ in case only, a text that DiskName
// turns into another's) are written under numbered names and told.
TEST_F(TreeHelpers, ExtractGivesNamesThatMeetOnDiskNamesOfTheirOwn) {
  TempDir dir;
  TTreeNode* root = Dir(tree, nullptr, "x.bin");
  TTreeNode* module = Dir(tree, root, "boot");
  File(tree, module, "start.paz", Text("first"));
  File(tree, module, "start.paz", Text("second"));
  File(tree, module, "START.PAZ", Text("third"));
  // This name takes "~2", so later clashes in the folder start numbering at 3.
  File(tree, module, "start~2.paz", Text("own name"));  // the first numbered name is taken
  File(tree, module, "COM1", Text("device"));
  // AddFileNode drops this "~", so both nodes read "COM1" and both map to "~COM1". The second
  // becomes "~COM1~2".
  File(tree, module, "~COM1", Text("tilde"));
  File(tree, module, "plain", Text("plain"));
  Dir(tree, root, "boot");  // a second module of the same name
  File(tree, root->GetLastChild(), "start.paz", Text("other module"));

  // The number goes before the extension and keeps the name's case. "START.PAZ" clashes with
  // "start.paz" because case is ignored.
  EXPECT_EQ(ChildDiskNames(module), (std::vector<std::string>{"start.paz", "start~3.paz", "START~4.PAZ",
                                                              "start~2.paz", "~COM1", "~COM1~2", "plain"}));
  EXPECT_EQ(ChildDiskNames(root), (std::vector<std::string>{"boot", "boot~2"}));

  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  const ExtractReport r = ExtractNodeToDir(root, dir.out(), false, "x.bin");
  // Seven files in boot plus one in boot~2.
  EXPECT_EQ(r.written, 8) << "every file of the tree";
  const fs::path boot = dir.out() / "~x.bin" / "boot";
  const std::pair<const char*, const char*> files[] = {
      {"start.paz", "first"}, {"start~3.paz", "second"}, {"START~4.PAZ", "third"}, {"start~2.paz", "own name"},
      {"~COM1", "device"},    {"~COM1~2", "tilde"},      {"plain", "plain"}};
  for (const auto& [name, text] : files) EXPECT_EQ(ReadFile(boot / name), Text(text)) << name;
  EXPECT_EQ(ReadFile(dir.out() / "~x.bin" / "boot~2" / "start.paz"), Text("other module"));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].kind, BoxKind::Warning);
  EXPECT_EQ(prompter.asked[0].messageId, 692);
  // The four renamed names are told together in one warning.
  EXPECT_EQ(r.renamedPaths.size(), 4u);
  for (const char* told : {"start~3.paz", "START~4.PAZ", "~COM1~2", "boot~2"})
    EXPECT_NE(prompter.asked[0].text.find(told), std::string::npos) << told;
}

TEST_F(TreeHelpers, ExtractDoesNotFollowALinkOutOfTheFolder) {
  TempDir dir;
  fs::create_directories(dir.root() / "elsewhere");
  // "out/main" is a link to a folder outside "out".
  fs::create_directory_symlink(dir.root() / "elsewhere", dir.out() / "main");
  TTreeNode* module = Dir(tree, nullptr, "main");
  File(tree, module, "a", Text("a"));
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  const ExtractReport r = ExtractNodeToDir(module, dir.out(), false, "x.bin");
  EXPECT_EQ(r.written, 0);
  ASSERT_EQ(r.failedPaths.size(), 1u);
  // Extraction does not write through the link, so the outside folder stays empty and the file
  // counts as failed.
  EXPECT_TRUE(fs::is_empty(dir.root() / "elsewhere"));
  EXPECT_EQ(prompter.asked.size(), 1u);
}

TEST_F(TreeHelpers, SizeMeasures) {
  TTreeNode* root = Dir(tree, nullptr, "x.bin");
  TTreeNode* section = Dir(tree, root, "sec1");
  TTreeNode* module = Dir(tree, section, "main");
  File(tree, module, "a", Bytes(5));
  TTreeNode* seven = File(tree, module, "b", Bytes(7));
  // The values fit a file counting 20 plus its bytes (25 + 27 = 52) and a directory counting its
  // size plus 16 (52 + 16 = 68). SectionSize adds 32 to the section holding the node.
  EXPECT_EQ(DirectorySize(module), 52u);
  EXPECT_EQ(DirectorySize(section), 68u);
  EXPECT_EQ(SectionSize(seven), 68u + 32);
  EXPECT_EQ(SectionSize(section), 68u + 32);
  // Alignments 0 and 3 give the plain sum 5 + 7, while 7 gives 16.
  EXPECT_EQ(SumChildSizesAligned(module, 3), 12u);
  EXPECT_EQ(SumChildSizesAligned(module, 0), 12u);
  EXPECT_EQ(SumChildSizesAligned(module, 7), 16u);

  TTreeNode* patch = Dir(tree, root, "sec2");
  File(tree, patch, "Canal_P.rcu", Bytes(3));
  File(tree, patch, "t", Bytes(1));
  // a directory's size is rounded up to 4 once it is added
  TTreeNode* odd = Dir(tree, root, "sec3");
  TTreeNode* inner = Dir(tree, odd, "in");
  File(tree, inner, "f", Bytes(1));
  EXPECT_EQ(DirectorySize(odd), 40u);  // 21 + 16 = 37, rounded to 40
  // sec1 and sec3 give 0 here; only sec2 gives 4.
  EXPECT_EQ(TotalSectionsSize(root, 3), 0u + 4 + 0);
  // Only sec2's term has the 0x34 allowance taken off, from its 23 + 21 plus 32.
  EXPECT_EQ(TotalSectionsSizeLessAllowance(root), (68u + 32) + (23 + 21 + 32 - 0x34) + (40u + 32));
  EXPECT_EQ(SectionSize(root), DirectorySize(root) + 32);
}

TEST_F(TreeHelpers, CountFilesLeavesTheHdlBranchOut) {
  TTreeNode* root = Dir(tree, nullptr, "x.bin");
  TTreeNode* m1 = Dir(tree, root, "m1");
  File(tree, m1, "a", Bytes(1));
  File(tree, m1, "b", Bytes(1));
  TTreeNode* m2 = Dir(tree, root, "m2");
  File(tree, m2, "c", Bytes(1));
  Dir(tree, root, "empty");
  TTreeNode* hdl = Dir(tree, nullptr, "HDL");
  // The proc sits under the separate top-level HDL node, so root's count ignores it.
  AddFileNodeFromEntry(Bytes(1), ProcEntry("12C", "000000", 0, {}), 12, "proc_012C", hdl, tree);
  EXPECT_EQ(CountFilesInSubtree(root), 3u);
  EXPECT_EQ(CountFilesInSubtree(m2), 1u);

  // A folder holding a directory and files: each file once, the directory's files too.
  TTreeNode* sub = Dir(tree, m1, "sub");
  File(tree, sub, "d", Bytes(1));
  File(tree, sub, "e", Bytes(1));
  // Moving sub to the front puts a directory before files; the count then takes a, b, c, d and e
  // once each.
  tree.Move(sub, m1, 0);
  EXPECT_EQ(CountFilesInSubtree(root), 5u);
}
