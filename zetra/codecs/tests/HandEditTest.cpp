// Listings edited by hand, as users edit them: a volume of one object of each family is made from
// listings, decompiled, and each listing is edited and compiled in place (option `x`). An edit the
// object cannot hold is an error naming the listing, the line and the word, and leaves every object
// of the volume as it was; an edit it can hold rewrites its object only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "zetra/codecs/tests/CodecFixture.h"
#include "zetra/core/Packer.h"
#include "zetra/core/TextFormat.h"

namespace zetra_test {
namespace {

namespace fs = std::filesystem;

// Unpacks into a buffer of kObjectBufferSize bytes and then shrinks it to the size UnpackStream
// reports, so the result holds only the bytes actually produced and never more than that buffer
// size.
std::vector<std::uint8_t> Unpacked(const std::vector<std::uint8_t>& packed) {
  std::vector<std::uint8_t> bytes(zetra::kObjectBufferSize);
  const zetra::UnpackResult result = zetra::UnpackStream(packed.data(), packed.size(), bytes.data(), bytes.size());
  bytes.resize(result.Size);
  return bytes;
}

// Each of the four listings below is one block of one family, naming volume vol, module m and its
// file; SetUp builds the volume's objects from them.
const char* const kClassListing =
    "Class   Game {\n#Volume vol\n#Module m\n#File   game.cla\n#CRC32  0\n\n"
    "INTEGER               score ;\n"
    "ALPHA                 name[10] ;\n"
    "INTEGER               m[2][3] ;\n"
    "}\n";
const char* const kAppListing =
    "App     game {\n#Volume vol\n#Module m\n#File   game.app\n#CRC32  0\n\n"
    "PanInit  menu\n"
    "CpiInit  start\n"
    "Class    Game\n"
    "Coment   05  <a comment>\n"
    "}\n";
const char* const kPanelListing =
    "PanF    menu\n{\n#Volume vol\n#Module m\n#File   menu.pan\n#CRC32  0\n\n"
    "Widget 01  $PANBOX\nOrigen     03C,03C\nWidth      190\nHigth      104\n"
    "ColorSt 0  7 9 1 $BORDER_ORELIEF   1 1\n\n"
    "Widget 02  $BUTTON\nName       Start\nOrigen     05A,046\nWidth      0DC\nHigth      022\n"
    "ColorSt 0  A D 0 $BORDER_ROUNDRECT 1 1\nColorSt 1  F D 0 $BORDER_ROUNDRECT 1 1\n"
    "ColorSt 2  E D 0 $BORDER_ROUNDRECT 1 1\n"
    "Pags       00 01\nIdx0       0001\nText 0     <Start>\n\n"
    "FONTS 0    Arial\n}\n";
const char* const kDataListing =
    "File    table {\n#Volume vol\n#Module m\n#File   table.bin\n#CRC32  0\n"
    "HEX  00 01 02 FF 80 ;\n"
    "}\n";

class HandEditTest : public CodecTest {
 protected:
  // The order matters: objects are built into Nuevo, moved into vol/m, Nuevo is removed and the
  // volume is then listed again, so the test can later require that no run creates Nuevo.
  void SetUp() override {
    CodecTest::SetUp();
    // The objects are built from the listings, put into the volume and listed again: the
    // listings edited below are the decompiler's own.
    fs::create_directories("vol");
    WriteText("vol.var", kClassListing);
    WriteText("vol.aps", kAppListing);
    WriteText("vol.pas", kPanelListing);
    WriteText("vol.dat", kDataListing);
    // An ASSERT that fails here ends SetUp, and with it the test, before any edit is tried.
    const std::string built = RunProgram(ProgramCodecs(), {"Zetra", "vol", "bdvapDVAP"});
    ASSERT_NE(built.find("  0 Errors"), std::string::npos) << built;
    // Only module m is moved into the volume; anything else the build left in Nuevo goes with
    // remove_all.
    fs::rename("Nuevo/m", "vol/m");
    fs::remove_all("Nuevo");
    const std::string listed = RunProgram(ProgramCodecs(), {"Zetra", "vol", "s"});
    // The listing run must report no warnings as well as no errors, so every later message comes
    // from the edit alone.
    ASSERT_NE(listed.find("  0 Warnings\n  0 Errors"), std::string::npos) << listed;
    // The snapshot holds these four names only, so ChangedObjects reports any other file that
    // appears in vol/m as new.
    for (const char* name : {"game.cla", "game.app", "menu.pan", "table.bin"})
      volume_[name] = ReadFile(std::string("vol/m/") + name);
    for (const char* listing : {"vol.var", "vol.aps", "vol.pas", "vol.dat"}) listings_[listing] = ReadText(listing);
  }

