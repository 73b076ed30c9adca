/*
 * Checks how strings are looked up, copied and formatted from a resource stream, and how its name
 * table maps names to ids. Before each test the fixture builds one small program file and starts
 * the library on it, so every test reads the same four strings and six name entries. The expected
 * ids, counts and indexes below rest on the order in which the fixture adds those entries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file/resource.h"
#include "res_stream.h"

namespace {

class ResStringTest : public ResourceFixture {
 protected:
  // Base set-up comes first, because Start writes the program file into the folders it prepares.
  // The name 'dupl' goes to both 40 and 50 on purpose, and 'EXIT' names an item that has no body
  // in the stream.
  void SetUp() override {
    ResourceFixture::SetUp();
    StreamBuilder stream;
    stream.AddString(1, "Quillometer")
        .AddString(23, "All (%hd)")
        .AddString(40, "File '%s' of %s: %hd of %d")
        .AddString(50, "")
        .Add(FCC("MBAR"), 32, Bytes(40))
        .Name(RES_TYPE_STRING, FCC("NAME"), 1)
        .Name(RES_TYPE_STRING, FCC("$All"), 23)
        .Name(FCC("MBAR"), FCC("Main"), 32)
        .Name(RES_TYPE_MENU_ITEM, FCC("EXIT"), 33)
        .Name(RES_TYPE_STRING, FCC("dupl"), 40)
        .Name(RES_TYPE_STRING, FCC("dupl"), 50);
    Start(stream.Build());
  }
};

TEST_F(ResStringTest, NamesMapToIdsAndBack) {
  struct Case {
    FourCharCode type;
    uint32_t value;
    uint32_t id;
  };
  // A value that matches no entry of the asked type comes back unchanged, so a caller can pass an
  // id or a name alike.
  const Case byName[] = {
      {RES_TYPE_STRING, FCC("$All"), 23},
      {FCC("MBAR"), FCC("Main"), 32},
      {RES_TYPE_MENU_ITEM, FCC("EXIT"), 33},
      {RES_TYPE_STRING, FCC("dupl"), 40},          // the first entry wins
      {RES_TYPE_STRING, FCC("Main"), FCC("Main")},  // another type's name
      {RES_TYPE_STRING, FCC("none"), FCC("none")},
      {RES_TYPE_STRING, 0xFFFF, 0xFFFF},            // small values are ids
      {RES_TYPE_NAME_TABLE, FCC("$All"), FCC("$All")},
  };
  for (const Case& c : byName) EXPECT_EQ(RES_FindByName(c.type, c.value), c.id) << c.value;

  // The reverse lookup goes by id: 50 gives 'dupl' although that name leads to 40.
  const Case byId[] = {
      {RES_TYPE_STRING, FCC("$All"), 23},
      {RES_TYPE_MENU_ITEM, FCC("EXIT"), 33},
      {RES_TYPE_STRING, FCC("dupl"), 50},
      {RES_TYPE_STRING, 24, 24},
      {RES_TYPE_NAME_TABLE, 1, 1},
  };
  for (const Case& c : byId) EXPECT_EQ(RES_NameOf(c.type, c.id), c.value) << c.id;
}

TEST_F(ResStringTest, NameTableEntriesAreListedInOrder) {
  ASSERT_EQ(RES_NameTableCount(), 6u);
  FourCharCode type = 0, name = 0;
  uint32_t id = 0;
  ASSERT_TRUE(RES_NameTableEntry(3, &type, &name, &id));
  EXPECT_EQ(type, RES_TYPE_MENU_ITEM);
  EXPECT_EQ(name, FCC("EXIT"));
  EXPECT_EQ(id, 33u);
  // Indexes run from 0 to 5, so the count itself is the first one refused.
  EXPECT_FALSE(RES_NameTableEntry(6, &type, &name, &id));
}

TEST_F(ResStringTest, GetStringCopiesWhatFits) {
  struct Case {
    uint32_t idOrName;
    uint16_t size;
    const char* text;
  };
  const Case cases[] = {
      {FCC("$All"), 200, "All (%hd)"},
      {FCC("NAME"), 6, "Quill"},
      {1, 1, ""},
      {50, 10, ""},
  };
  // The size includes the closing NUL: 6 bytes hold "Quill" and its end. Filling with 'x' makes a
  // missing NUL show up in the comparison.
  for (const Case& c : cases) {
    char buffer[200];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(RES_GetString(buffer, c.size, c.idOrName), std::strlen(c.text)) << c.idOrName;
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST_F(ResStringTest, MissingStringsLeaveTheBufferAlone) {
  char buffer[8] = "keep";
  EXPECT_EQ(RES_GetString(buffer, sizeof buffer, 2), 0);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(RES_GetString(buffer, sizeof buffer, FCC("gone")), 0);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(RES_FormatString(buffer, sizeof buffer, 2, 5), 0);
  EXPECT_STREQ(buffer, "keep");
}

TEST_F(ResStringTest, FormatStringFillsTheDirectives) {
  char buffer[64];
  EXPECT_EQ(RES_FormatString(buffer, sizeof buffer, FCC("$All"), 12), 8);
  EXPECT_STREQ(buffer, "All (12)");
  // 70000 does not fit 16 bits, so it would come out changed if %d were read as narrowly as %hd.
  RES_FormatString(buffer, sizeof buffer, 40, "notes.txt", "Card", int16_t(-3), 70000);
  EXPECT_STREQ(buffer, "File 'notes.txt' of Card: -3 of 70000");
  // Arguments the format lacks count as empty or 0.
  RES_FormatString(buffer, sizeof buffer, 40, "a");
  EXPECT_STREQ(buffer, "File 'a' of : 0 of 0");
  // Seven bytes leave room for six characters, and the result counts what was written, not the
  // full eight.
  EXPECT_EQ(RES_FormatString(buffer, 7, FCC("$All"), 12), 6);
  EXPECT_STREQ(buffer, "All (1");
  EXPECT_EQ(RES_FormatString(buffer, 0, FCC("$All"), 12), 0);
}

}  // namespace
