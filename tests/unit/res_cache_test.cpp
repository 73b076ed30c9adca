/*
 * Checks the path of a resource from program file to caller: lookup by id or name, loading,
 * sharing in the cache, eviction and the fallback to loose files. A test fills a StreamBuilder,
 * calls Build and hands the bytes to Start; only then can RES_Get find anything. A successful
 * RES_Get sets a reference that keeps the bytes in the cache until RES_Release, so the tests pair
 * the two calls. The last group damages a finished stream before Start and checks that the harm
 * stays within the part that was hit.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <cstring>
#include <fstream>

#include "file/resource.h"
#include "res_stream.h"

namespace {

constexpr FourCharCode kBlob = FCC("BLOB");

class ResCacheTest : public ResourceFixture {
 protected:
  // Overwrites a body in the program file in place, so that a later load
  // shows whether the resource came from the cache or from the file.
  void RewriteBody(const StreamBuilder::Placed& body, uint8_t fill) {
    // Opening for both reading and writing keeps the existing contents; an output-only open would
    // empty the file and lose the directory too.
    std::fstream file(ProgramPath(), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(body.offset);
    const std::string bytes(body.size, char(fill));
    file.write(bytes.data(), std::streamsize(bytes.size()));
  }
};

TEST_F(ResCacheTest, FindsResourcesByIdAndByName) {
  StreamBuilder stream;
  stream.AddString(1, "Quillometer").AddString(23, "All (%hd)").Add(kBlob, 23, {1, 2, 3});
  stream.AddString(7, "older").AddString(7, "newer");
  stream.Name(RES_TYPE_STRING, FCC("NAME"), 1).Name(RES_TYPE_STRING, FCC("$All"), 23);
  Start(stream.Build());

  struct Case {
    FourCharCode type;
    uint32_t idOrName;
    const char* text;
  };
  const Case cases[] = {
      {RES_TYPE_STRING, 1, "Quillometer"},
      {RES_TYPE_STRING, FCC("NAME"), "Quillometer"},
      {RES_TYPE_STRING, FCC("$All"), "All (%hd)"},
      {RES_TYPE_STRING, 23, "All (%hd)"},
      {kBlob, 23, "\x01\x02\x03"},
      {RES_TYPE_STRING, 7, "newer"},  // the last directory entry wins
  };
  for (const Case& c : cases) {
    ResRef ref = nullptr;
    EXPECT_EQ(AsText(RES_Get(&ref, c.type, c.idOrName)), c.text) << c.idOrName;
    // The size of a string counts its closing NUL: "Quillometer" has 11 letters and size 12, while
    // the blob is exactly its 3 bytes.
    EXPECT_EQ(RES_Size(ref), std::strlen(c.text) + (c.type == RES_TYPE_STRING ? 1 : 0));
    RES_Release(&ref);
    EXPECT_EQ(ref, nullptr);
  }
}

TEST_F(ResCacheTest, MissingResourcesGiveNone) {
  StreamBuilder stream;
  // 'z' is 0x7A, so 0x7A7A is the low half of the name 'zzzz'. A lookup that cut an unknown name
  // to 16 bits would wrongly find this string.
  stream.AddString(0x7A7A, "low half of a name").Name(RES_TYPE_STRING, FCC("NAME"), 0x7A7A);
  Start(stream.Build());

  const struct {
    FourCharCode type;
    uint32_t idOrName;
  } cases[] = {
      {RES_TYPE_STRING, 7},            // no such id
      {kBlob, 0x7A7A},                 // the id under another type
      {RES_TYPE_STRING, FCC("zzzz")},  // a name the table lacks is a number, not its low half
      {kBlob, FCC("NAME")},            // the name belongs to another type
  };
  for (const auto& c : cases) {
    // Starts from a non-null value, so the null check below proves that a failed RES_Get clears
    // the variable and does not merely leave it.
    ResRef ref = reinterpret_cast<ResRef>(&ref);
    EXPECT_EQ(RES_Get(&ref, c.type, c.idOrName), nullptr) << c.idOrName;
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(RES_Size(ref), 0u);
  }
  // An unknown name comes back unchanged, which is how it ends up being looked up as a plain
  // number.
  EXPECT_EQ(RES_FindByName(RES_TYPE_STRING, FCC("zzzz")), FCC("zzzz"));
  // The string exists, so the null result is due to the missing reference variable.
  EXPECT_EQ(RES_Get(nullptr, RES_TYPE_STRING, 0x7A7A), nullptr);
}

TEST_F(ResCacheTest, TheSameResourceTwiceSharesItsBytes) {
  StreamBuilder stream;
  stream.AddString(5, "shared");
  Start(stream.Build());

  ResRef first = nullptr, second = nullptr;
  const uint8_t* a = RES_Get(&first, RES_TYPE_STRING, 5);
  const uint8_t* b = RES_Get(&second, RES_TYPE_STRING, 5);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(first, second);
  // Both variables name one cache entry, whose count rises with each RES_Get. Releasing the first
  // leaves 1, so the bytes stay held for the second.
  EXPECT_EQ(RES_UseCount(first), 2);
  RES_Release(&first);
  EXPECT_EQ(RES_UseCount(second), 1);
  RES_Release(&second);
  RES_Release(&second);  // an empty variable is left alone
  EXPECT_EQ(second, nullptr);
}

TEST_F(ResCacheTest, EvictsTheLeastRecentlyUsedUnheldResources) {
  // Four bodies of 20000 bytes: the fourth takes the cache to 80000 bytes.
  StreamBuilder stream;
  // Each body is filled with its own id, so a single byte tells which resource was read, and 0xEE
  // later marks a reload from the file.
  for (uint32_t id = 1; id <= 4; ++id) stream.Add(kBlob, id, Bytes(20000, uint8_t(id)));
  Start(stream.Build());

  // Held through the whole test: without this reference, resource 1 would be the least recently
  // used and the first to go.
  ResRef held = nullptr;
  const uint8_t* oldest = RES_Get(&held, kBlob, 1);
  ASSERT_NE(oldest, nullptr);
  for (uint32_t id = 2; id <= 4; ++id) {
    ResRef ref = nullptr;
    ASSERT_NE(RES_Get(&ref, kBlob, id), nullptr);
    // Released at once, so 2, 3 and 4 stay cached but may be evicted, with 2 the oldest of them.
    RES_Release(&ref);
  }
  // From here on the file and the cache disagree: a cached body still ends in its id, a reloaded
  // one in 0xEE.
  for (const StreamBuilder::Placed& body : stream.placed()) RewriteBody(body, 0xEE);

  // 1 is held and stays although oldest; 3 and 4 are still cached and cost
  // no file access; 2 went to make room (and is asked for last, since its
  // reload evicts again).
  const struct {
    uint32_t id;
    uint8_t fill;
  } expected[] = {{1, 1}, {3, 3}, {4, 4}, {2, 0xEE}};
  for (const auto& e : expected) {
    ResRef ref = nullptr;
    const uint8_t* bytes = RES_Get(&ref, kBlob, e.id);
    ASSERT_NE(bytes, nullptr) << e.id;
    EXPECT_EQ(bytes[19999], e.fill) << e.id;
    if (e.id == 1) {
      // The same address as at the start shows that the held body was neither moved nor loaded
      // again.
      EXPECT_EQ(bytes, oldest);
    }
    RES_Release(&ref);
  }
  RES_Release(&held);
}

TEST_F(ResCacheTest, HeldResourcesMayTakeTheCachePastItsBudget) {
  StreamBuilder stream;
  // Four bodies of 30000 bytes make 120000, well past the 80000 that forced an eviction in the
  // test before.
  for (uint32_t id = 1; id <= 4; ++id) stream.Add(kBlob, id, Bytes(30000, uint8_t(id)));
  Start(stream.Build());

  ResRef refs[4] = {};
  const uint8_t* bytes[4] = {};
  for (uint32_t id = 1; id <= 4; ++id) bytes[id - 1] = RES_Get(&refs[id - 1], kBlob, id);
  // The checks wait until all four are loaded, so they also show that later loads left the earlier
  // pointers valid. First and last byte are read to cover the whole body.
  for (uint32_t id = 1; id <= 4; ++id) {
    ASSERT_NE(bytes[id - 1], nullptr);
    EXPECT_EQ(bytes[id - 1][0], id);
    EXPECT_EQ(bytes[id - 1][29999], id);
  }
  for (ResRef& ref : refs) RES_Release(&ref);
}

TEST_F(ResCacheTest, MissingResourcesComeFromLooseFilesOnVolumeZero) {
  StreamBuilder stream;
  stream.AddString(1000, "from the stream");
  Start(stream.Build());
  // The file name is the type followed by the id in four hexadecimal digits: 1001 is 03E9 and 1000
  // is 03E8. The second file must lose to the stream, which holds 1000 itself.
  WriteFile(DataPath("bin/bin.eng/tSTR03E9.bin"), TextBytes("loose"));
  WriteFile(DataPath("bin/bin.eng/tSTR03E8.bin"), TextBytes("hidden by the stream"));
  WriteFile(DataPath("bin/bin.eng/BLOB2345.bin"), {9, 8, 7});

  ResRef ref = nullptr;
  EXPECT_EQ(AsText(RES_Get(&ref, RES_TYPE_STRING, 1001)), "loose");
  EXPECT_EQ(RES_Size(ref), 6u);
  RES_Release(&ref);
  EXPECT_EQ(AsText(RES_Get(&ref, RES_TYPE_STRING, 1000)), "from the stream");
  // 0x12345 does not fit in four digits, so the name keeps 2345 and the file BLOB2345.bin answers.
  RES_Release(&ref);
  // Only the low four hexadecimal digits of the id name the file.
  const uint8_t* blob = RES_Get(&ref, kBlob, 0x12345);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(RES_Size(ref), 3u);
  EXPECT_EQ(blob[2], 7);
  RES_Release(&ref);
}

TEST_F(ResCacheTest, LooseFilesServeAProgramWithoutStream) {
  Start(TextBytes("a program file with no resources appended"));
  WriteFile(DataPath("bin/bin.eng/tSTR0001.bin"), TextBytes("Quillometer"));

  // Without a stream the directory is empty, not an error, and lookups go on to the loose files.
  EXPECT_EQ(RES_DirectoryCount(), 0u);
  ResRef ref = nullptr;
  EXPECT_EQ(AsText(RES_Get(&ref, RES_TYPE_STRING, 1)), "Quillometer");
  RES_Release(&ref);
  EXPECT_EQ(RES_Get(&ref, RES_TYPE_STRING, 2), nullptr);
}

TEST_F(ResCacheTest, ListsTheDirectoryInStreamOrder) {
  StreamBuilder stream;
  // The id 70000 is above 65535, so it would come back changed if the directory kept only 16 bits.
  stream.AddString(3, "abc").Add(kBlob, 70000, Bytes(10));
  Start(stream.Build());

  ASSERT_EQ(RES_DirectoryCount(), 2u);
  FourCharCode type = 0;
  uint32_t id = 0, size = 0;
  ASSERT_TRUE(RES_DirectoryEntry(1, &type, &id, &size));
  EXPECT_EQ(type, kBlob);
  EXPECT_EQ(id, 70000u);
  EXPECT_EQ(size, 10u);
  // Indexes start at 0, so with two entries index 2 is the first one out of range.
  EXPECT_FALSE(RES_DirectoryEntry(2, &type, &id, &size));
}

// Each case damages a stream that holds 'tSTR' 1 "first", 2 "second" with
// the name 'scnd' for 2.
struct DamageCase {
  const char* what;
  // Runs on the bytes Build returned; the stream is passed along because it knows where the
  // directory and the bodies were placed.
  void (*damage)(Bytes& file, const StreamBuilder& stream);
  bool firstFound, secondFoundByName;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.what; }

// The last eight bytes of the file are the directory's offset and then its length, both
// big-endian. Here the offset is the file size, the first position past the end.
void DirectoryPastTheEnd(Bytes& file, const StreamBuilder&) { SetBe32(file, file.size() - 8, uint32_t(file.size())); }
void DirectoryLongerThanTheFile(Bytes& file, const StreamBuilder&) { SetBe32(file, file.size() - 4, 0x7FFFFFF0); }
// The three 16-byte entries take 48 bytes, and 0xFFFFFFF0 + 48 is 0x20 in 32 bits. A bounds check
// on that wrapped sum would accept the offset.
void DirectoryOffsetWraps(Bytes& file, const StreamBuilder&) { SetBe32(file, file.size() - 8, 0xFFFFFFF0); }
// A directory entry holds the body's offset at +8 and its length at +12. The new offset is still
// inside the file, but only 2 bytes remain for the 6 of "first" and its NUL.
void FirstBodyPastTheEnd(Bytes& file, const StreamBuilder& stream) {
  SetBe32(file, stream.directoryOffset() + 8, uint32_t(file.size() - 2));
}
void FirstBodyTooLong(Bytes& file, const StreamBuilder& stream) {
  // Added to the offset in 32 bits, this length wraps to 16 bytes before the body, so the end
  // would seem to lie inside the file.
  SetBe32(file, stream.directoryOffset() + 12, 0xFFFFFFF0);
}
void NameTableTruncated(Bytes& file, const StreamBuilder& stream) {
  const StreamBuilder::Placed& table = stream.placed().back();
  SetBe32(file, table.offset + 4, 24);  // two entries claimed, one present
}
void NameTableShorterThanItsHeader(Bytes& file, const StreamBuilder& stream) {
  // The name table is the third entry, hence 2 * 16. Six bytes cannot even hold the length field
  // at offset 4, which ends at byte 8.
  SetBe32(file, stream.directoryOffset() + 2 * 16 + 12, 6);
}

// A bad directory loses both resources, a bad first body only that one, and a bad name table only
// the lookup by name.
const DamageCase kDamageCases[] = {
    {"directory past the end", DirectoryPastTheEnd, false, false},
    {"directory longer than the file", DirectoryLongerThanTheFile, false, false},
    {"directory offset wraps", DirectoryOffsetWraps, false, false},
    {"body past the end", FirstBodyPastTheEnd, false, true},
    {"body longer than the file", FirstBodyTooLong, false, true},
    {"name table truncated", NameTableTruncated, true, false},
    {"name table shorter than its header", NameTableShorterThanItsHeader, true, false},
};

class ResDamageTest : public ResourceFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ResDamageTest, DamagedStreamsFailLookupsCleanly) {
  StreamBuilder stream;
  stream.AddString(1, "first").AddString(2, "second").Name(RES_TYPE_STRING, FCC("scnd"), 2);
  Bytes file = stream.Build();
  // Damage has to come after Build, which settles the offsets, and before Start, which puts the
  // file to use.
  GetParam().damage(file, stream);
  Start(file);

  ResRef ref = nullptr;
  EXPECT_EQ(RES_Get(&ref, RES_TYPE_STRING, 1) != nullptr, GetParam().firstFound);
  RES_Release(&ref);
  const uint8_t* second = RES_Get(&ref, RES_TYPE_STRING, FCC("scnd"));
  EXPECT_EQ(second != nullptr, GetParam().secondFoundByName);
  if (second) {
    EXPECT_EQ(AsText(second), "second");
  }
  RES_Release(&ref);
}

INSTANTIATE_TEST_SUITE_P(Streams, ResDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "body past the end" becomes "body_past_the_end". The cast matters
                           // because isalnum is undefined for negative char values.
                           for (char& c : name) c = std::isalnum(uint8_t(c)) ? c : '_';
                           return name;
                         });

}  // namespace
