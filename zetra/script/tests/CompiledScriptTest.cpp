/*
 * Tests the compiled script layout written by CompiledScript::Write and read by
 * CompiledScriptView::Read. The file is a 19-byte header (a two-byte big-endian code size in
 * bytes, a 16-byte space-filled default class field, a one-byte class count), then 18 bytes per
 * class entry, then the code. Further cases check the layout's size limits and that the reader
 * refuses a header that promises bytes the file lacks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zetra/script/CompiledScript.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns bytes [from, from + count); the caller keeps this range within the vector.
Bytes Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST(CompiledScript, NoClassesAndNoDefaultClass) {
  zetra::CompiledScript script;
  script.Code = {0x00, 0x01, 0x00, 0x00};
  Bytes file;
  ASSERT_TRUE(script.Write(file));
  EXPECT_EQ(file, (Bytes{0, 4, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0,
                         0x00, 0x01, 0x00, 0x00}));
  const auto view = zetra::CompiledScriptView::Read(file);
  ASSERT_TRUE(view);
  // A default class field of spaces alone reads as no default class.
  EXPECT_FALSE(view->HasDefaultClass());
  EXPECT_EQ(view->ClassCount(), 0u);
  // The code is read in big-endian 16-bit words: 4 bytes give 2 words, and Word(0) is 0x0001.
  EXPECT_EQ(view->CodeWords(), 2u);
  EXPECT_EQ(view->Word(0), 1);
  EXPECT_EQ(view->Word(2), 0);  // past the code
}

TEST(CompiledScript, ClassEntries) {
  zetra::CompiledScript script;
  script.DefaultClass = "Basic";
  script.Classes = {{"menu", true}, {"basic", false}};
  Bytes file;
  ASSERT_TRUE(script.Write(file));
  // 19 header bytes plus 2 entries of 18.
  ASSERT_EQ(file.size(), 19u + 36u);
  // A name is zero-filled to 16 bytes; a private class writes 0x006C in the last two bytes, a
  // public one 0.
  EXPECT_EQ(Slice(file, 19, 18), (Bytes{'m', 'e', 'n', 'u', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x6C}));
  EXPECT_EQ(Slice(file, 37, 18), (Bytes{'b', 'a', 's', 'i', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}));
  const auto view = zetra::CompiledScriptView::Read(file);
  ASSERT_TRUE(view);
  // The raw field keeps its padding spaces, and DefaultClassName drops them.
  EXPECT_EQ(view->DefaultClassField(), "Basic           ");
  EXPECT_EQ(view->DefaultClassName(), "Basic");
  EXPECT_EQ(view->ClassName(0), "menu");
  EXPECT_TRUE(view->ClassIsPrivate(0));
  EXPECT_EQ(view->ClassName(1), "basic");
  EXPECT_FALSE(view->ClassIsPrivate(1));
  EXPECT_EQ(view->ClassName(2), "");
}

TEST(CompiledScript, LimitsOfTheLayout) {
  Bytes file;
  std::string error;
  zetra::CompiledScript script;
  // A class name over 16 bytes is refused, and the error names the limit.
  script.Classes = {{"a_name_of_17_char", false}};
  EXPECT_FALSE(script.Write(file, &error));
  EXPECT_NE(error.find("16"), std::string::npos);
  // 256 entries do not fit the one-byte class count.
  script.Classes.assign(256, {"c", false});
  EXPECT_FALSE(script.Write(file));
  script.Classes.clear();
  // The two-byte code size allows at most 0xFFFF bytes.
  script.Code.assign(0x10000, 0);
  EXPECT_FALSE(script.Write(file));
  script.Code.assign(0xFFFF, 0);
  EXPECT_TRUE(script.Write(file));
}

TEST(CompiledScript, ReaderChecksTheHeaderAgainstTheBytes) {
  std::string error;
  Bytes file(19, ' ');
  file[0] = 0;
  file[1] = 2;
  file[18] = 0;
  // The header claims 2 code bytes and the file ends right after the header.
  EXPECT_FALSE(zetra::CompiledScriptView::Read(file, &error));  // code size 2, no code bytes
  EXPECT_EQ(error, "code area runs past the end");
  file.push_back(0);
  file.push_back(1);
  EXPECT_TRUE(zetra::CompiledScriptView::Read(file));
  // The count now claims an 18-byte entry that the file does not hold.
  file[18] = 1;  // one class entry that is not there
  EXPECT_FALSE(zetra::CompiledScriptView::Read(file, &error));
  // 18 bytes cannot hold the 19-byte header.
  EXPECT_FALSE(zetra::CompiledScriptView::Read(Bytes(18, 0), &error));
}

}  // namespace
