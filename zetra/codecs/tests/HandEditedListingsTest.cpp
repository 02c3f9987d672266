// Listings edited by hand as modders edit them, over a volume of every family: the listings are
// decompiled, one is edited (in an editor that saves its own line ends or byte-order mark, or by
// hand), and the family is compiled in place (option `x`). Each edit is refused, with an error
// naming the listing, the line and what is wrong, and leaves every object of the volume as it was;
// or it is read exactly: the objects it changes, and only those, are rewritten, and listed again
// they show the edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zetra/codecs/tests/EveryFamily.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/ZetraRun.h"

namespace zetra_test {
namespace {

namespace fs = std::filesystem;

using Edit = std::function<std::string(const std::string&)>;

// `text` with `from`, which stands in it once, replaced by `to`.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "not in the listing: " << from;
  if (at == std::string::npos) return text;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "more than once in the listing: " << from;
  return text.replace(at, from.size(), to);
}

Edit Replace(std::string from, std::string to) {
  return [from, to](const std::string& text) { return ReplaceOnce(text, from, to); };
}

// Both edits, one after the other.
Edit Then(Edit first, Edit second) {
  return [first, second](const std::string& text) { return second(first(text)); };
}

Edit WithMark() {
  return [](const std::string& text) { return "\xEF\xBB\xBF" + text; };
}

// Every line end as `end` (CR LF, or a CR alone).
Edit LineEnds(std::string end) {
  return [end](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? end : std::string(1, c);
    return out;
  };
}

// The listing saved as UTF-16 (little-endian), with or without its byte-order mark.
Edit Utf16(bool mark) {
  return [mark](const std::string& text) {
    std::string out = mark ? "\xFF\xFE" : "";
    for (char c : text) out += std::string(1, c) + '\0';
    return out;
  };
}

// The lines from the one beginning with `first` to the next one beginning with `last` (both
// included) copied after that last line, with the first `from` replaced by `to` in the copy.
Edit CopyBlock(std::string first, std::string last, std::string from, std::string to) {
  return [=](const std::string& text) {
    const std::size_t start = text.find(first);
    const std::size_t end = text.find('\n', text.find(last, start)) + 1;
    EXPECT_NE(start, std::string::npos) << first;
    std::string copy = text.substr(start, end - start);
    if (!from.empty()) {
      const std::size_t at = copy.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) copy.replace(at, from.size(), to);
    }
    return text.substr(0, end) + copy + text.substr(end);
  };
}

// The CRC-32 of the first "#CRC32" line after `after` made 0: the script of that block is
// rewritten, which shows that the block was read.
Edit ZeroCrc(std::string after) {
  return [after](const std::string& text) {
    const std::size_t at = text.find("#CRC32  ", text.find(after));
    EXPECT_NE(text.find(after), std::string::npos) << after;
    std::string out = text;
    if (at != std::string::npos) out.replace(at + 8, 8, "00000000");
    return out;
  };
}

struct Case {
  const char* What;     // what the user did
  const char* Listing;  // "vol.pas"
  Edit Change;
  const char* Runs;    // option words, run one after the other
  int Code;            // the error that refuses it; 0 when the edit is read
  const char* Detail;  // what the error line says (refused), or what the listing says again (read)
  const char* At;      // refused: a text on the line the error names, its last one (null: not checked)
  std::vector<std::string> Written = {};  // read: the objects rewritten
  const char* Against = nullptr;          // refused: the listing the error names, when another
  const char* Says = nullptr;             // read: a line the runs print (a script rewritten)
  int ErrorLines = 0;                     // refused: the error lines the runs print, when counted
};

class HandEditedListings : public ListedVolumeTest {
 protected:
  void Check(const Case& c) {
    SCOPED_TRACE(std::string(c.Listing) + ": " + c.What);
    const std::string edited = c.Change(listings_.at(c.Listing));
    WriteText(c.Listing, edited);
    std::string output;
    std::istringstream runs(c.Runs);
    for (std::string word; runs >> word;) output += Ide(word);
    if (c.Code == 0) {
      EXPECT_NE(output.find("  0 Errors"), std::string::npos) << output;
      EXPECT_FALSE(ReportsAnError(output)) << output;
      EXPECT_EQ(ChangedObjects(), c.Written) << output;
      if (c.Says) {
        EXPECT_NE(output.find(c.Says), std::string::npos) << output;
      }
      if (c.Detail) {
        // Listed again, the rewritten object shows the edit.
        Ide("-sqOTW0012Q");
        EXPECT_NE(ReadText(c.Listing).find(c.Detail), std::string::npos) << ReadText(c.Listing);
      }
    } else {
      const std::string head = zetra::Format("Error    E%04d %-13s", c.Code, c.Against ? c.Against : c.Listing);
      std::size_t message = output.find(head);
      while (message != std::string::npos && output.find(c.Detail, message) > output.find('\n', message))
        message = output.find(head, message + 1);
      EXPECT_NE(message, std::string::npos) << head << " ... " << c.Detail << "\n" << output;
      if (message != std::string::npos && c.At) {
        // The line the message names holds the text it is about.
        const int line = std::atoi(output.c_str() + message + head.size());
        const std::size_t at = edited.rfind(c.At);
        ASSERT_NE(at, std::string::npos) << c.At;
        int expected = 1;
        for (std::size_t k = 0; k < at; ++k) expected += edited[k] == '\n';
        EXPECT_EQ(line, expected) << output;
      }
      EXPECT_EQ(ChangedObjects(), std::vector<std::string>{}) << output;
      if (c.ErrorLines > 0) {
        int lines = 0;
        for (std::size_t at = output.find("Error    E"); at != std::string::npos; at = output.find("Error    E", at + 1))
          ++lines;
        EXPECT_EQ(lines, c.ErrorLines) << output;
      }
    }
    EXPECT_FALSE(Exists("Nuevo")) << output;
    Restore();
  }

};

const char* const kMenuText = "Text 0     <Main menu>";
const char* const kMenuEdited = "Text 0     <Main menu, edited>";

