/*
 * Checks the data codec end to end through the codec fixture. Helpers lay out raw objects (icon
 * libraries, images, palettes, satellite and symbol-rate tables, string tables, texts and blobs),
 * and WriteVolume stores them in the volume "vol". RunProgram with option "d" lists them into
 * vol.dat. Most tests then edit lines of that listing, write it back and run again with "dsu" or a
 * variant, judging what appears under Nuevo and which errors the output names. Looping tests clear
 * what the previous pass wrote before each rerun, so each check sees only its own case.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "zetra/codecs/tests/CodecFixture.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/TextFormat.h"

namespace zetra_test {
namespace {

// An icon for IconLibrary: its name, and the size from which its count of pixel bytes is taken.
struct TestIcon {
  std::string Name;
  int Width, Height;
};

// An icon library as the IDE writes it; pixel bytes count up.
std::vector<std::uint8_t> IconLibrary(const std::vector<TestIcon>& icons) {
  // Entries are built apart from the header so that the offset table can hold each entry's start
  // measured from the first entry, and the header's size word can count the table and the entries
  // together.
  Bytes entries, offsets;
  unsigned pixel = 0;
  for (const TestIcon& icon : icons) {
    // Offsets are relative to the entry area, so the first one is 0. "Arrow" of 4 by 3 takes 6
    // name bytes, 3 size bytes and 6 pixel bytes, which puts the next entry at 15.
    offsets.U16(static_cast<unsigned>(entries.Data.size()));
    entries.ZText(icon.Name).U8(static_cast<unsigned>(icon.Width)).U8(static_cast<unsigned>(icon.Height)).U8(0);
    // Width / 2 * Height pixel bytes, so an odd width drops its remainder: 5 by 2 gives 2 * 2 = 4
    // bytes, and a height of 0 gives none. The counter runs on across icons.
    for (int k = 0; k < icon.Width / 2 * icon.Height; ++k) entries.U8(pixel++);
  }
  Bytes out;
  // The size word counts the two-byte offsets plus all entries, but not the header's own four
  // bytes. One "arrow" of 4 by 2 gives 2 + 13 = 15, as the icon written in EveryFamily.cpp says.
  out.U16(static_cast<unsigned>(2 * icons.size() + entries.Data.size())).U16(static_cast<unsigned>(icons.size()));
  out.Data.insert(out.Data.end(), offsets.Data.begin(), offsets.Data.end());
  out.Data.insert(out.Data.end(), entries.Data.begin(), entries.Data.end());
  return out.Data;
}

// A width word and a height word, then Width / 2 * Height bytes that step by 7. Image(7, 3) gives
// 9 pixel bytes, and Image(6, 0) gives a bare header.
std::vector<std::uint8_t> Image(int width, int height) {
  Bytes out;
  out.U16(static_cast<unsigned>(width)).U16(static_cast<unsigned>(height));
  for (int k = 0; k < width / 2 * height; ++k) out.U8(static_cast<unsigned>(k * 7));
  return out.Data;
}

// Bytes of k * 13 + 1 kept to their low 8 bits, so a palette starts 01 0E 1B 28, the first HEX
// line ListingForms expects.
std::vector<std::uint8_t> Counting(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(k * 13 + 1);
  return bytes;
}

// 32 records of 32 bytes each. Each is a name padded with NULs to 12 bytes, followed by bytes and
// words built from the record number r, so every record differs from the others.
std::vector<std::uint8_t> Satellites() {
  Bytes out;
  for (unsigned r = 0; r < 32; ++r) {
    // "HOTBIRD 13E " already fills all 12 bytes, so its padding is empty. "ASTRA" gets 7 NULs,
    // which ListingForms finds listed as \x00 escapes.
    const std::string name = r == 0 ? "ASTRA" : r == 1 ? "HOTBIRD 13E " : "SAT" + std::to_string(r);
    out.Text(name).Text(std::string(12 - name.size(), '\0')).U8(r == 2 ? 0x5A : 0);
    out.U8(r & 1).U8(r).U8(r + 1).U16(10700 + r).U16(9750).U8(r & 1).U8(1).U8(r % 20).U8(r & 3).U8(0);
    // Record 3 ends its position text with a NUL instead of "E". The explicit length of 5 keeps
    // that NUL, where a string built from the bare literal would stop before it.
    out.Text(r == 3 ? std::string("19.2\0", 5) : "19.2E").U16(27500);
  }
  return out.Data;
}

// Str8 writes one length byte and then the text. The offsets in
// APlainDataBlockHoldsTheLinesOfItsForm bear this out: " " spans 2 bytes and 255 'a's span 256.
std::vector<std::uint8_t> ShortTable(const std::vector<std::string>& strings) {
  Bytes out;
  for (const std::string& text : strings) out.Str8(text);
  return out.Data;
}

// Copies every byte of the string. Callers that need embedded NULs, such as readme.txt, build the
// string with an explicit length.
std::vector<std::uint8_t> Text(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

using DataCodecTest = CodecTest;

// Each object must come back with the same bytes. The set covers icon names differing only in case
// or holding '>', odd-width, zero-height and short images, palettes of 64 and 48 bytes, a 255-byte
// short string, a 300-byte long string, texts with CR LF, a NUL or no final line end, and an empty
// file.
TEST_F(DataCodecTest, EveryKindOfDataComesBackExactly) {
  Bytes mpg;
  // The index words 6, 10 and 14 give each string's start counted from the file's start: the three
  // words take 6 bytes, and "one" and "two" take 4 bytes each.
  mpg.U16(6).U16(10).U16(14).Str8("one").Str8("two").Str8("three");
  Bytes tsr;
  // The second word, 3, is the count of rates, and each rate is preceded by a zero word. The
  // listing shows the count as NSYM and each rate as a SYMB line.
  tsr.U16(0).U16(3).U16(0).U16(22000).U16(0).U16(27500).U16(0).U16(30000);
  Bytes longTable;
  // A table with 16-bit lengths, holding an empty string and a 300-byte one, which is longer than
  // an 8-bit length can give.
  longTable.Str16("first").U16(0).Str16(std::string(300, 'z')).Str16("a\nb");
  ExpectExactRoundTrip(
      'd', {
               {"m/icons.ico", IconLibrary({{"Arrow", 4, 3}, {"arrow", 5, 2}, {"dot", 1, 1}, {"e>b", 6, 0}})},
               {"m/pict.im4", Image(8, 4)},
               {"m/odd.im4", Image(7, 3)},
               {"m/flat.im4", Image(6, 0)},
               {"m/short.im4", Bytes().U16(8).U16(4).U8(1).Data},  // fewer pixels than its header says
               {"m/pal.lut", Counting(64)},
               {"m/pal48.lut", Counting(48)},
               {"m/tsr.dat", tsr.Data},
               {"m/sats.sat", Satellites()},
               {"m/strings.str", ShortTable({"Hello", "back\\slash", "ends\\", "a > b", "", "ctl\x01", "two\nlines",
                                             std::string(255, 'x')})},
               {"m/long.str", longTable.Data},
               {"m/readme.txt", Text(std::string("line one\r\nline > two\nC\0third", 28))},
               {"m/nonl.txt", Text("no final line end")},
               {"m/empty.dat", {}},
               {"m/blob.bin", Counting(100)},
               {"m/menu.mpg", mpg.Data},
           });
}

// Pins exact listing lines: the block header, string labels whose suffix is the string's byte
// offset in hexadecimal, the padding escapes of satellite names, and HEX lines of four bytes.
TEST_F(DataCodecTest, ListingForms) {
  WriteVolume({{"m/strings.str", ShortTable({"a\nb", "c>d", "e", "f", "g", "h"})},
               {"m/wide.str", Bytes().Str16("abc").Str16("xy").Data},
               {"m/x.sat", Satellites()},
               {"m/pal.lut", Counting(48)},
               {"m/lib.ico", IconLibrary({{"arrow", 4, 1}, {"Arrow", 4, 1}})}});
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "d"});
  const std::string listing = ReadText("vol.dat");
  // A block opens with the file's name without its extension, then the #Volume, #Module, #File and
  // #CRC32 lines in that order.
  EXPECT_NE(listing.find("File    strings {\n#Volume vol\n#Module m\n#File   strings.str\n#CRC32  "),
            std::string::npos);
  // "a\nb" takes a length byte and 3 bytes, so "c>d" starts at 0004.
  EXPECT_NE(listing.find("L1_STR_0000 <a\\nb>  // 0000 \nL1_STR_0004 <c\\fd>  \n"), std::string::npos) << listing;
  // "c>d" takes 4 bytes (0004 to 0007), and "e", "f" and "g" take 2 bytes each, so "h" starts at
  // 000E.
  EXPECT_NE(listing.find("L1_STR_000E <h>  // 0001 \n"), std::string::npos);
  // A 16-bit table is not taken for an 8-bit one with empty strings between its texts.
  EXPECT_NE(listing.find("#File   wide.str\n#CRC32  "), std::string::npos);
  // "abc" takes a two-byte length and 3 bytes, so "xy" starts at 0005.
  EXPECT_NE(listing.find("\nL2_STR_0000 <abc>\nL2_STR_0005 <xy>\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SATNAME \"ASTRA\\x00\\x00\\x00\\x00\\x00\\x00\\x00\"                 ;\n"),
            std::string::npos);
  EXPECT_NE(listing.find("\tSRATE      02                  ; 27500\n"), std::string::npos);
  // The palette block is cut from its File line up to its closing brace, so the HEX count below
  // covers only this block.
  const std::size_t palette = listing.find("File    pal {");
  const std::string paletteBlock = listing.substr(palette, listing.find("}\n", palette) - palette);
  EXPECT_EQ(CountOf(paletteBlock, "HEX  "), 12);  // 48 bytes: 12 lines, nothing added
  // The first four bytes of Counting are 1, 14, 27 and 40.
  EXPECT_NE(paletteBlock.find("HEX  01 0E 1B 28 ;\n"), std::string::npos);
  EXPECT_NE(output.find("Warning  W0008"), std::string::npos);
  EXPECT_NE(output.find("Error    E0031"), std::string::npos);
  EXPECT_EQ(listing.find("PLAIN"), std::string::npos);
}

TEST_F(DataCodecTest, DupFileEndsABlockAndAnEmptyBlockWritesAnEmptyFile) {
  std::filesystem::create_directories("vol");
  const std::string block = "File    a {\n#Volume vol\n#Module m\n#File   a.bin\n#CRC32  1\nDupFile\n";
  // A line after it stands outside every block: the block it may belong to is not written.
  WriteText("vol.dat", block + "HEX  01 ;\n");
  std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "dsu"});
  EXPECT_NE(output.find("Error    E0019 vol.dat           7: Sintax               <HEX  01 ;> stands outside every "
                        "block"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("Error    E0019 vol.dat           6: Sintax               the block of <a.bin> is not "
                        "written: line 7 below it"),
            std::string::npos)
      << output;
  // With these errors no Nuevo folder is made at all.
  EXPECT_FALSE(Exists("Nuevo")) << output;
  // A comment after DupFile is no line of a block, so nothing stands outside one and a.bin is
  // written with zero bytes.
  WriteText("vol.dat", block + "// a comment is no line of a block\n");
  output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "dsu"});
  ASSERT_TRUE(Exists("Nuevo/m/a.bin")) << output;
  EXPECT_TRUE(ReadFile("Nuevo/m/a.bin").empty());
}

TEST_F(DataCodecTest, AnIndexedStringFileListsItsStrings) {
  Bytes mpg;
  mpg.U16(6).U16(10).U16(14).Str8("one").Str8("two").Str8("three");
  WriteVolume({{"m/menu.mpg", mpg.Data}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "d"});
  // Labels count from the first string, after the 6-byte index. "one", at file offset 6, is
  // labelled 0000, and "two", at offset 10, is labelled 0004.
  EXPECT_NE(ReadText("vol.dat").find("INDEX\nL1_STR_0000 <one>  // 0000 \nL1_STR_0004 <two>  \n"), std::string::npos)
      << ReadText("vol.dat");
}

TEST_F(DataCodecTest, AnEditedLineRewritesItsFileAndTsrRatesNameTheSatellites) {
  Bytes tsr;
  // Rates 1000, 2000 and 3000, so the named rate is easy to tell from the 27500 that the satellite
  // records hold.
  tsr.U16(0).U16(3).U16(0).U16(1000).U16(0).U16(2000).U16(0).U16(3000);
  WriteVolume({{"m/a.txt", Text("one\ntwo\n")}, {"m/tsr.dat", tsr.Data}, {"m/x.sat", Satellites()}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "d"});
  std::string listing = ReadText("vol.dat");
  // With tsr.dat in the volume, the comment after SRATE 02 reads 3000, the rate at position 2 of
  // tsr.dat counting from 0. ListingForms, whose volume has no tsr.dat, reads 27500 there.
  EXPECT_NE(listing.find("\tSRATE      02                  ;  3000\n"), std::string::npos);
  // Replaces exactly the 11 characters of "LINE  <two>".
  listing.replace(listing.find("LINE  <two>"), 11, "LINE  <2>");
  WriteText("vol.dat", listing);
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "dsu"});
  // Only the edited block is rebuilt; the untouched tsr.dat and x.sat blocks write nothing.
  EXPECT_EQ(Entries("Nuevo/m"), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(ReadFile("Nuevo/m/a.txt"), Text("one\n2\n"));
}

// A symbol-rate table's NSYM line counts its SYMB lines: a rate deleted or added without its count
// leaves the table saying another number than it holds, and is refused at the NSYM line.
TEST_F(DataCodecTest, ASymbolRateTableCountsItsRates) {
  Bytes tsr;
  tsr.U16(0).U16(3).U16(0).U16(22000).U16(0).U16(27500).U16(0).U16(30000);
  WriteVolume({{"m/tsr.dat", tsr.Data}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "d"});
  const std::string listing = ReadText("vol.dat");
  // The counted form: NSYM 3, then one SYMB line per rate in file order.
  ASSERT_NE(listing.find("NSYM 3\nSYMB 22000\nSYMB 27500\n"), std::string::npos) << listing;
  struct Case {
    const char* from;
    const char* to;
    const char* says;  // empty: taken
  };
  // The first two cases change the number of SYMB lines without changing NSYM, and the third moves
  // NSYM below a rate. The fourth raises NSYM together with the added rate, so it is taken.
  const Case cases[] = {
      {"SYMB 27500\n", "", "NSYM 3 counts the SYMB lines, and the block gives 2 of them"},
      {"SYMB 27500\n", "SYMB 27500\nSYMB 12000\n", "NSYM 3 counts the SYMB lines, and the block gives 4 of them"},
      {"NSYM 3\nSYMB 22000\n", "SYMB 22000\nNSYM 3\n", "NSYM stands before the SYMB lines it counts"},
      {"NSYM 3\nSYMB 22000\n", "NSYM 4\nSYMB 22000\nSYMB 12000\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    // Cleared so that the Exists checks see only this case's run.
    std::filesystem::remove_all("Nuevo");
    std::string edited = listing;
    edited.replace(edited.find(c.from), std::string(c.from).size(), c.to);
    WriteText("vol.dat", edited);
    const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "dsu"});
    // An empty says marks a case that must compile with no error and write tsr.dat.
    if (*c.says == '\0') {
      EXPECT_NE(output.find("  0 Errors"), std::string::npos) << output;
      EXPECT_TRUE(Exists("Nuevo/m/tsr.dat")) << output;
    } else {
      EXPECT_NE(output.find(c.says), std::string::npos) << output;
      EXPECT_FALSE(Exists("Nuevo")) << output;
    }
  }
}

// A word where a hexadecimal byte belongs is an error naming its line; that block is not written,
// the others are.
TEST_F(DataCodecTest, AWordThatIsNoHexadecimalByteStopsItsBlock) {
  struct Case {
    const char* line;
    bool written;
    const char* word;  // the word the error names
  };
  const Case cases[] = {
      {"HEX  10 EF ZZ 01 ;", false, "HEX ZZ"},
      {"HEX  10 EF 100 ;", false, "HEX 100"},  // above FF
      {"DUP  02 0G ;", false, "DUP 0G"},
      {"HEX  10 EF", true, ""},  // the line's end closes the bytes
      {"HEX  10 EF // note ZZ", true, ""},
      {"HEX  10 EF ;ZZ", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove_all("Nuevo");
    std::filesystem::create_directories("vol");
    WriteText("vol.dat", std::string("File    p {\n#Volume vol\n#Module m\n#File   p.bin\n#CRC32  0\n") + c.line +
                             "\n}\n\nFile    q {\n#Volume vol\n#Module m\n#File   q.bin\n#CRC32  0\nHEX  01 ;\n}\n");
    const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "dsqu"});
    // q.bin is written in every case, even when p.bin is refused.
    EXPECT_EQ(Exists("Nuevo/m/p.bin"), c.written) << output;
    EXPECT_TRUE(Exists("Nuevo/m/q.bin")) << output;
    if (c.written) {
      // Only 10 and EF count: the line's end, a // comment or ';' closes the bytes, and whatever
      // follows is ignored.
      EXPECT_EQ(ReadFile("Nuevo/m/p.bin"), (std::vector<std::uint8_t>{0x10, 0xEF}));
      EXPECT_NE(output.find("  0 Errors"), std::string::npos) << output;
    } else {
      EXPECT_NE(output.find(std::string("Error    E0039 vol.dat           6: bad number           ") + c.word +
                            ": not a hexadecimal number from 0 to FF"),
                std::string::npos)
          << output;
      // One bad word gives exactly one error.
      EXPECT_NE(output.find("  1 Errors"), std::string::npos) << output;
    }
  }
}

// A block of plain data holds the lines of the one form its first line begins: bytes, a string
// table (INDEX first, strings of one length, INDEX only in an .mpg file's table) or a text. A line
// of another form is refused naming it; a string table whose object the listing would read with
// another index is refused by its read-back. Lines of the block's own form are taken.
TEST_F(DataCodecTest, APlainDataBlockHoldsTheLinesOfItsForm) {
  // Without its index, the menu's first word reads as an index of 288 bytes, which the strings
  // after it fill: the listing would read that table, without the strings before it.
  Bytes strings;
  // Strings of 1, 255, 29, 1 and 1 characters. With a length byte each, they start at 0, 2, 258,
  // 288 and 290 from the first string.
  strings.Str8(" ").Str8(std::string(255, 'a')).Str8(std::string(29, 'b')).Str8("x").Str8("y");
  Bytes menu;
  // The five index words take 10 bytes, so each entry is the string's start plus 10, counted from
  // the file's start: 10, 12, 268, 298 and 300.
  for (unsigned offset : {0u, 2u, 258u, 288u, 290u}) menu.U16(10 + offset);
  menu.Data.insert(menu.Data.end(), strings.Data.begin(), strings.Data.end());
  WriteVolume({{"m/menu.mpg", menu.Data},
               {"m/a.str", ShortTable({"Hello", "World"})},
               {"m/a.txt", Text("one\ntwo\n")},
               {"m/b.bin", {1, 2, 3}}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "d"});
  const std::string listing = ReadText("vol.dat");
  // The #CRC32 line carries the CRC-32 of the object's bytes as eight upper-case hexadecimal
  // digits, followed by INDEX and the string " " at 0000.
  ASSERT_NE(listing.find("#CRC32  " + zetra::Format("%08X", zetra::Crc32(menu.Data.data(), menu.Data.size())) +
                         "\nINDEX\nL1_STR_0000 < >"),
            std::string::npos)
      << listing;
  struct Case {
    const char* from;
    std::string to;
    const char* says;  // the error's words; empty: taken
    const char* file;
    // The bytes the rebuilt file must hold when the case is taken; unused when it is refused.
    std::vector<std::uint8_t> bytes = {};  // taken: what the file holds
  };
  // The refused edits drop INDEX, mix L2 with L1 strings, add INDEX to a .str table, and put a HEX
  // line in a text or a C_STR line or satellite key among bytes. The taken edits insert a LINE,
  // whose text comes back with its line end, and DUP 02 FF, which adds two FF bytes after 01 02
  // 03.
  const Case cases[] = {
      {"INDEX\n", "", "its object reads back with <INDEX>, which the block does not give", "menu.mpg"},
      {"L1_STR_0006 <World>", "L2_STR_0006 <World>",
       "(a string table's strings are of one length: this one's are L1_STR, as at line", "a.str"},
      {"L1_STR_0000 <Hello>", "INDEX\nL1_STR_0000 <Hello>",
       "(INDEX belongs to the string table of an .mpg file, the one file listed with an index)", "a.str"},
      {"LINE  <one>\n", "LINE  <one>\nHEX  0D ;\n", "(HEX is no line of a text (C_STR, LINE, CRLF, RAW_STR)", "a.txt"},
      {"HEX  01 02 03 ;\n", "HEX  01 02 03 ;\nC_STR <x>\n", "(C_STR is no line of bytes (HEX, DUP, CHK, SHORT)",
       "b.bin"},
      {"HEX  01 02 03 ;\n", "HEX  01 02 03 ;\nSRATE      02\n", "(a key of a satellite record", "b.bin"},
      {"LINE  <one>\n", "LINE  <one>\nLINE  <one and a half>\n", "", "a.txt", Text("one\none and a half\ntwo\n")},
      {"HEX  01 02 03 ;\n", "HEX  01 02 03 ;\nDUP  02 FF\n", "", "b.bin", {1, 2, 3, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::filesystem::remove_all("Nuevo");
    std::string edited = listing;
    // Checked first, so that a missing line fails here instead of passing npos on to replace.
    ASSERT_NE(edited.find(c.from), std::string::npos);
    edited.replace(edited.find(c.from), std::string(c.from).size(), c.to);
    WriteText("vol.dat", edited);
    const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "dsu"});
    if (*c.says == '\0') {
      // A taken edit rebuilds only its own file; the untouched blocks write nothing.
      EXPECT_EQ(Entries("Nuevo/m"), std::vector<std::string>{c.file}) << output;
      EXPECT_EQ(ReadFile(std::string("Nuevo/m/") + c.file), c.bytes);
    } else {
      EXPECT_NE(output.find(c.says), std::string::npos) << output;
      EXPECT_FALSE(Exists("Nuevo")) << output;
    }
  }
}

// With option `x` a block goes only into the volume of the run, whatever its "#Volume" line says.
TEST_F(DataCodecTest, InPlaceWritesStayInTheVolumeOfTheRun) {
  WriteVolume({{"m/a.bin", Counting(40)}});
  // An existing module folder outside the volume, so any write that left the run's volume would
  // land there and be seen.
  std::filesystem::create_directories("outside/m");
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "d"});
  const std::string listing = ReadText("vol.dat");
  const std::string absolute = (std::filesystem::current_path() / "outside").string();
  // A path above the current folder, a sibling folder, the same sibling given as an absolute path,
  // and a path that enters vol and climbs back out: each must be refused.
  for (const std::string& volume : {std::string("../escape"), std::string("outside"), absolute,
                                    std::string("vol/../outside")}) {
    SCOPED_TRACE(volume);
    std::string edited = listing;
    // "#Volume vol\n" is 12 characters.
    edited.replace(edited.find("#Volume vol\n"), 12, "#Volume " + volume + "\n");
    WriteText("vol.dat", edited);
    const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "dsxDq"});
    EXPECT_NE(output.find("ERROR volume <" + volume + "> is not the volume of the run <vol>"), std::string::npos)
        << output;
    EXPECT_FALSE(Exists("../escape"));
    // Nothing is written outside for any of these spellings.
    EXPECT_TRUE(Entries("outside/m").empty());
  }
  // The run's own volume, however it is spelled, is written in place.
  for (const char* volume : {"vol", "./vol", "vol/", "vol\\"}) {
    SCOPED_TRACE(volume);
    std::string edited = listing;
    edited.replace(edited.find("#Volume vol\n"), 12, std::string("#Volume ") + volume + "\n");
    WriteText("vol.dat", edited);
    // Removed before each run, so Exists proves that this run wrote the file.
    std::filesystem::remove("vol/m/a.bin");
    RunProgram(ProgramCodecs(), {"Zetra", "vol", "dsxDq"});
    // "./vol", a trailing "/" and a trailing "\" all count as vol itself.
    EXPECT_TRUE(Exists("vol/m/a.bin"));
  }
}

}  // namespace
}  // namespace zetra_test