  // The objects of the volume that differ from what they were, by name, and any object added.
  std::vector<std::string> ChangedObjects() const {
    // Goes through every file now in vol/m: a file missing from the snapshot, or whose bytes
    // differ from it, is reported by name. A deleted object is never reported, and names come in
    // directory order.
    std::vector<std::string> changed;
    for (const auto& entry : fs::directory_iterator("vol/m")) {
      const std::string name = entry.path().filename().string();
      const auto known = volume_.find(name);
      if (known == volume_.end() || ReadFile("vol/m/" + name) != known->second) changed.push_back(name);
    }
    return changed;
  }

  std::map<std::string, std::vector<std::uint8_t>> volume_;
  std::map<std::string, std::string> listings_;
};

// One hand edit: From is replaced by To in the listing, and the run is checked against Code, Word
// and Object.
struct Edit {
  const char* Listing;
  const char* From;   // the text edited (found once in the decompiled listing)
  const char* To;
  int Code;           // the error it gives; 0 for an edit its object can hold
  // The message line must contain this text; the closing-} case also uses it to pick the line the
  // error is expected on.
  const char* Word;   // what the message names
  const char* Object; // the object rebuilt when the edit is one it can hold
};

TEST_F(HandEditTest, AnEditItsFieldCannotHoldIsRefusedAndChangesNothing) {
  // clang-format off
  const Edit edits[] = {
      {"vol.var", "name[10]", "name[65536]", 39, "name[65536]: not a decimal number from 0 to 65535", nullptr},
      {"vol.var", "name[10]", "name[4294967296]", 39, "name[4294967296]: not", nullptr},
      {"vol.var", "name[10]", "name[-1]", 39, "name[-1]: not", nullptr},
      {"vol.var", "name[10]", "name[ZZ]", 39, "name[ZZ]: not", nullptr},
      {"vol.var", "m[2][3]", "m[65535][65535][65535]", 39, "Game.m: the data size of the class passes FFFF", nullptr},
      {"vol.var", "#CRC32  ", "#EndWord FFFFFFFFFFFFFFFF\n#CRC32  ", 39, "#EndWord FFFFFFFFFFFFFFFF: not", nullptr},
      {"vol.var", "INTEGER               score", "INTEGR score", 19, "<INTEGR score", nullptr},
      {"vol.var", "name[10]", "name[10] [2]", 19, "after the variable", nullptr},
      {"vol.var", "name[10]", "name[12]", 0, "", "game.cla"},
      {"vol.aps", "Coment   05", "Coment   99999999999", 39, "Coment 99999999999: not a hexadecimal number from 0 to 18", nullptr},
      {"vol.aps", "Coment   05  <a comment>", "Coment   05", 19, "<Coment   05>", nullptr},
      {"vol.aps", "PanInit  menu", "PnaInit  menu", 19, "<PnaInit  menu>", nullptr},
      {"vol.aps", "CpiInit  start", "CpiInit  start end", 19, "CpiInit takes one name", nullptr},
      {"vol.aps", "Coment   05", "Coment   06", 0, "", "game.app"},
      {"vol.pas", "Pags       00 01", "Pags       1FF", 39, "Pags 1FF: not a hexadecimal number from 0 to FF", nullptr},
      {"vol.pas", "Pags       00 01", "Pags       00 20", 39, "Pags 20: not a hexadecimal number from 0 to 1F", nullptr},
      {"vol.pas", "Idx0       0001", "Idx0       12B37", 39, "Idx0 12B37: not", nullptr},
      {"vol.pas", "Width      0DC", "Width      ZZ", 39, "Width ZZ: not a hexadecimal number from 0 to 3FF", nullptr},
      {"vol.pas", "Width      0DC", "Width      1190", 39, "Width 1190: not", nullptr},
      {"vol.pas", "Width      0DC", "Width      FFFFFFFFF", 39, "Width FFFFFFFFF: not", nullptr},
      {"vol.pas", "$BORDER_ROUNDRECT 1 1\nColorSt 1", "$BORDER_ROUNDREC 1 1\nColorSt 1", 19, "no border of that name", nullptr},
      {"vol.pas", "Higth      022", "Hight      022", 19, "<Hight      022>", nullptr},
      {"vol.pas", "Idx0       0001", "Idx0       0001 2", 19, "more than its key takes", nullptr},
      {"vol.pas", "#File   menu.pan", "#File   menu pan", 19, "#File menu pan: not one name", nullptr},
      {"vol.pas", "Width      0DC", "Width      0DD", 0, "", "menu.pan"},
      {"vol.dat", "02 FF 80", "02 1FF 80", 39, "HEX 1FF: not a hexadecimal number from 0 to FF", nullptr},
      {"vol.dat", "HEX  00", "SHORT 70000\nHEX  00", 39, "SHORT 70000: not a decimal number from -32768 to 65535", nullptr},
      {"vol.dat", "HEX  00", "DUP 2 1FF\nHEX  00", 39, "DUP 1FF: not", nullptr},
      {"vol.dat", "HEX  00", "HEXA 00", 19, "<HEXA 00", nullptr},
      {"vol.dat", "#CRC32  ", "#CRC32  G", 39, "#CRC32 G", nullptr},
      {"vol.dat", "}\n", "", 19, "block without its closing }", nullptr},
      {"vol.dat", "}\n", "LINE  <x>\n}\n", 19, "(LINE is no line of bytes", nullptr},
      {"vol.dat", "}\n", "L1_STR <x>\n}\n", 19, "(L1_STR is no line of bytes", nullptr},
      {"vol.dat", "}\n", "SRATE      02\n}\n", 19, "(a key of a satellite record", nullptr},
      {"vol.dat", "02 FF 80", "02 FE 80", 0, "", "table.bin"},
  };
  // clang-format on
  const std::map<std::string, const char*> families = {
      {"vol.var", "vsx"}, {"vol.aps", "asx"}, {"vol.pas", "psx"}, {"vol.dat", "dsx"}};
  for (const Edit& edit : edits) {
    SCOPED_TRACE(std::string(edit.Listing) + ": " + edit.From + " -> " + edit.To);
    std::string text = listings_.at(edit.Listing);
    const std::size_t at = text.find(edit.From);
    ASSERT_NE(at, std::string::npos);
    // From must occur exactly once, so that at marks the one line the error is expected to name.
    ASSERT_EQ(text.find(edit.From, at + 1), std::string::npos) << "the edit is not found once";
    text.replace(at, std::string(edit.From).size(), edit.To);
    WriteText(edit.Listing, text);
    // Each listing is compiled in place with its own family's option word.
    const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", families.at(edit.Listing)});
    if (edit.Code == 0) {
      EXPECT_NE(output.find("  0 Errors"), std::string::npos) << output;
      // An edit the object can hold must rewrite exactly its own object and nothing else.
      EXPECT_EQ(ChangedObjects(), std::vector<std::string>{edit.Object}) << output;
      // Writing the snapshot bytes back means the next edit again starts from the volume as
      // listed.
      WriteFile(std::string("vol/m/") + edit.Object, volume_.at(edit.Object));
    } else {
      // The message names the listing and the line the edit stands on, and the word.
      int line = 1;
      // The line number is 1 plus the newlines before the edit. For example, an edit starting on
      // the third line has two newlines before it, so line is 3.
      for (std::size_t k = 0; k < at; ++k) line += text[k] == '\n';
      if (edit.Code == 19 && std::string(edit.Word).find("closing }") != std::string::npos) line = 1;
      const std::string head = zetra::Format("Error    E%04d %-13s %5d: ", edit.Code, edit.Listing, line);
      const std::size_t message = output.find(head);
      EXPECT_NE(message, std::string::npos) << head << "\n" << output;
      if (message != std::string::npos) {
        // Word is searched for only within the error's own line, not anywhere in the output.
        EXPECT_NE(output.substr(message, output.find('\n', message) - message).find(edit.Word), std::string::npos)
            << output;
      }
      // A refused edit must fail the run and must leave every object byte for byte as it was.
      EXPECT_EQ(output.find("  0 Errors"), std::string::npos) << output;
      EXPECT_EQ(ChangedObjects(), std::vector<std::string>{}) << output;
    }
    // Nuevo must never appear, whether the edit is taken or refused.
    EXPECT_FALSE(Exists("Nuevo"));
    WriteText(edit.Listing, listings_.at(edit.Listing));
  }
}

// Volume files whose names hold a blank are listed under their whole names and rebuilt under them:
// neither is written as "my", over the other.
TEST_F(HandEditTest, NamesWithABlankKeepTheirWholeName) {
  Bytes menu, texts;
  menu.Str8("Menu").Str8("Exit");
  texts.Str8("Hello").Str8("World");
  // Both names begin with "my ", so a name cut at its blank would make the two files collide.
  WriteFile("vol/s p/my menu.mpg", Packed(menu.Data));
  WriteFile("vol/s p/my texts.mpg", Packed(texts.Data));
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "d"});
  const std::string listing = ReadText("vol.dat");
  // The module and file names that contain a blank are quoted whole in the listing.
  EXPECT_NE(listing.find("#Module \"s p\"\n#File   \"my menu.mpg\"\n"), std::string::npos) << listing;
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "dsDx"});
  EXPECT_NE(output.find("  0 Errors"), std::string::npos) << output;
  std::vector<std::string> names;
  // directory_iterator gives no fixed order, so the names are sorted before they are compared.
  for (const auto& entry : fs::directory_iterator("vol/s p")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"my menu.mpg", "my texts.mpg"}));
  // The unpacked contents are compared rather than the packed bytes, so a rebuild that packs the
  // same content differently still passes.
  EXPECT_EQ(Unpacked(ReadFile("vol/s p/my menu.mpg")), menu.Data);
  EXPECT_EQ(Unpacked(ReadFile("vol/s p/my texts.mpg")), texts.Data);
}

}  // namespace
}  // namespace zetra_test