TEST_F(HandEditedListings, ListingsSavedByOtherEditorsAreReadAsWritten) {
  const Edit menu = Replace(kMenuText, kMenuEdited);
  const std::vector<std::string> panel = {"main/main.pan"};
  // clang-format off
  const Case cases[] = {
      {"a byte-order mark, the first block edited", "vol.pas", Then(menu, WithMark()), "psx", 0, kMenuEdited, nullptr, panel},
      {"a byte-order mark, the first class edited", "vol.var",
       Then(Replace("INTEGER               x ", "INTEGER_04            x "), WithMark()), "vsx", 0, "INTEGER_04", nullptr,
       {"main/basic.cla"}},
      {"a byte-order mark, the first application edited", "vol.aps",
       Then(Replace("<a comment>", "<a comment, edited>"), WithMark()), "asx", 0, "<a comment, edited>", nullptr,
       {"main/main.app"}},
      {"a byte-order mark, the first data block edited", "vol.dat",
       Then(Replace("HEX  00 00 01 B3", "HEX  00 00 01 B4"), WithMark()), "dsx", 0, "HEX  00 00 01 B4", nullptr,
       {"main/back.fnu"}},
      {"a byte-order mark on the assembly listing", "vol.cod", Then(ZeroCrc("#Script s1.cpi"), WithMark()), "csqx", 0,
       nullptr, nullptr, {}, nullptr, "s1.cpi modificado"},
      {"a byte-order mark on the source listing", "vol.ccc", Then(ZeroCrc("#Script s1.cpi"), WithMark()), "-BOqT cbqx",
       0, nullptr, nullptr, {}, nullptr, "s1.cpi modificado"},
      {"CR LF line ends, a text edited", "vol.pas", Then(menu, LineEnds("\r\n")), "psx", 0, kMenuEdited, nullptr, panel},
      {"bare CR line ends, a text edited", "vol.pas", Then(menu, LineEnds("\r")), "psx", 0, kMenuEdited, nullptr, panel},
      {"bare CR line ends, a string edited", "vol.dat",
       Then(Replace("<World>", "<Mundo>"), LineEnds("\r")), "dsx", 0, "<Mundo>", nullptr, {"main/text.str"}},
      {"bare CR line ends", "vol.var", LineEnds("\r"), "vsx", 0, nullptr, nullptr},
      {"bare CR line ends on the assembly listing", "vol.cod", Then(ZeroCrc("#Script s1.cpi"), LineEnds("\r")), "csqx",
       0, nullptr, nullptr, {}, nullptr, "s1.cpi modificado"},
      {"bare CR line ends on the source listing", "vol.ccc", Then(ZeroCrc("#Script s1.cpi"), LineEnds("\r")),
       "-BOqT cbqx", 0, nullptr, nullptr, {}, nullptr, "s1.cpi modificado"},
      {"saved as UTF-16 with its mark", "vol.var", Utf16(true), "vsx", 19, "UTF-16", nullptr},
      {"saved as UTF-16 without a mark", "vol.pas", Then(menu, Utf16(false)), "psx", 19, "UTF-16", nullptr},
      {"an assembly listing saved as UTF-16", "vol.cod", Utf16(true), "csqx", 19, "UTF-16", nullptr},
      {"a source listing saved as UTF-16", "vol.ccc", Utf16(true), "-BOqT cbqx", 19, "UTF-16", nullptr},
      {"a 0 byte inside a text", "vol.pas", Replace(kMenuText, std::string("Text 0     <Main\0menu>", 22)), "psx", 19,
       "0 byte", "<Main"},
      {"a 0 byte inside a comment", "vol.aps", Replace("<a comment>", std::string("<a \0comment>", 12)), "asx", 19,
       "0 byte", "<a "},
      {"a listing of no block", "vol.dat",
       [](const std::string& text) {
         std::string out = text;
         for (std::size_t at; (at = out.find("File    ")) != std::string::npos;) out.replace(at, 4, "Fiel");
         return out;
       },
       "dsx", 19, "no block", "Fiel    back"},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

TEST_F(HandEditedListings, TextsLeftOpenAreRefused) {
  // clang-format off
  const Case cases[] = {
      {"an application comment left open", "vol.aps", Replace("<a comment>", "<a comment"), "asx", 19, "closing >", "<a comment"},
      {"a panel text left open", "vol.pas", Replace(kMenuText, "Text 0     <Main menu"), "psx", 19, "closing >", "<Main menu"},
      {"a quoted panel name left open", "vol.pas", Replace("Name       title", "Name       \"title"), "psx", 19,
       "closing", "\"title"},
      {"a string left open", "vol.dat", Replace("<Hello>", "<Hello"), "dsx", 19, "closing >", "<Hello"},
      {"an icon's name left open", "vol.dat", Replace("<arrow>", "<arrow"), "dsx", 19, "closing >", "<arrow"},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

TEST_F(HandEditedListings, EachBlockNamesOneObjectOfItsFamilyOnce) {
  // clang-format off
  const Case cases[] = {
      {"a panel block named as an application", "vol.pas", Replace("#File   main.pan", "#File   main.app"), "psx", 19,
       "is an application", "PanF"},
      {"a palette block named as an application", "vol.dat", Replace("#File   pal.lut", "#File   main.app"), "dsx", 19,
       "is an application", "File    pal"},
      {"a second #File line", "vol.dat", Replace("#File   pal.lut", "#File   pal.lut\n#File   back.fnu"), "dsx", 19,
       "#File given twice", "#File   back.fnu"},
      {"a #Script line in a class block", "vol.var", Replace("#File   menu.cla", "#Script menu.cla"), "vsx", 19,
       "#Script", "#Script menu.cla"},
      {"a palette block given twice", "vol.dat",
       CopyBlock("File    pal {", "}", "HEX  03 03 03 03 ;", "HEX  04 03 03 03 ;"), "dsx", 27, "neither is written",
       nullptr},
      {"a panel block given twice", "vol.pas", CopyBlock("PanF    main", "}", "<Main menu>", "<Other menu>"), "psx", 27,
       "neither is written", nullptr},
      {"a class block given twice", "vol.var", CopyBlock("Class   menu {", "}", "", ""), "vsx", 27, "neither is written",
       nullptr},
      {"an application given twice under another extension", "vol.aps",
       CopyBlock("App     main {", "}", "#File   main.app", "#File   main.apz"), "asx", 27, "main", nullptr},
      {"a script block named as a class", "vol.cod", Replace("#Script s1.cpi", "#Script basic.cla"), "csqx", 19,
       "is a class", nullptr},
      {"a script block given twice", "vol.cod", CopyBlock("#Volume vol\n#Module menu\n#Script s2.cpi", "ENDS", "", ""), "csqx", 27,
       "neither is written", nullptr},
      // The source compiles as written; the assembly listing it gives names the class.
      {"a source block named as a class", "vol.ccc", Replace("#Script s1.cpi()", "#Script basic.cla()"), "-BOqT cbqx",
       19, "is a class", nullptr, {}, "vol.cod"},
      {"a source block given twice", "vol.ccc", CopyBlock("#Script s1.cpi()", "} // End     vol/main/s1.cpi", "", ""),
       "-BOqT cbqx", 27, "neither is written", nullptr, {}, "vol.cod"},
      // Without its #CRC32 line no CRC-32 tells the block untouched: an emptied palette is written
      // empty (an empty object's CRC-32 is the 0 a missing line read as).
      {"a palette emptied with its #CRC32 line", "vol.dat",
       [](const std::string& text) {
         const std::size_t from = text.find("#CRC32  F74D799D");
         return text.substr(0, from) + text.substr(text.find("}", from));
       },
       "dsx", 0, nullptr, nullptr, {"main/pal.lut"}},
      {"a block copied under a new name, its #CRC32 kept", "vol.dat",
       CopyBlock("File    pal {", "}", "File    pal {\n#Volume vol\n#Module main\n#File   pal.lut",
                 "File    new {\n#Volume vol\n#Module main\n#File   new.lut"),
       "dsx", 0, "#File   new.lut", nullptr, {"main/new.lut"}},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

TEST_F(HandEditedListings, PanelKeysAreTakenWholeAndOnce) {
  // clang-format off
  const Case cases[] = {
      {"Width above Origen", "vol.pas",
       Replace("Origen     00A,00A\nWidth      082\n", "Width      08D\nOrigen     00A,00A\n"), "psx", 0, "Width      08D",
       nullptr, {"main/main.pan"}},
      {"Width deleted", "vol.pas", Replace("Width      082\n", ""), "psx", 19, "without its Width", "Widget 02"},
      {"Origen deleted", "vol.pas", Replace("Origen     00A,00A\nWidth      082", "Width      082"), "psx", 19,
       "without its Origen", "Widget 02"},
      {"Width given twice", "vol.pas", Replace("Width      082\n", "Width      082\nWidth      090\n"), "psx", 19,
       "Width is given twice", "Width      090"},
      {"a key misspelt", "vol.pas", Replace("Width      082", "Widthx     082"), "psx", 19, "no key of a panel", "Widthx"},
      {"a text key of another type", "vol.pas", Replace(kMenuText, "IcoN 0     <Main menu>"), "psx", 19, "Text lines",
       "IcoN"},
      {"an application's CpiInit given twice", "vol.aps", Replace("CpiInit  s1\n", "CpiInit  s1\nCpiInit  s2\n"), "asx",
       19, "CpiInit is given twice", "CpiInit  s2"},
      {"a word after an application's brace", "vol.aps", Replace("App     main {", "App     main { 1,2"), "asx", 19,
       "(App takes one name and {)", "App     main"},
      {"a word after a panel's name", "vol.pas", Replace("PanF    main", "PanF    main 1,2"), "psx", 19,
       "(PanF takes one name and {)", "PanF    main"},
      {"a word after a data block's brace", "vol.dat", Replace("File    pal {", "File    pal { 1,2"), "dsx", 19,
       "(File takes one name and {)", "File    pal"},
      {"a declaration without its variable", "vol.var", Replace("INTEGER               item ", "INTEGER "), "vsx",
       19, "no variable after the type word", nullptr},
      {"two declarations on one line", "vol.var", Replace("INTEGER               x ", "INTEGER x ; INTEGER extra ; "),
       "vsx", 19, "second declaration", "INTEGER x ;"},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// The object a block builds, listed again, is the block: an edit the object cannot show as written
// is refused naming its line; a block written in another form of the same object is read.
TEST_F(HandEditedListings, AnObjectIsWrittenOnlyWhenItReadsBackAsItsBlock) {
  const std::string menu = kMenuText;
  // clang-format off
  const Case cases[] = {
      {"a text of language 1 without MultiLang", "vol.pas", Replace(menu, menu + "\nText 1     <Menu principal>"), "psx",
       40, "<Text 1 <Menu principal>>: its object reads back without it", "Text 1"},
      {"a text on an input box, which holds none", "vol.pas", Replace("Widget 02  $TEXTBOX", "Widget 02  $INPUTBOX"),
       "psx", 40, "<Text 0 <Main menu>>: its object reads back without it", menu.c_str()},
      {"the third style alone", "vol.pas",
       Replace("ColorSt 0  1 2 3 $BORDER_RECT      1 1\nText 0", "ColorSt 2  1 2 3 $BORDER_RECT      1 1\nText 0"),
       "psx", 40, "ColorSt: the block gives 2 1 2 3 $BORDER_RECT 1 1, its object reads back 0 0 0 0 $BORDER_RECT 0 0",
       "ColorSt 2"},
      {"an image row shorter than the first", "vol.dat", Replace("HEX  03 04 ;", "HEX  03 ;"), "dsx", 40,
       "<HEX 3>: its object reads back without it", "HEX  03 ;"},
      {"a text of language 1 with MultiLang", "vol.pas",
       Replace(menu, menu + "\nMultiLang  01\nText 1     <Menu principal>"), "psx", 0, "Text 1     <Menu principal>",
       nullptr, {"main/main.pan"}},
      {"keys in another order, defaults given, numbers and names written otherwise", "vol.pas",
       Replace("Name       title\nOrigen     00A,00A\nWidth      082\nHigth      028\nState      01\n",
               "Higth      28\nState 1\nPriority   01\nWidth      82\nName       \"title\"\nGroup      00\nOrigen     A,a\n"),
       "psx", 0, nullptr, nullptr},
      {"a type word with its default suffix, a name quoted", "vol.var",
       Then(Replace("INTEGER               x ", "INTEGER_10 x "), Replace("name[10]", "\"name\"[010]")), "vsx", 0,
       nullptr, nullptr},
      {"an application's names in another order", "vol.aps",
       Replace("CpiInit  s1\nCpiEnd   s1\nLutFile  pal\n", "LutFile  pal\nCpiEnd   s1\nCpiInit  s1\n"), "asx", 0,
       nullptr, nullptr},
      {"a string without its offset label", "vol.dat", Replace("L1_STR_0006 <World>", "L1_STR <World>"), "dsx", 0,
       nullptr, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

const char* const kHotbird =
    "SATNAME <HOTBIRD 13E >                 ;\n\tHEX        00                  ; reserved\n"
    "\tACTIVA     00                  ; EN USO\n\tSWNUM      01                  ;\n";

// `text` with the lines from the one beginning with `first` to the next one beginning with `last`
// (both included) deleted.
Edit DeleteLines(std::string first, std::string last) {
  return [=](const std::string& text) {
    const std::size_t start = text.find(first);
    EXPECT_NE(start, std::string::npos) << first;
    const std::size_t end = text.find('\n', text.find(last, start)) + 1;
    return text.substr(0, start) + text.substr(end);
  };
}

// A block is whole and names its object: its "#Module" line, a file name of its family's as the
// listings show them, an opening line that names that object; and nothing stands outside the
// blocks but blanks and comments. Each edit is refused at its line and changes nothing.
TEST_F(HandEditedListings, BlocksAreWholeAndNamedAndNothingStandsOutsideThem) {
  const Edit text = Replace(kMenuText, kMenuEdited);
  // clang-format off
  const Case cases[] = {
      {"a panel block without its #Module line, a text edited", "vol.pas",
       Then(Replace("#Module main\n#File   main.pan", "#File   main.pan"), text), "psx", 19, "has no #Module line",
       "PanF    main"},
      {"a class block without its #Module line", "vol.var",
       Then(Replace("#Module main\n#File   basic.cla", "#File   basic.cla"), Replace("total ", "totals")), "vsx", 19,
       "has no #Module line", "Class   Basic"},
      {"an application block without its #Module line", "vol.aps",
       Then(Replace("#Module main\n#File   main.app", "#File   main.app"), Replace("<a comment>", "<edited>")), "asx",
       19, "has no #Module line", "App     main"},
      {"a palette block without its #Module line", "vol.dat",
       Then(Replace("#Module main\n#File   pal.lut", "#File   pal.lut"), Replace("#CRC32  F74D799D\nHEX  03",
                                                                                     "#CRC32  F74D799D\nHEX  04")),
       "dsx", 19, "has no #Module line", "File    pal"},
      {"a block without its #Volume line, written into the volume", "vol.aps", Replace("#Volume vol\n#Module main\n#File   main.app",
                                                                                       "#Module main\n#File   main.app"),
       "asx", 19, "has no #Volume line: with option x its object is written into that volume", "App     main"},
      {"a module whose name begins with a dot", "vol.aps", Replace("#Module main\n#File   main.app",
                                                                  "#Module .main\n#File   main.app"),
       "asx", 19, "a module whose name begins with a dot is never listed", "App     main"},
      {"a panel's name with a longer extension", "vol.pas", Replace("#File   main.pan", "#File   main.panz"), "psx", 19,
       "<main.panz> is no name of a panel (.pa?): a panel's name ends in .pa and one letter at most", "PanF    main"},
      {"a class's name with a longer extension", "vol.var", Replace("#File   basic.cla", "#File   basic.clazz"), "vsx",
       19, "is no name of a class", "Class   Basic"},
      {"an application's name with a longer extension", "vol.aps", Replace("#File   main.app", "#File   main.appX"),
       "asx", 19, "is no name of an application", "App     main"},
      {"a data block named with a class's extension made longer", "vol.dat",
       Replace("#File   pal.lut", "#File   pal.clzz"), "dsx", 19,
       "<pal.clzz> is no name of a data object", "File    pal"},
      {"a panel's opening line renamed, a text edited", "vol.pas", Then(Replace("PanF    main", "PanF    menu1"), text),
       "psx", 19, "<PanF    menu1> names menu1, but its #File line names main.pan", "PanF    menu1"},
      {"a palette's opening line renamed, a byte edited", "vol.dat",
       Then(Replace("File    pal {", "File    logo {"), Replace("#CRC32  F74D799D\nHEX  03", "#CRC32  F74D799D\nHEX  04")),
       "dsx", 19, "names logo, but its #File line names pal.lut", "File    logo"},
      {"an application's opening line renamed", "vol.aps", Replace("App     main {", "App     other {"), "asx", 19,
       "names other, but its #File line names main.app", "App     other"},
      {"an opening line without its object's name", "vol.aps", Replace("App     main {", "App     {"), "asx", 19,
       "names no object: write App main for the #File main.app", "App     {"},
      {"a panel's element pasted one line below the panel", "vol.pas",
       Replace("FONTS 0    Arial\n}\n", "FONTS 0    Arial\n}\nText 0     <Pasted>\n"), "psx", 19,
       "<Text 0     <Pasted>> stands outside every block", "Text 0     <Pasted>"},
      {"a panel's } moved above its last line", "vol.pas", Replace("FONTS 0    Arial\n}\n", "}\nFONTS 0    Arial\n"),
       "psx", 19, "the block of <main.pan> is not written: line 28 below it stands outside every block", "}"},
      {"a class's line below its }", "vol.var", Replace("total                       ;\n}\n",
                                                         "total                       ;\n}\nINTEGER extra ;\n"),
       "vsx", 19, "<INTEGER extra ;> stands outside every block", "INTEGER extra"},
      {"a word before the first application", "vol.aps", [](const std::string& listing) { return "apps\n" + listing; },
       "asx", 19, "<apps> stands outside every block", "apps"},
      {"a data line after the last block", "vol.dat",
       [](const std::string& listing) { return listing + "HEX  01 ;\n"; }, "dsx", 19,
       "<HEX  01 ;> stands outside every block", "HEX  01 ;"},
      {"a file name beginning with a dot", "vol.pas", Replace("#File   main.pan", "#File   .main.pan"), "psx", 19,
       "<.main.pan> begins with a dot: no listing shows such a file", "PanF    main"},
      // Seeds 369 and 319 of the property test at ten times its count: a 0 byte in an opening
      // keyword, the only block's opening line deleted.
      {"a 0 byte in a block's keyword", "vol.var", Replace("Class   Basic {", std::string("Class\0   Basic {", 16)), "vsx",
       19, "holds a 0 byte", "Basic {"},
      {"the opening line of the only application deleted", "vol.aps", Replace("App     main {\n", ""), "asx", 19,
       "no block can be read from the listing: <#Volume vol>", "#Volume vol"},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// The script listings as modders edit them: a block is whole (its own header, its closing line)
// and its lines are read as they stand. A statement moved between an if's "}" and its "else", a
// value deleted with or without its ";", a line between two blocks, a lost ENDS or "#Module" line:
// each is refused at its line and changes no script (before, each wrote a script other than the
// listing says). Statements written in another spelling of the same meaning are taken.
TEST_F(HandEditedListings, ScriptBlocksAreWholeAndReadAsWritten) {
  const std::string ifThen = "\t\tBasic.name *= 0x30;\n\t\t\"note 4761\";\n\t}\n";
  // clang-format off
  const Case cases[] = {
      // The source listing, built and assembled in place as the IDE does.
      {"a statement pasted between an if's } and its else", "vol.ccc",
       Replace(ifThen, "\t\tBasic.name *= 0x30;\n\t}\n\tBasic.x = 0x1;\n\telse {\n\t\t\"note 4761\";\n\t}\n"),
       "-BOqT cbqx", 19, "`else {` does not stand right after the } of its if", "\telse {"},
      {"the if's own statement moved below its }, before its else", "vol.ccc",
       Replace(ifThen, "\t}\n\tBasic.name *= 0x30;\n\telse {\n\t\t\"note 4761\";\n\t}\n"),
       "-BOqT cbqx", 19, "`else {` does not stand right after the } of its if", "\telse {"},
      {"a value deleted with its ;, before a line", "vol.ccc",
       Then(ZeroCrc("#Script s1.cpi"), Replace("\tBasic.x = 0x1178;\n", "\tBasic.x = \n")), "-BOqT cbqx", 22,
       "the statement of this line runs on into line", "\tBasic.x = \n"},
      {"a value deleted with its ;, before a }", "vol.ccc",
       Then(ZeroCrc("#Script s1.cpi"), Replace(ifThen, "\t\tBasic.name *= 0x30;\n\t\tBasic.name += \n\t}\n")),
       "-BOqT cbqx", 19, "`Basic.name +=` does not end on its line", "\t\tBasic.name += \n"},
      {"a statement run into its }", "vol.ccc",
       Then(ZeroCrc("#Script s1.cpi"), Replace(ifThen, "\t\tBasic.name *= 0x30;\n\t\tBasic.name += }\n")),
       "-BOqT cbqx", 19, "`Basic.name +=` runs into a }", "\t\tBasic.name += }"},
      {"a value deleted, its ; kept", "vol.ccc", Replace("\tBasic.x = 0x1178;\n", "\tBasic.x = ;\n"),
       "-BOqT cbqx", 22, "Basic.x = ;: no statement of the language", "\tBasic.x = ;"},
      {"a + sign on a number", "vol.ccc", Replace("\tBasic.x = 0x1178;\n", "\tBasic.x = +5;\n"),
       "-BOqT cbqx", 22, "Basic.x = +5;: no statement of the language", "\tBasic.x = +5;"},
      {"a source block without its #Module line", "vol.ccc",
       Then(ZeroCrc("#Script s1.cpi"), Replace("#Volume vol\n#Module main\n#CRC32", "#Volume vol\n#CRC32")),
       "-BOqT cbqx", 19, "the block of <s1.cpi> has no #Module line", "#Script s1.cpi()"},
      {"Start_Methode given twice", "vol.ccc",
       Replace("\tmenu.item = 63.875000;\n\treturn;\n",
               "\tStart_Methode(0x0001);\n\tmenu.item = 63.875000;\n\tStart_Methode(0x0001);\n\treturn;\n"),
       "-BOqT cbqx", 19, "Start_Methode(0x0001) is given twice in script <s1.cpi>: at line",
       "\tStart_Methode(0x0001);\n\treturn;"},
      {"a method started", "vol.ccc",
       Replace("\tmenu.item = 63.875000;\n\treturn;\n", "\tStart_Methode(0x0001);\n\tmenu.item = 63.875000;\n\treturn;\n"),
       "-BOqT cbqx", 0, nullptr, nullptr, {"main/s1.cpi"}, nullptr, "s1.cpi modificado"},
      {"a file's name line between two blocks", "vol.ccc",
       Replace("#ENDMOD\t// main\n", "#ENDMOD\t// main\n#File stray.dat\n"), "-BOqT cbqx", 19,
       "<#File stray.dat> stands outside every script, after the closing } of script <s1.cpi>, which is not built",
       "#File stray.dat"},
      {"a CRC-32 line between two blocks", "vol.ccc", Replace("#ENDMOD\t// main\n", "#ENDMOD\t// main\n#CRC32 1234\n"),
       "-BOqT cbqx", 19, "script <s2.cpi> is not built: line 57 above it stands outside every script",
       "#Script s2.cpi()"},
      {"a comment between two source blocks", "vol.ccc",
       Replace("#ENDMOD\t// main\n", "#ENDMOD\t// main\n// a note\n"), "-BOqT cbqx", 0, nullptr, nullptr},
      {"statements written otherwise, of the same meaning", "vol.ccc",
       Then(ZeroCrc("#Script s1.cpi"),
            Replace("\tBasic.x = 0x1178;\n\tBasic.x *= 0x29;\n",
                    "\tBasic.x  =  ((4472)) ;   Basic.x = Basic.x * 41;\n")),
       "-BOqT cbqx", 0, nullptr, nullptr, {}, nullptr, "s1.cpi modificado"},
      // The assembly listing, assembled in place.
      {"an instruction line between two blocks", "vol.cod",
       Then(ZeroCrc("#Script s2.cpi"), Replace("ENDS     SHT 0                                    \n\n;---",
                                               "ENDS     SHT 0\n       PUINT    INT 0x7\n;---")),
       "csqx", 19, "<PUINT> stands outside the script blocks, after the ENDS of script <s1.cpi>",
       "       PUINT    INT 0x7"},
      {"a block without its ENDS", "vol.cod",
       Then(ZeroCrc("#Script s2.cpi"), Replace("ENDS     SHT 0                                    \n\n;---", ";---")),
       "csqx", 19, "script <s1.cpi> (line 2) ends without its ENDS: #Volume begins another block inside it",
       "#Volume vol\n#Module menu"},
      {"a block without its #Module line", "vol.cod",
       Then(ZeroCrc("#Script s2.cpi"), Replace("#Module menu\n#Script s2.cpi", "#Script s2.cpi")), "csqx", 19,
       "the block of <s2.cpi> has no #Module line", "#Volume vol\n#Script s2.cpi"},
      {"a comment line between two blocks", "vol.cod",
       Then(ZeroCrc("#Script s2.cpi"), Replace("\n;---", "\n// a note\n;---")), "csqx", 0, nullptr, nullptr, {},
       nullptr, "s2.cpi modificado"},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// The assembly listing as modders edit it: a text ends at its first ">", an instruction stands whole
// on its line, and the columns the decompile writes are passed over where it writes them. Each
// edit is read as written, or refused at its line whether or not the script's code would change.
TEST_F(HandEditedListings, AssemblyLinesAreReadAsWritten) {
  const std::string note = "PUSTR    STR <note 4761>";
  // clang-format off
  const Case cases[] = {
      {"a > typed inside a text", "vol.cod", Replace(note, "PUSTR    STR <note 47>61>"), "csqx", 19,
       "STR <note 47> ends at its first >, and <61>> stands after it on its line", "<note 47>61>"},
      {"a > written \\f inside a text", "vol.cod", Replace(note, "PUSTR    STR <note 47\\f61>"), "csqx", 0,
       "STR <note 47\\f61>", nullptr, {"main/s1.cpi"}, nullptr, "s1.cpi modificado"},
      {"a word after a text, the code unchanged", "vol.cod", Replace(note, note + " x"), "csqx", 19,
       "and <x> stands after it on its line", "<note 4761> x"},
      {"a comment after a text", "vol.cod", Then(ZeroCrc("#Script s1.cpi"), Replace(note, note + " ; the step's note")),
       "csqx", 0, nullptr, nullptr, {}, nullptr, "s1.cpi modificado"},
      {"an operand moved to the next line, the code unchanged", "vol.cod",
       Replace("PUINT    INT 0x1178", "PUINT    INT\n 0x1178"), "csqx", 19,
       "PUINT without its INT operand on its line", "PUINT    INT\n 0x1178"},
      {"a listing with every column the decompile writes, untouched", "vol.cod",
       [](const std::string& text) { return text; }, "cqhioO csqx", 0, nullptr, nullptr, {}},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// A statement's effect on the expression stack is part of what it says: a typo that leaves a value
// (an "=" doubled, or split by a blank, a value alone) or takes one it did not push is refused by
// name and changes no script, though its code lists back as a value statement; statements whose
// values their code takes are taken. A refused text is quoted as written, "else if" is one error,
// and a for step past a signed short is taken as written.
TEST_F(HandEditedListings, AStatementLeavesTheStackAsItFoundIt) {
  const Edit s1 = ZeroCrc("#Script s1.cpi");
  const std::string x = "\tBasic.x = 0x1178;\n";
  const std::string ifThen = "\t\tBasic.name *= 0x30;\n\t\t\"note 4761\";\n\t}\n";
  const std::vector<std::string> written = {"main/s1.cpi"};
  // clang-format off
  const Case cases[] = {
      {"an = doubled, split by a blank", "vol.ccc", Then(s1, Replace(x, "\tBasic.x = = 0x1178;\n")), "-BOqT cbqx", 22,
       "Basic.x = = 0x1178;: no statement of the language", "\tBasic.x = = 0x1178;"},
      {"an = doubled", "vol.ccc", Then(s1, Replace(x, "\tBasic.x == 0x1178;\n")), "-BOqT cbqx", 40,
       "`Basic.x == 0x1178;` leaves 1 value on the expression stack that nothing takes", "\tBasic.x == 0x1178;"},
      {"a stray value", "vol.ccc", Then(s1, Replace(x, x + "\t0x7;\n")), "-BOqT cbqx", 40,
       "`0x7;` leaves 1 value on the expression stack", "\t0x7;"},
      {"a value statement written as the decompile writes one", "vol.ccc", Then(s1, Replace(x, x + "\t(0x7);\n")),
       "-BOqT cbqx", 40, "`(0x7);` leaves 1 value on the expression stack", "\t(0x7);"},
      {"an operator statement short of a value", "vol.ccc", Then(s1, Replace(x, x + "\tEvent_UnSet(0x1);\n")),
       "-BOqT cbqx", 40, "`Event_UnSet(0x1);` takes 1 value from the expression stack that it did not push",
       "\tEvent_UnSet(0x1);"},
      {"a text before an operator without its value", "vol.ccc", Then(s1, Replace(x, "\tBasic.name = \"game\" + ;\n")),
       "-BOqT cbqx", 22, "Basic.name = \"game\" + ;: no statement of the language", "\tBasic.name = \"game\" + ;"},
      {"else if", "vol.ccc",
       Then(s1, Replace(x, "\tif(Basic.x) {\n\t}\n\telse if(Basic.total) {\n\t\tBasic.x = 0x1;\n\t}\n")), "-BOqT cbqx", 19,
       "else if: the language has no else if; write else { with the if inside it", "\telse if", {}, nullptr, nullptr, 1},
      {"a script call, which takes its arguments", "vol.ccc",
       Then(s1, Replace(x, x + "\tCall_Script(\"s2\", Basic.x, 2);\n")), "-BOqT cbqx", 0,
       "\tBasic.x = 0x1178;\n\tCall_Script(\"s2\", Basic.x, 0x2);\n", nullptr, written},
      {"an operator statement", "vol.ccc", Then(s1, Replace(x, x + "\tmread(Basic.x, 1, 2);\n")), "-BOqT cbqx", 0,
       "\tBasic.x = 0x1178;\n\tmread(Basic.x, 0x1, 0x2);\n", nullptr, written},
      {"an event set", "vol.ccc", Then(s1, Replace(x, x + "\tEvent_Set(\"s2\", 1, 2);\n")), "-BOqT cbqx", 0,
       "\tBasic.x = 0x1178;\n\tEvent_Set(\"s2\", $ev_0001, $code_0002);\n", nullptr, written},
      {"an operator's value left by a call alone", "vol.ccc", Then(s1, Replace(x, x + "\tgtrigo();\n")), "-BOqT cbqx",
       40, "`gtrigo();` leaves 1 value on the expression stack", "\tgtrigo();"},
      {"a length left alone", "vol.ccc", Then(s1, Replace(x, x + "\tlen(\"abc\");\n")), "-BOqT cbqx", 40,
       "`len(\"abc\");` leaves 1 value on the expression stack", "\tlen(\"abc\");"},
      {"a number to text left alone", "vol.ccc", Then(s1, Replace(x, x + "\titos(Basic.x);\n")), "-BOqT cbqx", 40,
       "`itos(Basic.x);` leaves 1 value on the expression stack", "\titos(Basic.x);"},
      {"a left part left alone", "vol.ccc", Then(s1, Replace(x, x + "\tleft(\"abc\", 1);\n")), "-BOqT cbqx", 40,
       "`left(\"abc\", 1);` leaves 1 value on the expression stack", "\tleft(\"abc\", 1);"},
      {"a character left alone", "vol.ccc", Then(s1, Replace(x, x + "\tchr$(65);\n")), "-BOqT cbqx", 40,
       "`chr$(65);` leaves 1 value on the expression stack", "\tchr$(65);"},
      {"a text's value left alone", "vol.ccc", Then(s1, Replace(x, x + "\tval(\"12\");\n")), "-BOqT cbqx", 40,
       "`val(\"12\");` leaves 1 value on the expression stack", "\tval(\"12\");"},
      {"gtrigo() first in an if", "vol.ccc", Then(s1, Replace(ifThen, "\t\tgtrigo();\n" + ifThen)), "-BOqT cbqx", 40,
       "`gtrigo();` leaves 1 value on the expression stack", "\t\tgtrigo();"},
      {"gtrigo() in a case", "vol.ccc",
       Then(s1, Replace(x, x + "\tswitch(Basic.x) {\n\tcase 1:\n\t\tgtrigo();\n\t}\n")), "-BOqT cbqx", 40,
       "`gtrigo();` leaves 1 value on the expression stack", "\t\tgtrigo();"},
      {"gtrigo() last in a script", "vol.ccc",
       Then(s1, Replace("\tmenu.item = 63.875000;\n\treturn;\n", "\tmenu.item = 63.875000;\n\treturn;\n\tgtrigo();\n")),
       "-BOqT cbqx", 40, "`gtrigo();` leaves 1 value on the expression stack", "\tgtrigo();"},
      // A minus after "-=" is the sign of a lone value (x -= -5 adds 5); before a longer expression
      // the two are read as C reads them: x - (-1 + 2).
      {"-= - before a sum", "vol.ccc", Then(s1, Replace(x, x + "\tBasic.x -= -0x1 + 0x2;\n")), "-BOqT cbqx", 0,
       "\tBasic.x = 0x1178;\n\tBasic.x = (Basic.x - (-1 + 0x2));\n", nullptr, written},
      {"-= - before a difference", "vol.ccc", Then(s1, Replace(x, x + "\tBasic.x -= -0x1 - 0x2;\n")), "-BOqT cbqx", 0,
       "\tBasic.x = 0x1178;\n\tBasic.x = (Basic.x - (-1 - 0x2));\n", nullptr, written},
      {"-= - before a lone value", "vol.ccc", Then(s1, Replace(x, x + "\tBasic.x -= -5;\n")), "-BOqT cbqx", 0,
       "\tBasic.x = 0x1178;\n\tBasic.x += 0x5;\n", nullptr, written},
      {"a compound assignment of a sum", "vol.ccc", Then(s1, Replace(x, x + "\tBasic.x += Basic.total + 0x1;\n")),
       "-BOqT cbqx", 0, "\tBasic.x = 0x1178;\n\tBasic.x = (Basic.x + (Basic.total + 0x1));\n", nullptr, written},
      {"a switch on an expression", "vol.ccc",
       Then(s1, Replace(x, x + "\tswitch(Basic.x + 1) {\n\tcase 1:\n\t\tBasic.total = 2;\n\t}\n")), "-BOqT cbqx", 19,
       "assign it to a variable first", "\tswitch(Basic.x + 1) {"},
      {"a switch on an array element", "vol.ccc",
       Then(s1, Replace(x, x + "\tswitch(Basic.x[1]) {\n\tcase 1:\n\t\tBasic.total = 2;\n\t}\n")), "-BOqT cbqx", 19,
       "assign it to a variable first", "\tswitch(Basic.x[1]) {"},
      {"a stray value in a case", "vol.ccc",
       Then(s1, Replace(x, x + "\tswitch(Basic.x) {\n\tcase 1:\n\t\t0x7;\n\t}\n")), "-BOqT cbqx", 40,
       "`0x7;` leaves 1 value on the expression stack", "\t\t0x7;"},
      {"a negated value alone", "vol.ccc", Then(s1, Replace(x, x + "\t-Basic.x;\n")), "-BOqT cbqx", 40,
       "`-Basic.x;` leaves 1 value on the expression stack", "\t-Basic.x;"},
      {"a for step of 0x8000", "vol.ccc",
       Then(s1, Replace(x, "\tfor(Basic.x = 0; Basic.x <= 0xA; Basic.x += 0x8000) {\n\t}\n")), "-BOqT cbqx", 0,
       "; Basic.x += (0x8000)) {", nullptr, written},
      {"a for step of 0xFFFF", "vol.ccc",
       Then(s1, Replace(x, "\tfor(Basic.x = 0; Basic.x <= 0xA; Basic.x += 0xFFFF) {\n\t}\n")), "-BOqT cbqx", 0,
       "; Basic.x += (0xFFFF)) {", nullptr, written},
      // A loop counting down is entered only when its start is not above its limit (CBLT), as
      // both compilers write it: C would run this one for 5 and 3.
      {"a for step counting down", "vol.ccc",
       Then(s1, Replace(x, "\tfor(Basic.x = 0x5; Basic.x > 0x1; Basic.x -= 0x2) {\n\t}\n")), "-BOqT cbqx", 40,
       "`for(Basic.x = 0x5; Basic.x > 0x1; Basic.x -= 0x2) {` counts down, and its code enters the loop only when "
       "its start is not above its limit (CBLT): written as a while loop it runs as it reads",
       "\tfor(Basic.x = 0x5;"},
      {"a for step of the bits of -2", "vol.ccc",
       Then(s1, Replace(x, "\tfor(Basic.x = 0x5; Basic.x >= 0x1; Basic.x += 0xFFFFFFFE) {\n\t}\n")), "-BOqT cbqx", 40,
       "counts down", "\tfor(Basic.x = 0x5;"},
      {"a for step of -= -2, which counts up", "vol.ccc",
       Then(s1, Replace(x, "\tfor(Basic.x = 0; Basic.x <= 0xA; Basic.x -= -2) {\n\t}\n")), "-BOqT cbqx", 0,
       "; Basic.x += 0x2) {", nullptr, written},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// A switch nested in an if, an else, each loop or another switch's case, with statements after
// it, and a comment first under a case label, beside one or under default: each is built as
// written and listed again as written, every line at its depth (the unedited statement after it
// too) and every comment where it was put.
TEST_F(HandEditedListings, NestedSwitchesAndCommentsUnderLabelsAreTakenAsWritten) {
  const std::string after = "\tGet_Panel_Id(\"text135\", \"text892\");\n";
  // The switch as typed two levels in, and as listed again.
  const std::string typed =
      "\t\tswitch(Basic.name) {\n\t\tcase 1:\n\t\t\tBasic.total = 2;\n\t\tdefault:\n"
      "\t\t\tBasic.total = 5;\n\t\t}\n\t\tBasic.total = 3;\n";
  const std::string listed =
      "\t\tswitch(Basic.name) {\n\t\tcase 0x1:\n\t\t\tBasic.total = 0x2;\n\t\tdefault:\n"
      "\t\t\tBasic.total = 0x5;\n\t\t}\n\t\tBasic.total = 0x3;\n";
  struct Around {
    const char* What;
    std::string Open, Close, OpenListed, CloseListed;
  };
  const Around arounds[] = {
      {"a switch nested in an if", "\tif(Basic.x) {\n", "\t}\n", "\tif(Basic.x) {\n", "\t}\n"},
      {"a switch nested in an else", "\tif(Basic.x) {\n\t\tBasic.total = 4;\n\t}\n\telse {\n", "\t}\n",
       "\tif(Basic.x) {\n\t\tBasic.total = 0x4;\n\t}\n\telse {\n", "\t}\n"},
      {"a switch nested in a while", "\twhile(Basic.x) {\n", "\t}\n", "\twhile(Basic.x) {\n", "\t}\n"},
      {"a switch nested in a for", "\tfor(Basic.x = 0; Basic.x <= 3; Basic.x += 1) {\n", "\t}\n",
       "\tfor(Basic.x = 0x0; Basic.x <= 0x3; Basic.x += 0x1) {\n", "\t}\n"},
      {"a switch nested in a do", "\tdo {\n", "\t} while(Basic.x);\n", "\tdo {\n", "\t} while(Basic.x);\n"},
      {"a switch nested in another switch's case", "\tswitch(Basic.x) {\n\tcase 7:\n",
       "\tcase 8:\n\t\tBasic.total = 9;\n\t}\n", "\tswitch(Basic.x) {\n\tcase 0x7:\n",
       "\tcase 0x8:\n\t\tBasic.total = 0x9;\n\t}\n"},
  };
  struct Written {
    const char* What;
    std::string Typed, Listed;
  };
  std::vector<Written> edits;
  for (const Around& a : arounds)
    edits.push_back({a.What, a.Open + typed + a.Close, a.OpenListed + listed + a.CloseListed});
  edits.push_back({"a comment first under a case label and under default",
                   "\tswitch(Basic.x) {\n\tcase 1:\n\t\t// under the label\n\t\tBasic.total = 2;\n\tdefault:\n"
                   "\t\t// under default\n\t\tBasic.total = 3;\n\t}\n",
                   "\tswitch(Basic.x) {\n\tcase 0x1:\n\t\t// under the label\n\t\tBasic.total = 0x2;\n\tdefault:\n"
                   "\t\t// under default\n\t\tBasic.total = 0x3;\n\t}\n"});
  edits.push_back({"a comment beside a case label",
                   "\tswitch(Basic.x) {\n\tcase 1: // beside the label\n\t\tBasic.total = 2;\n\t}\n",
                   "\tswitch(Basic.x) {\n\tcase 0x1:\n\t\t// beside the label\n\t\tBasic.total = 0x2;\n\t}\n"});
  for (Written& edit : edits) {
    edit.Listed += after;
    Check({edit.What,
           "vol.ccc",
           Replace(after, edit.Typed + after),
           "-BOqT cbqx",
           0,
           edit.Listed.c_str(),
           nullptr,
           {"main/s1.cpi"},
           nullptr,
           "s1.cpi modificado"});
  }
}

// A script whose code leaves a value that nothing takes (written by another compiler, or in a code
// listing) lists with its value statement where its code leaves it: untouched, its listing builds
// the script as it is; an edit beside it is taken, the value statement kept; the value statement
// edited, moved or given again is refused.
TEST_F(HandEditedListings, AValueStatementStandsWhereTheScriptsOwnListingWritesIt) {
  std::string cod = listings_.at("vol.cod");
  const std::size_t store = cod.find("\n", cod.find("POPV     HND <Basic.x>", cod.find("PUINT    INT 0x1178"))) + 1;
  cod.insert(store, "       PUINT    INT 0x7\n");
  WriteText("vol.cod", ZeroCrc("#Script s1.cpi")(cod));
  ASSERT_NE(Ide("csqx").find("  0 Errors"), std::string::npos);
  ASSERT_NE(Ide("-sqOTW0012Q").find("  0 Errors"), std::string::npos);
  // The volume as it now stands is the one the cases start from.
  fs::remove_all("Nuevo");
  volume_.clear();
  for (const auto& entry : fs::recursive_directory_iterator("vol"))
    if (entry.is_regular_file()) volume_[entry.path().generic_string()] = ReadFile(entry.path().string());
  for (auto& [name, text] : listings_) text = ReadText(name);
  const std::string value = "\tBasic.x = 0x1178;\n\t(0x7);\n\tBasic.x *= 0x29;\n";
  ASSERT_NE(listings_.at("vol.ccc").find(value), std::string::npos) << listings_.at("vol.ccc");
  // clang-format off
  const Case cases[] = {
      {"untouched", "vol.ccc", [](const std::string& text) { return text; }, "-BOqT cbqx", 0, nullptr, nullptr},
      {"the statement after it edited", "vol.ccc",
       Replace(value, "\tBasic.x = 0x1178;\n\t(0x7);\n\tBasic.x *= 0x28;\n"), "-BOqT cbqx", 0,
       "\t(0x7);\n\tBasic.x *= 0x28;", nullptr, {"main/s1.cpi"}},
      {"its value edited", "vol.ccc", Replace(value, "\tBasic.x = 0x1178;\n\t(0x8);\n\tBasic.x *= 0x29;\n"),
       "-BOqT cbqx", 40, "`(0x8);` leaves 1 value on the expression stack", "\t(0x8);"},
      {"moved below the next statement", "vol.ccc",
       Replace(value, "\tBasic.x = 0x1178;\n\tBasic.x *= 0x29;\n\t(0x7);\n"), "-BOqT cbqx", 40,
       "`(0x7);` leaves 1 value on the expression stack", "\t(0x7);"},
      {"given again", "vol.ccc", Replace(value, "\tBasic.x = 0x1178;\n\t(0x7);\n\t(0x7);\n\tBasic.x *= 0x29;\n"),
       "-BOqT cbqx", 40, "`(0x7);` leaves 1 value on the expression stack", "\t(0x7);\n\tBasic.x *= 0x29;"},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// A comment or a text of the source listing is its bytes: written with the listing's escapes or
// as the bytes themselves (a quote in a comment, a ">", a backslash, a tab, a control byte), it is
// taken when the script's code holds exactly those bytes, and listed again in the escapes the
// decompile writes. A text the listing cannot hold as written is refused, the volume unchanged.
TEST_F(HandEditedListings, TextsAndCommentsAreTakenByTheirBytes) {
  const std::string after = "\tBasic.x = 0x1178;\n";
  const auto comment = [&](const std::string& text) { return Replace(after, after + "\t//" + text + "\n"); };
  const std::vector<std::string> s1 = {"main/s1.cpi"};
  const char* const built = "s1.cpi modificado";
  // clang-format off
  const Case cases[] = {
      {"a comment with double quotes", "vol.ccc", comment(" the \"start\" step"), "-BOqT cbqx", 0,
       "\t// the \\0x22start\\0x22 step\n", nullptr, s1, nullptr, built},
      {"a comment with a >", "vol.ccc", comment(" 5 > 4"), "-BOqT cbqx", 0, "\t// 5 \\f 4\n", nullptr, s1, nullptr,
       built},
      {"a comment with backslashes, one at its end", "vol.ccc", comment(" C:\\dir\\ and \\"), "-BOqT cbqx", 0,
       "\t// C:\\dir\\ and \\0x5C\n", nullptr, s1, nullptr, built},
      {"a comment with a tab", "vol.ccc", comment(" a\tb"), "-BOqT cbqx", 0, "\t// a\\0x09b\n", nullptr, s1, nullptr,
       built},
      {"a comment with a trailing tab", "vol.ccc", comment(" ends\t"), "-BOqT cbqx", 0, "\t// ends\\0x09\n", nullptr,
       s1, nullptr, built},
      {"a comment with a control byte", "vol.ccc", comment(" bell\x07"), "-BOqT cbqx", 0, "\t// bell\\0x07\n", nullptr,
       s1, nullptr, built},
      {"a comment with its escapes written out", "vol.ccc", comment(" \\0x22q\\0x22 \\f \\0x09"), "-BOqT cbqx", 0,
       "\t// \\0x22q\\0x22 \\f \\0x09\n", nullptr, s1, nullptr, built},
      {"a comment with a backslash before a >", "vol.ccc", comment(" a\\>b"), "-BOqT cbqx", 0,
       "\t// a\\0x5C\\fb\n", nullptr, s1, nullptr, built},
      {"a text with an escaped quote, a >, a backslash, a tab, a control byte", "vol.ccc",
       Replace("\"note 4761\"", "\"\\0x22q\\0x22 > C:\\dir a\tb\x01\t\""), "-BOqT cbqx", 0,
       "\"\\0x22q\\0x22 \\f C:\\dir a\\0x09b\\0x01\\0x09\"", nullptr, s1, nullptr, built},
      {"a text with a backslash before its closing quote", "vol.ccc", Replace("\"note 4761\"", "\"note\\\""),
       "-BOqT cbqx", 0, "\"note\\0x5C\"", nullptr, s1, nullptr, built},
      {"a text with a quote written as it is", "vol.ccc", Replace("\"note 4761\"", "\"say \"hi\" now\""),
       "-BOqT cbqx", 19, "\"say \": the \" after it ends the text", "\"say \"hi\" now\"", {}, nullptr},
      // The assembly listing's texts, read back by the same rule as the assembler reads them.
      {"an assembly text with two backslashes before an n", "vol.cod",
       Replace("STR <note 4761>", "STR <a\\\\n \"q\" \\0x3e\tb>"), "csqx", 0, "STR <a\\0x5C\\0x5Cn \"q\" \\f\\0x09b>",
       nullptr, s1},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// A satellite record's lines are keys: each of its 14 keys once, in any order, its value taken by
// the key it stands under, never by its line's place; a key missing, given twice or of no record,
// a name or place of another width, or a record too few refuses the table.
TEST_F(HandEditedListings, SatelliteRecordsAreReadByTheirKeys) {
  const std::string hotbird = kHotbird;
  // clang-format off
  const Case cases[] = {
      {"ACTIVA and SWNUM lines swapped", "vol.dat",
       Replace(hotbird, "SATNAME <HOTBIRD 13E >                 ;\n\tHEX        00                  ; reserved\n"
                        "\tSWNUM      01                  ;\n\tACTIVA     00                  ; EN USO\n"),
       "dsx", 0, nullptr, nullptr, {}},
      {"the keys of ACTIVA and SWNUM exchanged", "vol.dat",
       Replace(hotbird, "SATNAME <HOTBIRD 13E >                 ;\n\tHEX        00                  ; reserved\n"
                        "\tSWNUM      00                  ; EN USO\n\tACTIVA     01                  ;\n"),
       "dsx", 0, "<HOTBIRD 13E >                 ;\n\tHEX        00                  ; reserved\n"
                 "\tACTIVA     01                  ; NO USO\n\tSWNUM      00", nullptr, {"main/sats.sat"}},
      {"a SWNUM line deleted", "vol.dat",
       Replace(hotbird, "SATNAME <HOTBIRD 13E >                 ;\n\tHEX        00                  ; reserved\n"
                        "\tACTIVA     00                  ; EN USO\n"),
       "dsx", 19, "the record of this SATNAME lacks its SWNUM", "SATNAME <HOTBIRD"},
      {"a SWNUM line given twice", "vol.dat", Replace(hotbird, hotbird + "\tSWNUM      03 ;\n"), "dsx", 19,
       "SWNUM is given twice in one record", "\tSWNUM      03 ;"},
      {"a record's key misspelt", "vol.dat", Replace(hotbird, hotbird + "\tSWNUMS     03 ;\n"), "dsx", 19,
       "no key of a satellite record", "SWNUMS"},
      {"a satellite's name shortened", "vol.dat", Replace("SATNAME <HOTBIRD 13E >", "SATNAME <HOTBIRD>"), "dsx", 19,
       "SATNAME takes a text of exactly 12 bytes, this one holds 7: pad it with blanks", "SATNAME <HOTBIRD>"},
      {"a record deleted", "vol.dat", DeleteLines("SATNAME <HOTBIRD", "\tRATE"), "dsx", 19,
       "a satellite table holds 32 records of 32 bytes; the block gives 31", nullptr},
      {"a key before the first record", "vol.dat",
       Replace("#CRC32  47AB1F79\nSATNAME", "#CRC32  47AB1F79\n\tPOLAR 01\nSATNAME"), "dsx", 19,
       "a satellite record begins with its SATNAME line", "\tPOLAR 01"},
      {"a value past its byte", "vol.dat", Replace(hotbird, hotbird + "\tSATPOS     1FF\n"), "dsx", 39,
       "SATPOS 1FF: not a hexadecimal number from 0 to FF", nullptr},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// A data block holds the lines of one form, as the listing writes it: a string table's INDEX
// stands first, above the strings it indexes, and once; a line of another kind of data (a
// satellite record's key or a string table's line in a text) is none of the block's lines. Each is
// refused at its line. Strings edited or added as the listing writes them are taken, and a table
// without its INDEX is taken as the table the listing then shows.
TEST_F(HandEditedListings, DataBlocksHoldTheLinesOfTheirForm) {
  const std::string index = "INDEX\nL1_STR_0000 <Start>  // 0000 \nL1_STR_0006 <Options>  \nL1_STR_000E <Exit>  \n";
  const std::string start = "L1_STR_0000 <Start>  // 0000 \n", options = "L1_STR_0006 <Options>  \n",
                    exit = "L1_STR_000E <Exit>  \n";
  const std::vector<std::uint8_t> unindexed = Bytes().Str8("Start").Str8("Options").Str8("Exit").Data;
  const std::string withoutIndex = zetra::Format("#File   menu.mpg\n#CRC32  %08X\nL1_STR_0000 <Start>",
                                                 zetra::Crc32(unindexed.data(), unindexed.size()));
  const std::string added = index + "L1_STR_0013 <Help>  \n";
  // clang-format off
  const Case cases[] = {
      {"INDEX moved below a string", "vol.dat", Replace(index, start + "INDEX\n" + options + exit), "dsx", 19,
       "(INDEX stands first in its block, above the strings it indexes, as the listing writes it: the string of line",
       "INDEX"},
      {"INDEX swapped with the last string", "vol.dat", Replace(index, exit + start + options + "INDEX\n"), "dsx", 19,
       "INDEX stands first in its block", "INDEX"},
      {"INDEX given twice", "vol.dat", Replace(index, "INDEX\n" + index), "dsx", 19, "(INDEX is given at line",
       "INDEX\nL1_STR"},
      {"INDEX deleted", "vol.dat", Replace(index, start + options + exit), "dsx", 0, withoutIndex.c_str(), nullptr,
       {"main/menu.mpg"}},
      {"a satellite record's key pasted into a text", "vol.dat",
       Replace("LINE  <second line>\n", "LINE  <second line>\n\tACTIVA     01 ; pasted\n"), "dsx", 19,
       "(a key of a satellite record", "\tACTIVA     01 ; pasted"},
      {"a string table's line pasted into a text", "vol.dat",
       Replace("LINE  <second line>\n", "LINE  <second line>\nL1_STR_0000 <pasted>\n"), "dsx", 19,
       "(L1_STR_0000 is no line of a text", "L1_STR_0000 <pasted>"},
      {"a string of the indexed table edited", "vol.dat", Replace("<Options>", "<Settings>"), "dsx", 0,
       "L1_STR_0006 <Settings>  \nL1_STR_000F <Exit>  \n", nullptr, {"main/menu.mpg"}},
      {"a string added below the index's strings, as the listing writes it", "vol.dat", Replace(index, added), "dsx",
       0, added.c_str(), nullptr, {"main/menu.mpg"}},
      {"a line of the text edited", "vol.dat", Replace("<second line>", "<second, edited>"), "dsx", 0,
       "LINE  <second, edited>", nullptr, {"main/notes.txt"}},
      {"the listing untouched", "vol.dat", [](const std::string& text) { return text; }, "dsx", 0, nullptr, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// A script of the volume that starts a method twice (its assembly listing says so) lists both
// starts, with the listing's warning, and its untouched source builds as it stands; a start added
// beyond those is refused.
TEST_F(HandEditedListings, AMethodTheVolumeStartsTwiceBuildsAsListed) {
  const std::string end = "; menu.item = 63.875000;\n\n       RET";
  WriteText("vol.cod", Then(ZeroCrc("#Script s1.cpi"),
                            Replace(end,
                                    "; menu.item = 63.875000;\n       NOP      SHT 0x0001\n"
                                    "       NOP      SHT 0x0001\n\n       RET"))(listings_.at("vol.cod")));
  const std::string assembled = Ide("csqx");
  ASSERT_NE(assembled.find("s1.cpi modificado"), std::string::npos) << assembled;
  const std::vector<std::uint8_t> script = ReadFile("vol/main/s1.cpi");
  const std::string listed = Ide("-sqOTW0012Q");
  EXPECT_NE(listed.find("W0011"), std::string::npos) << listed;
  const std::string source = ReadText("vol.ccc");
  ASSERT_EQ(CountOf(source, "Start_Methode(0x0001)"), 2) << source;
  std::string output = Ide("-BOqT") + Ide("cbqx");
  EXPECT_NE(output.find("  0 Errors"), std::string::npos) << output;
  EXPECT_FALSE(ReportsAnError(output)) << output;
  EXPECT_EQ(ReadFile("vol/main/s1.cpi"), script);
  const std::size_t second = source.find('\n', source.rfind("Start_Methode(0x0001)")) + 1;
  WriteText("vol.ccc", source.substr(0, second) + "\t\tStart_Methode(0x0001);\n" + source.substr(second));
  output = Ide("-BOqT") + Ide("cbqx");
  EXPECT_NE(output.find("Start_Methode(0x0001) is given twice in script <s1.cpi>: at line"), std::string::npos)
      << output;
  EXPECT_EQ(ReadFile("vol/main/s1.cpi"), script);
  Restore();
}

// A script block's name line names a script by its whole extension: a letter added to it names
// no script of the listing's family, and the block is refused (the rule every family's compile
// names its objects by, zetra/core/ListingObjects.h).
TEST_F(HandEditedListings, AScriptNameWithALongerExtensionIsRefused) {
  // clang-format off
  const Case cases[] = {
      {"a name line with a longer extension", "vol.cod",
       Then(ZeroCrc("#Script s2.cpi"), Replace("#Script s2.cpi\n", "#Script s2.cpiX\n")), "csqx", 19, "s2.cpiX",
       nullptr},
      {"a source block's name with a longer extension", "vol.ccc",
       Then(ZeroCrc("#Script s1.cpi"), Replace("#Script s1.cpi()", "#Script s1.cpiX()")), "-BOqT cbqx", 19,
       "s1.cpiX", nullptr, {}, "vol.cod"},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// An error the listing of an object reports is an error when its block is compiled: a panel
// element off its window or with a corner wrapped past 3FF (E0030), icons out of order (E0031), a
// variable named twice (E0027). The object is not written, whatever the error.
TEST_F(HandEditedListings, WhatAListingCallsAnErrorRefusesItsBlock) {
  // clang-format off
  const Case cases[] = {
      {"a width that takes an element's corner past 3FF", "vol.pas", Replace("Width      082", "Width      3FF"), "psx",
       30, "Widget 02 $TEXTBOX: Width 3FF from 014 passes 3FF, the most a corner holds: the corner wraps to 013",
       "Width      3FF"},
      {"a height that takes an element's corner past 3FF", "vol.pas", Replace("Higth      028", "Higth      3FF"),
       "psx", 30, "Higth 3FF from 014 passes 3FF", "Higth      3FF"},
      {"an origin past 3FF", "vol.pas", Replace("Name       title\nOrigen     00A,00A", "Name       title\nOrigen     3FF,00A"),
       "psx", 30, "its corner (009,014) is outside its window, which begins at (00A,00A)", "Origen     3FF"},
      {"an element moved past its window's right side", "vol.pas",
       Replace("Name       title\nOrigen     00A,00A", "Name       title\nOrigen     0B4,00A"), "psx", 30,
       "its right corner 140 passes its window's 0C8", "Width      082"},
      {"two icons out of their order", "vol.dat",
       Replace("C_STR  <arrow>", "C_STR  <zeta>\nHEX  12 34 ;\nHEX  56 78 ;\nC_STR  <arrow>"), "dsx", 31,
       "<arrow> comes before <zeta>", "C_STR  <arrow>"},
      {"a variable given twice", "vol.var", Replace("ALPHANU               name[10]                    ;\n",
                                                     "ALPHANU               name[10]                    ;\n"
                                                     "INTEGER               x ;\n"),
       "vsx", 27, "x is declared at line 7 too: a class names each of its variables once", "INTEGER               x ;"},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// A class block refused changes nothing of the run: the scripts it assembles are assembled against
// the class the volume holds, never against the refused block (its variables in another order
// would give every handle another index).
TEST_F(HandEditedListings, ARefusedClassIsNotTheOneScriptsAreAssembledAgainst) {
  // clang-format off
  const Case refused = {
      "two variables swapped, a header word refused", "vol.var",
      Then(Replace("INTEGER               x                           ;\nALPHANU               name[10]",
                   "ALPHANU               name[10]                    ;\nINTEGER               x"),
           Replace("#CRC32  0A5FB5C3\n", "#CRC32  0A5FB5C3\n#Const  0101 ZZZZ\n")),
      "bavcdpqx", 39, "#Const ZZZZ: not a hexadecimal number", "#Const"};
  // clang-format on
  Check(refused);
}

// A refusal left out of the output by the option word still fails the run, and writes nothing.
TEST_F(HandEditedListings, LeavingAnErrorOutNeverMakesARefusedRunSucceed) {
  WriteText("vol.pas", ReplaceOnce(listings_.at("vol.pas"), "Width      082", "Width      1190"));
  std::ostringstream out;
  const int status = zetra::RunZetra({"Zetra", "vol", "psxE0039"}, out, IdeCodecs());
  EXPECT_EQ(out.str().find("E0039"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("  0 Errors"), std::string::npos) << out.str();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ChangedObjects(), std::vector<std::string>{});
}

// An operator is written by its name (or the name the built-in compiler gives it): a word that is
// only part of names is refused by name, saying which names hold it, and nothing is written. A real
// may begin with its point, and the case label 0xFFFFFFFF is written either way; each is built as
// its usual spelling is.
TEST_F(HandEditedListings, OperatorWordsRealsAndCaseLabelsMeanWhatTheySay) {
  const Edit s1 = ZeroCrc("#Script s1.cpi");
  const std::string x = "\tBasic.x = 0x1178;\n";
  const std::vector<std::string> written = {"main/s1.cpi"};
  const auto with = [&](const std::string& statement) { return Then(s1, Replace(x, x + "\t" + statement + "\n")); };
  // clang-format off
  const Case cases[] = {
      {"a fragment of max", "vol.ccc", with("Basic.x = ma(5, 6);"), "-BOqT cbqx", 20,
       "ma is not an operator; operators named like it: max", "\tBasic.x = ma("},
      {"a fragment of many names", "vol.ccc", with("Basic.x = s(Basic.x, 1);"), "-BOqT cbqx", 20,
       "s is not an operator; operators named like it: Event_Set, evset, Event_UnSet, short, csht, sin, cos,", "\tBasic.x = s("},
      {"a fragment of exp", "vol.ccc", with("Basic.x = p(Basic.x);"), "-BOqT cbqx", 20,
       "p is not an operator; operators named like it: pow, exp, peek, peeks, peeki, poke, pokes,", "\tBasic.x = p("},
      {"a fragment of log", "vol.ccc", with("Basic.x = lo(Basic.x);"), "-BOqT cbqx", 20,
       "lo is not an operator; operators named like it: float, log, log10", "\tBasic.x = lo("},
      {"max by its name", "vol.ccc", with("Basic.x = max(5, 6);"), "-BOqT cbqx", 0,
       "\tBasic.x = max(0x5, 0x6);\n", nullptr, written},
      {"chr$ by the built-in name", "vol.ccc", with("Basic.x = chr(65);"), "-BOqT cbqx", 0,
       "\tBasic.x = chr$(0x41);\n", nullptr, written},
      // POKE, as the built-in compiler takes it, on a variable that is no byte buffer: no source
      // form lists it back, and the block is refused by what its code lists back as.
      {"poke", "vol.ccc", with("poke(Basic.x, 1, 2);"), "-BOqT cbqx", 40,
       "`poke(Basic.x, 1, 2);` comes back from the script's code as `Basic.x[0x1] = 0x2 ;`", "\tpoke("},
      {"a real with its point first", "vol.ccc", with("Basic.x = .5;"), "-BOqT cbqx", 0,
       "\tBasic.x = 0.500000;\n", nullptr, written},
      {"a negative real with its point first", "vol.ccc", with("Basic.x = -.5;"), "-BOqT cbqx", 0,
       "\tBasic.x = -0.500000;\n", nullptr, written},
      {"a real with its point first and an exponent", "vol.ccc", with("Basic.x = .5e1;"), "-BOqT cbqx", 0,
       "\tBasic.x = 5.000000;\n", nullptr, written},
      {"case 0xFFFFFFFF", "vol.ccc", with("switch(Basic.x) {\n\tcase 0xFFFFFFFF:\n\t\tBasic.total = 0x2;\n\t}"),
       "-BOqT cbqx", 0, "\tcase -1:\n\t\tBasic.total = 0x2;\n", nullptr, written},
      {"case -1", "vol.ccc", with("switch(Basic.x) {\n\tcase -1:\n\t\tBasic.total = 0x2;\n\t}"),
       "-BOqT cbqx", 0, "\tcase -1:\n\t\tBasic.total = 0x2;\n", nullptr, written},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// A still is stored unpacked: it is listed from its stored bytes and rebuilt to exactly them, and
// a forced rebuild of every data object leaves each one's content as it was.
TEST_F(HandEditedListings, StoredUnpackedObjectsKeepTheirBytes) {
  const std::string& data = listings_.at("vol.dat");
  const std::vector<std::uint8_t> still = StillFile();
  EXPECT_NE(data.find("#File   back.fnu\n#CRC32  " + zetra::Format("%08X", zetra::Crc32(still.data(), still.size()))),
            std::string::npos)
      << data;
  EXPECT_NE(data.find("HEX  00 00 01 B3 02 D0 24 13 FF FF E0 A0 00 00 01 00 ;\nHEX  81 00 ;\n"), std::string::npos)
      << data;
  const std::string output = Ide("dsDx");
  EXPECT_NE(output.find("  0 Errors"), std::string::npos) << output;
  EXPECT_EQ(ReadFile("vol/main/back.fnu"), still);
  for (const auto& [name, bytes] : volume_) {
    if (name.find(".cl") != std::string::npos || name.find(".cp") != std::string::npos ||
        name.find(".pa") != std::string::npos || name.find(".ap") != std::string::npos || name == "vol/main/back.fnu")
      continue;
    EXPECT_EQ(Unpacked(ReadFile(name)), Unpacked(bytes)) << name;
  }
  // An edit of one of its bytes rewrites exactly that byte, unpacked.
  WriteText("vol.dat", ReplaceOnce(data, "HEX  81 00 ;", "HEX  81 01 ;"));
  Ide("dsx");
  ASSERT_FALSE(still.empty());
  std::vector<std::uint8_t> edited(still.begin(), still.end() - 1);
  edited.push_back(0x01);
  EXPECT_EQ(ReadFile("vol/main/back.fnu"), edited);
}

}  // namespace
}  // namespace zetra_test
