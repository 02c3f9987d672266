/*
 * Runs the Zetra program in a scratch folder on a small volume tree and compares what it prints
 * and the listings it writes. The third word chooses the work: g writes a .cfg listing and k
 * writes a .crc listing, each named after the volume's last folder and placed in the current
 * folder. Each listing has a SECTION line per module and a FILE line per file, in name order.
 * Files that fail as objects still keep their lines.
 */
#include "zetra/tests/RunFixture.h"

#include <sstream>

#include "zetra/core/Crc32.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/ZetraRun.h"

namespace {

// Run hands the fixture's codecs and the program words to RunProgram and returns everything the
// run printed.
class Inventory : public zetra_test::ScratchFolder {
 protected:
  std::string Run(const std::vector<std::string>& words) { return RunProgram(codecs, words); }
  zetra::CodecSet codecs;
};

const std::vector<std::uint8_t> Menu = {'m', 'e', 'n', 'u', 'm', 'e', 'n', 'u', 'm', 'e', 'n', 'u', 0, 0, 0, 0};
const std::vector<std::uint8_t> Lut(64, 0x0F);

TEST_F(Inventory, CfgAndCrcListings) {
  WriteFile("exp/vol1/basic/menu.pan", Packed(Menu));
  WriteFile("exp/vol1/basic/pal.lut", Packed(Lut));
  // Neither the dot folder .cache nor the folder holding only .keep gets a Module line or a
  // listing entry.
  WriteFile("exp/vol1/.cache/x.pan", Packed(Menu));
  WriteFile("exp/vol1/empty/.keep", {});
  const std::string output = Run({"Zetra", "exp/vol1/", "gkq"});
  // The files hold Packed(...), but without U the listing carries the CRC of the unpacked content.
  const std::string menuCrc = zetra::Format("%08X", zetra::Crc32(Menu.data(), Menu.size()));
  const std::string lutCrc = zetra::Format("%08X", zetra::Crc32(Lut.data(), Lut.size()));
  // A FILE line is the name right-aligned in 13 columns, a tab, the path padded to 32 columns,
  // then the CRC in eight uppercase hex digits. "exp/vol1/basic/menu.pan" is 23 characters and
  // gets 9 spaces.
  const std::string menuLine = "FILE\t     menu.pan\texp/vol1/basic/menu.pan         " + menuCrc + "\n";
  const std::string lutLine = "FILE\t      pal.lut\texp/vol1/basic/pal.lut          " + lutCrc + "\n";
  // The volume prints as exp/vol1, without the trailing slash given on the command line.
  EXPECT_EQ(output, std::string(Banner) + "Cfg Maker\nVolume exp/vol1\n\tModule basic\n\tEndMod basic\nEndVol exp/vol1\n" +
                        Banner + "Crc Maker\nVolume exp/vol1\n\tModule basic\n" + menuLine + lutLine +
                        "\tEndMod basic\nEndVol exp/vol1\n" + Banner + "  0 Warnings\n  0 Errors\n");
  // The .cfg lines are the .crc lines without the padding and CRC after the path.
  EXPECT_EQ(ReadText("vol1.cfg"), std::string("SECTION\tbasic\n") +
                                      "FILE\t     menu.pan\texp/vol1/basic/menu.pan\n"
                                      "FILE\t      pal.lut\texp/vol1/basic/pal.lut\n" +
                                      Trailer);
  EXPECT_EQ(ReadText("vol1.crc"), "SECTION\tbasic\n" + menuLine + lutLine + Trailer);
  // The run adds only the two listings beside exp.
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"exp", "vol1.cfg", "vol1.crc"}));
}

TEST_F(Inventory, ObjectSizeLimitAndBadStreams) {
  // exact.bin and over.bin sit on either side of the 65,536-byte object limit.
  WriteFile("vol/m/exact.bin", std::vector<std::uint8_t>(65536, 7));
  WriteFile("vol/m/over.bin", std::vector<std::uint8_t>(65537, 7));
  WriteFile("vol/m/next.bin", {1, 2, 3});
  // Read as stored (U): 65,536 bytes are an object, 65,537 are not, and the walk goes on.
  const std::string stored = Run({"Zetra", "vol", "kU"});
  EXPECT_NE(stored.find("exact.bin"), std::string::npos);
  EXPECT_NE(stored.find("Error    E0021 vol.ccc           0: Size Filename        vol/m/over.bin\n"), std::string::npos);
  EXPECT_NE(stored.find("next.bin"), std::string::npos);
  EXPECT_NE(stored.find("  1 Errors\n"), std::string::npos);
  // Every file keeps its line; one that is no object carries the CRC-32 of its stored bytes.
  const std::vector<std::uint8_t> over(65537, 7);
  EXPECT_NE(ReadText("vol.crc").find(zetra::Format("FILE\t     over.bin\tvol/m/over.bin                  %08X\n",
                                                   zetra::Crc32(over.data(), over.size()))),
            std::string::npos);

  // Unpacked: the bytes 07 07 ... are no stream that fits the object buffer; 01 02 03 copies from
  // before the start. Both get E0011 and keep their lines.
  const std::string unpacked = Run({"Zetra", "vol", "k"});
  // In this run the failures are reported against vol.crc as E0011.
  EXPECT_NE(unpacked.find("Error    E0011 vol.crc           0: Size                 vol/m/exact.bin\n"), std::string::npos);
  EXPECT_NE(unpacked.find("Error    E0011 vol.crc           0: Size                 vol/m/next.bin\n"), std::string::npos);
  // exact.bin and next.bin account for two of the three errors.
  EXPECT_NE(unpacked.find("  3 Errors\n"), std::string::npos);
  const std::vector<std::uint8_t> exact(65536, 7), next = {1, 2, 3};
  // Lines follow name order (exact, next, over), not the order the files were written. Files that
  // failed carry the CRC of their stored bytes.
  EXPECT_EQ(ReadText("vol.crc"),
            std::string("SECTION\tm\n") +
                zetra::Format("FILE\t    exact.bin\tvol/m/exact.bin                 %08X\n", zetra::Crc32(exact.data(), exact.size())) +
                zetra::Format("FILE\t     next.bin\tvol/m/next.bin                  %08X\n", zetra::Crc32(next.data(), next.size())) +
                zetra::Format("FILE\t     over.bin\tvol/m/over.bin                  %08X\n", zetra::Crc32(over.data(), over.size())) +
                Trailer);
  // With g alone the .cfg lists all three files, failures included.
  Run({"Zetra", "vol", "g"});
  EXPECT_EQ(ReadText("vol.cfg"), std::string("SECTION\tm\nFILE\t    exact.bin\tvol/m/exact.bin\n"
                                             "FILE\t     next.bin\tvol/m/next.bin\nFILE\t     over.bin\tvol/m/over.bin\n") +
                                     Trailer);

  // Suppression applies to these errors as to any other.
  const std::string quiet = Run({"Zetra", "vol", "kUE0021"});
  // E0021 appended to the letters silences that code, and the error count drops to 0.
  EXPECT_EQ(quiet.find("E0021"), std::string::npos);
  EXPECT_NE(quiet.find("  0 Errors\n"), std::string::npos);
}

}  // namespace
