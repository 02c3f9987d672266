/*
 * Builds application objects byte for byte, lists them with family letter `a`, and checks both the
 * listing text and the way back to bytes. `AppFile` writes four 16-bit-length strings, a 16-bit
 * class count with each class name, and then exactly 25 comment lists, each a 16-bit count
 * followed by its strings. The tests write these objects into the volume with `WriteVolume` and
 * then either compare the listing, edit it and recompile into "Nuevo", or hand them to
 * `ExpectExactRoundTrip`.
 */
#include <gtest/gtest.h>

#include "zetra/codecs/tests/CodecFixture.h"

namespace zetra_test {
namespace {

// An application file; `lists` holds the comment lists by index.
std::vector<std::uint8_t> AppFile(const std::string& panInit, const std::string& cpiInit, const std::string& cpiEnd,
                                  const std::string& lut, const std::vector<std::string>& classes,
                                  const std::map<int, std::vector<std::string>>& lists) {
  Bytes out;
  out.Str16(panInit).Str16(cpiInit).Str16(cpiEnd).Str16(lut).U16(static_cast<unsigned>(classes.size()));
  for (const std::string& name : classes) out.Str16(name);
  // Indexes 0 to 24 are always written in order, and a list missing from `lists` gets count 0, so
  // keys outside that range are never written.
  for (int list = 0; list < 25; ++list) {
    const auto found = lists.find(list);
    if (found == lists.end()) {
      out.U16(0);
      continue;
    }
    out.U16(static_cast<unsigned>(found->second.size()));
    for (const std::string& text : found->second) out.Str16(text);
  }
  return out.Data;
}

using AppCodecTest = CodecTest;

TEST_F(AppCodecTest, TheIdesExampleListsAndComesBack) {
  const std::vector<std::uint8_t> app = AppFile("", "START", "END", "PAL", {"CL1"}, {{5, {}}});
  // The size 76 is made up of the four strings (2+7+5+5 = 19 bytes), the class count (2), "CL1"
  // (5) and 25 list counts of 2 bytes each (50); the empty list 5 adds only its count.
  ASSERT_EQ(app.size(), 76u);
  WriteVolume({{"main/main.app", app}});
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "a"});
  EXPECT_NE(ReadText("vol.aps").find("App     main {\n#Volume vol\n#Module main\n#File   main.app\n#CRC32  "),
            std::string::npos);
  EXPECT_NE(ReadText("vol.aps").find("\n\nCpiInit  START\nCpiEnd   END\nLutFile  PAL\nClass    CL1\n}\n\n"),
            std::string::npos)
      << ReadText("vol.aps");
  // The listing from the first run is removed, so the round trip lists the volume again from
  // scratch.
  std::filesystem::remove("vol.aps");
  ExpectExactRoundTrip('a', {{"main/main.app", app}});
}

TEST_F(AppCodecTest, CommentsNamesAndCountsComeBackWhole) {
  std::vector<std::string> many;
  for (int k = 0; k < 300; ++k) many.push_back("line " + std::to_string(k));
  // 260 class names and 300 comments need counts above 255, which checks that both counts keep
  // their full 16 bits.
  std::vector<std::string> classes(260, "C");
  classes[3] = "";  // an empty class name
  ExpectExactRoundTrip('a', {
      {"m/a.app", AppFile("PAN A", "in it", " lead", "t\tab", classes,
                          {{0, {"a > b", "two\nlines", "cr\r\n", std::string(300, 'x'), "<>", ""}},
                           {5, many},
                           {0x18, {"last"}}})},
      {"m/b.apz", AppFile("", "", "", "", {}, {})},
  });
}

TEST_F(AppCodecTest, AnEditedCommentRewritesTheApplication) {
  WriteVolume({{"m/a.app", AppFile("", "S", "E", "P", {}, {{5, {"old"}}})}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "a"});
  std::string listing = ReadText("vol.aps");
  // The five characters "<old>" become a quoted text; because it is quoted, the ">" inside it
  // stays part of the text.
  listing.replace(listing.find("<old>"), 5, "\"new > text\"");
  WriteText("vol.aps", listing);
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "asu"});
  EXPECT_EQ(ReadFile("Nuevo/m/a.app"), AppFile("", "S", "E", "P", {}, {{5, {"new > text"}}}));
}

}  // namespace
}  // namespace zetra_test
