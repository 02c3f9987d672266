// The mhwobj program: its text form of every family, the object written
// back with --out, the picture written with --bmp, refusals and usage errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "base/testing/RunProgram.h"
#include "base/testing/TestDir.h"
#include "firmware/crc/Crc32.h"
#include "firmware/pack/Pack.h"
#include "objects/model/ImageBmp.h"
#include "objects/model/Panel.h"
#include "objects/model/tests/ObjectBuilders.h"
#include "objects/tools/ObjectDump.h"

namespace vespera::testobjects {
namespace {

// Runs mhwobj with an argument vector, stdin from /dev/null.
ProgramRun Spawn(const TestDir& dir, const std::vector<std::string>& args) {
  // Runs the built binary with both streams sent to files in the test directory, so its results
  // come back in the same ProgramRun form.
  return RunProgram(MHWOBJ_PATH, args, dir.path() / "stdout.txt", dir.path() / "stderr.txt");
}

// The same run inside the test: RunMhwObj is the whole program but its main().
ProgramRun InProcess(const std::vector<std::string>& args) {
  // String streams stand in for the standard streams; the exit status is the function's return
  // value.
  std::ostringstream out, err;
  ProgramRun r;
  r.status = RunMhwObj(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Every case but the still stores its object through this, and the round-trip test expects exactly
// these packed bytes back.
Bytes Packed(const Bytes& plain) { return PackBytes(plain.data(), plain.size()); }

std::string Crc(const Bytes& b) {
  char text[9];
  // Crc32 takes the length first, then the bytes; the result is printed as 8 upper-case hex
  // digits, the form the expected lines use.
  std::snprintf(text, sizeof text, "%08X", Crc32(static_cast<std::uint32_t>(b.size()), b.data()));
  return text;
}

const std::filesystem::path kStill =
    std::filesystem::path(VESPERA_TEST_SOURCE_DIR) / "objects/model/tests/data/still_64x48.m2v";

// A panel of a Panbox and a button, as stored in "MAIN.pan".
Bytes PanelFile() {
  TMHWPanel panel;
  panel.FileName = "MAIN.pan";
  panel.FontNames = {"fudemi"};
  TElemento box, button;
  // A 100 × 50 Panbox (0..99, 0..49) with one style; the BMP test expects the point (60, 40) to be
  // drawn with ramp entry 3.
  TMHWPanel::InitElement(box, 0, kPanbox);
  box.X2 = 99, box.Y2 = 49;
  box.Name = "MAIN";
  box.Styles = {TMHWElementStyle{3, 0, 0, 0, 0, 0}};
  TMHWPanel::InitElement(button, 2, kButton);
  button.X1 = 10, button.Y1 = 20, button.X2 = 40, button.Y2 = 30;
  button.Texts[0] = "Ok \xE9";
  panel.Elements = {box, button};
  std::string error;
  const auto bytes = panel.Serialize(&error);
  // A failed Serialize records the failure and yields no bytes, so the panel cases fail on their
  // own comparisons instead of stopping here.
  EXPECT_TRUE(bytes) << error;
  return bytes ? *bytes : Bytes{};
}

// One family as the tests see it: the stored file bytes, the exact standard output expected, and
// the size of the picture --bmp should write.
struct FamilyCase {
  std::string family;
  Bytes stored;
  std::string out;
  std::uint32_t bmpWidth, bmpHeight;  // 0: no picture
};

std::vector<FamilyCase> FamilyCases() {
  // The printed CRC covers the whole unpacked object, and the BMP test expects the first pixel
  // byte 0x01 to give ramp indexes 0 then 1.
  const Bytes image = ImageBytes(4, 2, {0x01, 0x23, 0x45, 0x67});
  // false gives the short form in the expected header; the second string is 5 bytes, printed as D,
  // an escaped backslash, E, \x0A and \xE9.
  const Bytes strings = StringsBytes({"ABC", "D\\E\n\xE9"}, false);
  // The expected palette lines give entry k as k, 16k, 255 − k, k and k mod 7, so entry 9 prints
  // "9 144 246 9 2".
  std::string palette = "palette 16\n";
  for (int k = 0; k < 16; ++k)
    palette += std::to_string(k) + " " + std::to_string(k * 16) + " " + std::to_string(255 - k) + " " +
               std::to_string(k) + " " + std::to_string(k % 7) + "\n";
  // Icons are 4 + 8 = 12 wide side by side and max(2, 4) = 4 high; the palette is 4 × 16 = 64
  // square; the panel is 576 × 486; strings have no picture.
  return {
      {"panel", Packed(PanelFile()),
       "panel 2\n0 Panbox 0 0 99 49 FFFFFFFF 1 name=MAIN text=\n1 Button 10 20 40 30 00000004 1 name=NEW text=Ok \\xE9\n",
       576, 486},
      {"image", Packed(image), "image 1\n0 4x2 8 " + Crc(image) + "\n", 4, 2},
      {"icons", Packed(IconLibraryBytes({{"A", 4, 2, {1, 2, 3, 4}}, {"b\xE9", 8, 4, PatternRows(4, 4)}})),
       "icons 2\n0 A 4x2 " + Crc({1, 2, 3, 4}) + "\n1 b\\xE9 8x4 " + Crc(PatternRows(4, 4)) + "\n", 12, 4},
      {"palette", Packed(PaletteBytes()), palette, 64, 64},
      {"strings", Packed(strings), "strings 2 short\n0 3 ABC\n1 5 D\\\\E\\x0A\\xE9\n", 0, 0},
      {"still", ReadBytes(kStill), "still 64x48\nrate 25\n", 64, 48},
  };
}

TEST(MhwObj, PrintsEveryFamilyAndWritesItBackUnchanged) {
  TestDir dir("mhwobj");
  for (const FamilyCase& c : FamilyCases()) {
    SCOPED_TRACE(c.family);
    const std::string file = (dir.path() / (c.family == "panel" ? "MAIN.pan" : "object")).string();
    WriteBytes(file, c.stored);
    // The program itself for the first family, its function for the others.
    const std::vector<std::string> args = {c.family, file, "--out", (dir.path() / "back").string()};
    // Only the panel goes through the real process, so main() itself is covered once while the
    // other families stay in process.
    const ProgramRun run = c.family == "panel" ? Spawn(dir, args) : InProcess(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(dir.path() / "back"), c.stored);
  }
}

TEST(MhwObj, BmpOptionWritesWhatTheEditorShows) {
  TestDir dir("mhwobj");
  for (const FamilyCase& c : FamilyCases()) {
    if (c.bmpWidth == 0) continue;
    SCOPED_TRACE(c.family);
    WriteBytes(dir.path() / "object", c.stored);
    std::filesystem::remove(dir.path() / "shown.bmp");
    const ProgramRun r =
        InProcess({c.family, (dir.path() / "object").string(), "--bmp", (dir.path() / "shown.bmp").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const Bytes bmp = ReadBytes(dir.path() / "shown.bmp");
    // 54 bytes is the BMP file header (14) plus its info header (40); anything shorter cannot hold
    // a header to check.
    ASSERT_GE(bmp.size(), 54u);
    Bmp4Picture header;
    ASSERT_TRUE(ReadBmpBytes(bmp, header, nullptr));
    EXPECT_EQ(header.BitsPerPixel, 24);
    EXPECT_EQ(header.Width, c.bmpWidth);
    EXPECT_EQ(header.Height, c.bmpHeight);
  }
  // The image's first two pixels, indexes 0 and 1 of the grey ramp, in the bottom-up 24-bit rows.
  for (const FamilyCase& c : FamilyCases())
    if (c.family == "image") WriteBytes(dir.path() / "object", c.stored);
  InProcess({"image", (dir.path() / "object").string(), "--bmp", (dir.path() / "shown.bmp").string()});
  const Bytes bmp = ReadBytes(dir.path() / "shown.bmp");
  const std::size_t topRow = 54 + 12;  // rows of 4 × 3 bytes, the top row last
  ASSERT_GE(bmp.size(), topRow + 6);
  // Index 0 maps to grey 17 × 0 = 0 and index 1 to 17 × 1 = 17, each written as three equal bytes.
  EXPECT_EQ(Bytes(bmp.begin() + topRow, bmp.begin() + topRow + 6), (Bytes{0, 0, 0, 17, 17, 17}));

  // The panel's Panbox filled with entry 3 of the grey ramp, at (60, 40) of 576 × 486.
  WriteBytes(dir.path() / "MAIN.pan", Packed(PanelFile()));
  InProcess({"panel", (dir.path() / "MAIN.pan").string(), "--bmp", (dir.path() / "panel.bmp").string()});
  const Bytes panel = ReadBytes(dir.path() / "panel.bmp");
  // Rows of 576 × 3 = 1728 bytes need no padding and are stored bottom-up, so y = 40 is row 486 −
  // 1 − 40 = 445: 54 + 445 × 1728 + 60 × 3 = 769194. Grey entry 3 is 17 × 3 = 51.
  const std::size_t at = 54 + (486 - 1 - 40) * 576 * 3 + 60 * 3;
  ASSERT_GE(panel.size(), at + 3);
  EXPECT_EQ(Bytes(panel.begin() + static_cast<std::ptrdiff_t>(at), panel.begin() + static_cast<std::ptrdiff_t>(at) + 3),
            (Bytes{51, 51, 51}));
}

TEST(MhwObj, RefusedObjectsPrintTheMessageAndExitWithOne) {
  TestDir dir("mhwobj");
  const Bytes oddIcons = IconLibraryBytes({{"A", 4, 2, {1, 2, 3, 4}}, {"B", 3, 2, {5, 6}}});
  // Each family's refusal; the still runs as a real process, so its decoding failure is seen
  // through the program's own streams.
  const struct {
    std::string family;
    Bytes stored;
    std::string err;
  } cases[] = {
      {"palette", Packed(Bytes(63, 1)), "The color palette length is incorrect!\n"},
      {"image", Packed({0, 1}), "The image is shorter than its width and height.\n"},
      {"strings", Packed({0, 4, 0, 9}), "String 0 of the text strings table starts past its end.\n"},
      {"icons", Packed({0, 0, 0, 9}), "The icon library's table of 9 icons runs past its end.\n"},
      {"still", Bytes(100, 7), "Error decoding video\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    WriteBytes(dir.path() / "object", c.stored);
    const ProgramRun r = c.family == "still" ? Spawn(dir, {c.family, (dir.path() / "object").string()})
                                             : InProcess({c.family, (dir.path() / "object").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // A library that reads as empty is listed with a warning and never written back.
  WriteBytes(dir.path() / "object", Packed(oddIcons));
  // oddIcons pairs a good icon with a 3 × 2 icon holding only 2 pixel bytes; that library is
  // listed as "icons 0" with status 0 and a warning.
  const ProgramRun listed = InProcess({"icons", (dir.path() / "object").string()});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "icons 0\n");
  EXPECT_NE(listed.err.find("reads as empty"), std::string::npos);
  // A library refused when it is written back: neither the object nor its picture is written.
  const Bytes tall = PatternRows(126, 254);  // 252 x 254: three of them pass the 16-bit length field
  // Both outputs are requested together: a refusal at write-back must leave neither the --out file
  // nor the --bmp file behind.
  const struct {
    const char* what;
    Bytes stored;
    std::string err;
  } refusedLibraries[] = {
      {"reads as empty", Packed(oddIcons), "it is not written back"},
      {"too long", Packed(IconLibraryBytes({{"A", 252, 254, tall}, {"B", 252, 254, tall}, {"C", 252, 254, tall}})),
       "its length field holds at most 65539"},
  };
  for (const auto& c : refusedLibraries) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.path() / "object", c.stored);
    const ProgramRun written =
        InProcess({"icons", (dir.path() / "object").string(), "--out", (dir.path() / "back").string(), "--bmp",
                   (dir.path() / "shown.bmp").string()});
    EXPECT_EQ(written.status, 1);
    EXPECT_NE(written.err.find(c.err), std::string::npos) << written.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "back"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "shown.bmp"));
  }
  WriteBytes(dir.path() / "BROKEN.pan", Packed({0xFF, 0xFF, 0}));
  const ProgramRun panel = InProcess({"panel", (dir.path() / "BROKEN.pan").string()});
  EXPECT_EQ(panel.status, 1);
  EXPECT_EQ(panel.out, "");
  EXPECT_FALSE(panel.err.empty());
  const ProgramRun missing = InProcess({"image", (dir.path() / "missing").string()});
  EXPECT_EQ(missing.status, 1);
  // A missing file gives the program's message, then the path with the system's error text.
  EXPECT_EQ(missing.err,
            "The file can not be opened!\n" + (dir.path() / "missing").string() + ": No such file or directory\n");
}

TEST(MhwObj, UsageErrorsExitWithTwo) {
  TestDir dir("mhwobj");
  WriteBytes(dir.path() / "object", Packed(PaletteBytes()));
  const std::string file = (dir.path() / "object").string();
  // No arguments, no file, an unknown family, --out without its value, an unknown option, and
  // --bmp for strings, which have no picture.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"palette"},
      {"font", file},
      {"palette", file, "--out"},
      {"palette", file, "--pdf", "x"},
      {"strings", file, "--bmp", (dir.path() / "x.bmp").string()},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "" : args[0]);
    // The empty argument list runs the real program, so the usage path of main() is checked too.
    const ProgramRun r = args.empty() ? Spawn(dir, args) : InProcess(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.err.empty());
  }
  // The program hands the class, application and script families to their
  // own side: a usage error there, a file that cannot be read here.
  const ProgramRun wrongOption = Spawn(dir, {"class", file, "--bmp", "x"});
  // The class family is forwarded with an option it does not accept; its own usage text names
  // --from-source.
  EXPECT_EQ(wrongOption.status, 2);
  EXPECT_NE(wrongOption.err.find("--from-source"), std::string::npos);
  const ProgramRun missing = Spawn(dir, {"script", (dir.path() / "missing.cpz").string()});
  EXPECT_EQ(missing.status, 1);
  // An unreadable script file exits with 1 and no usage text, so the error came from reading
  // rather than from the arguments.
  EXPECT_EQ(missing.err.find("usage"), std::string::npos);
}

TEST(MhwObj, EscapeBytesKeepsPrintableBytesAndHexesTheRest) {
  // The explicit length 7 keeps every byte; 0x01, 0x7F and 0xFF fall outside 0x20..0x7E and become
  // hex escapes, and the backslash doubles.
  EXPECT_EQ(EscapeBytes(std::string("a b\\\x01\x7F\xFF", 7)), "a b\\\\\\x01\\x7F\\xFF");
}

}  // namespace
}  // namespace vespera::testobjects
