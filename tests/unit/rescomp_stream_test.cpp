// The resource compiler's stream: numbers, names, references, the name
// table, the directory and trailer, and records as the program reads them.
#include <algorithm>
#include <ctime>
#include <string>

#include "file/tagged.h"
#include "rescomp_support.h"
#include "vocabulary.h"

namespace {

using namespace std::string_literals;
using rescomp::Bytes;
using rescomp::DirectoryEntry;
using rescomp::Fcc;
using rescomp::NameEntry;
using rescomp_test::Compile;
using rescomp_test::ErrorOf;
using rescomp_test::ErrorOfAll;
using rescomp_test::kSettings;
using rescomp_test::Text;

struct Built {
  Bytes file;  // the program file: base bytes of program, then the stream
  // Directory and names are read back from the finished file, so the tests see what a reader would
  // find and not the compiler's own lists.
  std::vector<DirectoryEntry> directory;
  std::vector<NameEntry> names;

  // The result points into directory, so it is valid only while this Built lives and the vector is
  // unchanged; nullptr means no such entry.
  const DirectoryEntry* Find(rescomp::FourCharCode type, uint32_t id) const {
    const auto at = std::find_if(directory.begin(), directory.end(),
                                 [&](const DirectoryEntry& e) { return e.type == type && e.id == id; });
    return at == directory.end() ? nullptr : &*at;
  }
  std::string BodyOf(rescomp::FourCharCode type, uint32_t id) const {
    const DirectoryEntry* entry = Find(type, id);
    // Entry offsets already include the base, so they index file directly. A missing entry gives
    // "(none)", which makes a failed comparison readable.
    return entry ? std::string(file.begin() + entry->offset, file.begin() + entry->offset + entry->size) : "(none)";
  }
};

// Compiles each source on its own, joins the resources in order and assembles them into one
// stream. All sources carry the default file name here; tests that check which file an error names
// use ErrorOfAll instead.
Built Build(const std::vector<std::string>& sources, uint32_t base = 0) {
  std::vector<rescomp::Resource> all;
  for (const std::string& source : sources) {
    std::vector<rescomp::Resource> more = Compile(source);
    all.insert(all.end(), more.begin(), more.end());
  }
  Built built;
  // The filler stands for the program in front of the stream. AssembleStream gets the same base,
  // because its offsets must count these bytes although it does not write them.
  built.file.assign(base, 0xEE);
  const Bytes stream = rescomp::AssembleStream(all, kSettings, base);
  built.file.insert(built.file.end(), stream.begin(), stream.end());
  built.directory = rescomp::ReadDirectory(built.file);
  built.names = rescomp::ReadNameTable(built.file, built.directory);
  return built;
}

// An empty id leaves the number to the compiler. The result is a complete three-line resource, so
// calls can be joined with + and the line numbers stay easy to work out.
std::string String(const std::string& name, const std::string& id = "") {
  return "resource tSTR " + name + " " + id + "\n  text \"" + name + "\"\nend\n";
}

// Numbers given in any source are set aside before free ones are handed out. aaaa gets 1001
// because the later bbbb claims 1000, and cccc skips 1002 because dddd claims it in the second
// source. ffff continues with 1004, while eeee starts at 1000 since ALRT has its own count.
TEST(RescompStream, AssignsTheLowestFreeNumberFromThousandPerType) {
  const Built built = Build({String("aaaa") + String("bbbb", "1000") + String("cccc"),
                             String("dddd", "1002") + "resource ALRT eeee\nend\n" + String("ffff")});
  // Taking the name as a reference to five chars keeps the literal's array type for Fcc: four
  // characters and the NUL. A name that is not found gives 0, which no expectation below uses.
  auto idOf = [&](const char(&name)[5]) {
    const auto at = std::find_if(built.names.begin(), built.names.end(),
                                 [&](const NameEntry& e) { return e.name == Fcc(name); });
    return at == built.names.end() ? 0u : at->id;
  };
  EXPECT_EQ(idOf("aaaa"), 1001u);
  EXPECT_EQ(idOf("bbbb"), 1000u);
  EXPECT_EQ(idOf("cccc"), 1003u);
  EXPECT_EQ(idOf("dddd"), 1002u);
  EXPECT_EQ(idOf("eeee"), 1000u);
  EXPECT_EQ(idOf("ffff"), 1004u);
  EXPECT_EQ(built.BodyOf(Fcc("tSTR"), 1003), "cccc\0"s);
}

// The statement gives no number, so Iden is compared with the one the compiler assigns, here 1000
// as the first free number.
TEST(RescompStream, ARecordsIdenTakesTheAssignedNumber) {
  EXPECT_EQ(ErrorOf("resource ALRT aaaa\n  Iden #1000\nend\n"), "");
  EXPECT_EQ(ErrorOf("resource ALRT aaaa\n  Iden #999\nend\n"), "test.res:2: 'Iden' #999 is not the resource's number 1000");
}

TEST(RescompStream, DuplicateNumbersAreErrorsThatNameBothPlaces) {
  EXPECT_EQ(ErrorOfAll({String("aaaa", "5"), "\n" + String("bbbb", "5")}),
            "more1.res:2: 'tSTR' 5 is already defined at test.res:1");
  EXPECT_EQ(ErrorOf("resource DATE - 0\n  build-date\nend\nresource DATE - 0\n  build-date\nend\n"),
            "test.res:4: 'DATE' 0 is already defined at test.res:1");
  EXPECT_EQ(ErrorOf(String("aaaa", "5") + "resource ALRT aaaa 5\nend\n"), "");  // another type
}

// Names need not be unique within a type: the table keeps one entry for each combination of type,
// name and number. The count of 1 also rules out doubled entries.
TEST(RescompStream, ANameMayServeSeveralResourcesOfAType) {
  const std::string alerts = "resource ALRT Res? 62\n  Tagg Res?\nend\nresource ALRT Res? 66\n  Tagg Res?\nend\n";
  const Built built = Build({alerts});
  EXPECT_EQ(std::count(built.names.begin(), built.names.end(), NameEntry{Fcc("ALRT"), Fcc("Res?"), 62}), 1);
  EXPECT_EQ(std::count(built.names.begin(), built.names.end(), NameEntry{Fcc("ALRT"), Fcc("Res?"), 66}), 1);
}

// Named menu items enter the table as 'MITM', directly after the menu bar that holds them. Menus,
// separators, items named - and the unnamed tSTR 4 leave no entry. UNDO 243 occurs in both menu
// bars but is listed once, at its first place. aaaa with number 2 comes last of the sources'
// names, so the order is not by number. The version the compiler adds follows with a name of 0.
TEST(RescompStream, TheNameTableListsNamesAndCommandsInSourceOrder) {
  const std::string source =
      String("zzzz", "3") + "resource tSTR - 4\n  text \"no name\"\nend\n" +
      "resource MBAR Main 32\n  menu \"Tools\" 64\n    item EXIT 33 \"Exit\"\n    separator 34\n"
      "    item - 35 \"Unnamed\"\n  menu \"Edit\" 50\n    item UNDO 243 \"Undo\" U\nend\n"
      "resource MBAR ACCT 248\n  menu \"Edit\" 50\n    item UNDO 243 \"Undo\" U\nend\n" +
      String("aaaa", "2");
  const Built built = Build({source});
  const std::vector<NameEntry> expected = {
      {Fcc("tSTR"), Fcc("zzzz"), 3},  {Fcc("MBAR"), Fcc("Main"), 32}, {Fcc("MITM"), Fcc("EXIT"), 33},
      {Fcc("MITM"), Fcc("UNDO"), 243}, {Fcc("MBAR"), Fcc("ACCT"), 248}, {Fcc("tSTR"), Fcc("aaaa"), 2},
      {Fcc("tver"), 0, 1},
  };
  EXPECT_EQ(built.names, expected);
}

// Repeating a command with the same name is allowed, as UNDO shows in the test above; a second
// name for number 33 is not, even in another menu bar.
TEST(RescompStream, ACommandNumberKeepsOneName) {
  const std::string source =
      "resource MBAR Main 32\n  menu \"Tools\" 64\n    item EXIT 33 \"Exit\"\nend\n"
      "resource MBAR Edit 33\n  menu \"Edit\" 64\n    item Quit 33 \"Quit\"\nend\n";
  EXPECT_EQ(ErrorOf(source), "test.res:7: command 33 is already named 'EXIT' at test.res:3");
}

TEST(RescompStream, ReferencesMustNameAnExistingResource) {
  struct Case {
    std::string element;
    std::string target;
  };
  // The tag decides which type is searched: Mntg looks among MBAR, Hptg among tSTR, Imag among
  // BMAP, and Goto and Popu among FORM.
  const Case cases[] = {
      {"Mntg Mani", "resource MBAR Mani 32\n  menu \"T\" 10\nend\n"},
      {"Hptg Help", String("Help", "9")},
      {"Imag @FIL", "resource BMAP @FIL 7\nend\n"},
      {"Goto Main", "resource FORM Main 28\nend\n"},
      {"Popu tNew", "resource FORM tNew 15\nend\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const std::string form = "resource FORM Refs 5\n  Tagg Refs\n  " + c.element + "\nend\n";
    EXPECT_EQ(ErrorOfAll({c.target, form}), "");
    const std::string error = ErrorOf(form);
    EXPECT_EQ(error.rfind("test.res:3: no '", 0), 0u) << error;
  }
  EXPECT_EQ(ErrorOf("resource FORM - 5\n  Mntg Mani\nend\n"), "test.res:2: no 'MBAR' resource is named 'Mani'");
  // Numbers are not looked up: neither 32 nor 0 exists here, yet the form compiles.
  EXPECT_EQ(ErrorOf("resource FORM - 5\n  Mntg 32\n  Hptg 0\nend\n"), "");  // numbers, not names
  // A resource with the right name but the wrong type does not satisfy the reference.
  EXPECT_EQ(ErrorOfAll({"resource tSTR Mani 32\n  text \"\"\nend\n", "resource FORM - 5\n  Mntg Mani\nend\n"}),
            "more1.res:2: no 'MBAR' resource is named 'Mani'");
}

// A key mapping set is declared by a line "LOC:" and its name in the key
// mapping text, the 'tSTR' named 'KMAP'; the other lines map keys in sets.
TEST(RescompStream, KeyMappingsNameASetTheKeyMappingTextDeclares) {
  // Only the four characters after "LOC:" form the name, so the "- " behind File is ignored. Main
  // stands on a MAP line and Late follows "xLOC:", where LOC: does not begin the line, so neither
  // is declared.
  const std::string keys =
      "resource tSTR KMAP\n  text \"LOC:File- \\n\"\n       \"MAP@Main:SCUP=PUP - \\n\"\n"
      "       \"xLOC:Late\\nLOC:Edit\"\nend\n";
  const auto form = [](const std::string& element) { return "resource FORM - 5\n  " + element + "\nend\n"; };
  EXPECT_EQ(ErrorOfAll({keys, form("Kmtg File")}), "");
  EXPECT_EQ(ErrorOfAll({keys, form("Kmtg Edit")}), "");  // the last line needs no line end
  EXPECT_EQ(ErrorOf(form("Kmtg 0\n  Kmtg 0xFFFF")), "");  // numbers, not names
  const std::string undeclared = " (a line \"LOC:\" and the set's name in the 'tSTR' named 'KMAP')";
  EXPECT_EQ(ErrorOfAll({keys, form("Kmtg Main")}), "more1.res:2: no key mapping text declares the set 'Main'" + undeclared);
  EXPECT_EQ(ErrorOfAll({keys, form("Kmtg Late")}), "more1.res:2: no key mapping text declares the set 'Late'" + undeclared);
  EXPECT_EQ(ErrorOf(form("Kmtg File")), "test.res:2: no key mapping text declares the set 'File'" + undeclared);
  EXPECT_EQ(ErrorOf("resource tSTR KMAQ\n  text \"LOC:File\"\nend\n" + form("Kmtg File")),
            "test.res:5: no key mapping text declares the set 'File'" + undeclared);
}

TEST(RescompStream, OffsetsCountFromTheStartOfTheProgramFile) {
  // An odd base makes any rounding of offsets visible.
  const uint32_t base = 1001;
  const Built built = Build({String("aaaa", "7") + String("bbbb", "8")}, base);
  const Bytes& file = built.file;
  const size_t size = file.size();
  // The file ends with a 12-byte trailer: "TRES", the directory's offset and its size, both 32
  // bits with the high byte first. The directory lies directly before the trailer, so offset, size
  // and 12 add up to the file's length.
  ASSERT_EQ(Text(Bytes(file.end() - 12, file.end() - 8)), "TRES");
  const uint32_t directory = BE_Read32(&file[size - 8]);
  const uint32_t directorySize = BE_Read32(&file[size - 4]);
  EXPECT_EQ(directory + directorySize + 12, size);
  // Five entries of 16 bytes: the name table, the two strings, and the version and build stamp
  // that the compiler adds.
  ASSERT_EQ(built.directory.size(), 5u);
  EXPECT_EQ(directorySize, 16u * 5);
  EXPECT_EQ(built.directory.front().type, Fcc("TTBL"));
  EXPECT_EQ(built.directory.front().id, 1u);
  // Walks the bodies from the base on, each starting where the one before it ended. The name table
  // takes 8 bytes of header and three names of 12 bytes, 44 in all, so the second entry starts at
  // 1045. The last body must end where the directory begins.
  uint32_t next = base;
  for (const DirectoryEntry& entry : built.directory) {
    EXPECT_EQ(entry.offset, next) << rescomp::QuoteCode(entry.type);  // packed, no alignment
    next += entry.size;
  }
  EXPECT_EQ(next, directory);
  EXPECT_EQ(built.BodyOf(Fcc("tSTR"), 8), "bbbb\0"s);
  // Each name takes 12 bytes: type, name and number. The build stamp has no entry in the table,
  // while the version has one with an empty name.
  EXPECT_EQ(built.BodyOf(Fcc("TTBL"), 1),
            rescomp_test::Record("TTBL", "tSTRaaaa\0\0\0\x07tSTRbbbb\0\0\0\x08tver\0\0\0\0\0\0\0\x01"s));
}

TEST(RescompStream, EmptySourcesStillGiveNameTableVersionAndStamp) {
  const Built built = Build({});
  ASSERT_EQ(built.directory.size(), 3u);
  EXPECT_EQ(built.BodyOf(Fcc("tver"), 1), "1.00.00\0"s);
  // The stamp's 14 characters are followed by two NULs, 16 bytes in all, whereas the version's
  // seven characters get a single one.
  EXPECT_EQ(built.BodyOf(Fcc("DATE"), 0), "03/01/10-09:54\0\0"s);
  EXPECT_EQ(built.BodyOf(Fcc("TTBL"), 1), rescomp_test::Record("TTBL", "tver\0\0\0\0\0\0\0\x01"s));
}

TEST(RescompStream, SourcesMayGiveVersionAndStampThemselves) {
  const Built built = Build({"resource DATE - 0\n  build-date\nend\nresource tver - 1\n  version\nend\n"});
  // Still three entries: the compiler adds a version or a stamp only when the sources have none.
  // DATE directly follows the name table because the source gives it first.
  ASSERT_EQ(built.directory.size(), 3u);
  EXPECT_EQ(built.directory[1].type, Fcc("DATE"));
  EXPECT_EQ(built.BodyOf(Fcc("tver"), 1), "1.00.00\0"s);
  EXPECT_EQ(built.BodyOf(Fcc("DATE"), 0), "03/01/10-09:54\0\0"s);
}

TEST(RescompStream, ReadingRefusesAFileWithoutAStream) {
  EXPECT_THROW(rescomp::ReadDirectory(Bytes(40, 0)), rescomp::ToolError);
  Bytes lying = Build({}).file;
  // This is the last byte of the directory's offset in the trailer. The three bodies take 20 + 8 +
  // 16 = 44 bytes, so the offset rises from 44 to 60, and 60 + 48 + 12 exceeds the file's 104
  // bytes.
  lying[lying.size() - 5] += 16;  // a directory one entry longer than the file holds
  EXPECT_THROW(rescomp::ReadDirectory(lying), rescomp::ToolError);
}

// The first part has one digit and the others at most two, which are filled to two, so an accepted
// version is always seven characters long. Signs, empty parts, a missing or fourth part and
// trailing characters give nullopt.
TEST(RescompStream, VersionTextHasTheFormNineDotNinetyNine) {
  EXPECT_EQ(rescomp::VersionText("1.0.0"), "1.00.00");
  EXPECT_EQ(rescomp::VersionText("1.00.00"), "1.00.00");
  EXPECT_EQ(rescomp::VersionText("9.99.99"), "9.99.99");
  for (const char* bad : {"10.0.0", "1.100.0", "1.0", "1.0.0x", "1.-1.0", "", "1..0", "1.0.0.0"}) {
    EXPECT_EQ(rescomp::VersionText(bad), std::nullopt) << bad;
  }
}

TEST(RescompStream, BuildStampHasTwoDigitsEach) {
  std::tm time{};
  // tm_year counts from 1900 and tm_mon from 0, so 110 and 2 mean March 2010. The stamp puts month
  // before day and keeps the last two digits of the year.
  time.tm_year = 110;
  time.tm_mon = 2;
  time.tm_mday = 1;
  time.tm_hour = 9;
  time.tm_min = 54;
  EXPECT_EQ(rescomp::BuildStamp(time), "03/01/10-09:54");
  time.tm_year = 126;
  time.tm_mon = 11;
  time.tm_mday = 31;
  time.tm_hour = 23;
  time.tm_min = 5;
  EXPECT_EQ(rescomp::BuildStamp(time), "12/31/26-23:05");
}

// The records rescomp writes, walked by the program's own reader: every
// element comes back with the shape and value the source gave it.
TEST(RescompStream, TheProgramsReaderReadsEveryElementAsWritten) {
  const std::string source =
      "resource ALRT aRem 72\n  Iden #72\n  Conf\n  Tagg aRem\n  Dflt 0\n  Escp 1\n  FBeg\n"
      "  TITL {\n    Text \"Confirmation\"\n  }\n  LIST {\n    Tagg list\n    Rect Prvr #4 + Tagt list Auto\n"
      "    Edat bytes 01 02 03 04 05\n  }\n  BTNS {\n    Text \"&Delete\"\n    Text \"&Cancel\"\n    FEnd\n  }\nend\n";
  const std::string body = rescomp_test::BodyOf(source);
  const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
  ResTagCursor record;
  ASSERT_TRUE(RES_TagOpen(&record, bytes, uint32_t(body.size()), FCC("ALRT")));
  std::vector<std::string> seen;
  // A stack of cursors replaces recursion: the top one is the innermost open block, and finishing
  // it resumes the block around it.
  std::vector<ResTagCursor> walks = {record};
  ResTagElement element;
  while (!walks.empty()) {
    // The reader returns false both at the end and on bad data; only the damaged flag tells the
    // two apart.
    if (!RES_TagNext(&walks.back(), &element)) {
      EXPECT_FALSE(walks.back().damaged);
      walks.pop_back();
      continue;
    }
    std::string line = rescomp::QuoteCode(element.tag);
    switch (element.shape) {
      case RES_TAG_NUMBER:
        line += " #" + std::to_string(element.number);
        break;
      case RES_TAG_CODE:
        line += " " + std::to_string(element.code);
        break;
      case RES_TAG_TEXT:
        line += " \"" + std::string(element.text) + "\"";
        break;
      case RES_TAG_DATA:
      case RES_TAG_EXPRESSION:
        line += " " + std::to_string(element.contentSize);
        break;
      case RES_TAG_BLOCK:
        // The block's own line is still added to seen after the switch, before the next round
        // reads its first child, so parents precede their content.
        walks.push_back(RES_TagEnter(element));
        break;
      case RES_TAG_FLAG:
        break;
    }
    seen.push_back(line);
  }
  // Rect holds six tokens of four bytes, Prvr, #4, +, Tagt, list and Auto, which gives 24. Edat's
  // five bytes count as 8 with their padding. The end of a block leaves no line.
  const std::vector<std::string> expected = {
      "'Iden' #72", "'Conf'", "'Tagg' " + std::to_string(FCC("aRem")), "'Dflt' 0", "'Escp' 1", "'FBeg'",
      "'TITL'", "'Text' \"Confirmation\"", "'LIST'", "'Tagg' " + std::to_string(FCC("list")), "'Rect' 24", "'Edat' 8", "'BTNS'", "'Text' \"&Delete\"",
      "'Text' \"&Cancel\"", "'FEnd'",
  };
  EXPECT_EQ(seen, expected);
}

// The compiler and the program each have their own table of shapes, and records are readable only
// while the two agree. The enums are separate types, so each pair is spelled out. RES_TAG_NUMBER
// has no partner, so a tag alone must not yield it, not even 'Iden'.
TEST(RescompStream, ElementShapesAgreeWithTheProgramsReader) {
  const char* const tags[] = {"Text", "Edat", "TITL", "BENT", "Tagg", "Lstg", "Vldn", "Iden", "Rect",
                              "Edep", "Conf", "FEnd", "Usbl", "Tagl", "Auto", "ABCd"};
  for (const char* tag : tags) {
    const uint32_t code = BE_Read32(reinterpret_cast<const uint8_t*>(tag));
    const ResTagShape programs = RES_TagShapeOf(code);
    const rescomp::Shape ours = rescomp::ShapeOf(code);
    const bool agree = (ours == rescomp::Shape::Text && programs == RES_TAG_TEXT) ||
                       (ours == rescomp::Shape::Data && programs == RES_TAG_DATA) ||
                       (ours == rescomp::Shape::Block && programs == RES_TAG_BLOCK) ||
                       (ours == rescomp::Shape::Code && programs == RES_TAG_CODE) ||
                       (ours == rescomp::Shape::Expression && programs == RES_TAG_EXPRESSION) ||
                       (ours == rescomp::Shape::Flag && programs == RES_TAG_FLAG);
    EXPECT_TRUE(agree) << tag;
  }
  // Only agreement is tested, not the answer itself. The list includes codes such as Modl, which a
  // layout refuses, so both sides must also reject alike.
  for (const char* token : {"Auto", "Prvr", "Tagl", "+___", "#___", "Hide", "Rgt@", "Modl", "Text"}) {
    const uint32_t code = BE_Read32(reinterpret_cast<const uint8_t*>(token));
    EXPECT_EQ(rescomp::IsExpressionToken(code), RES_TagIsExpressionToken(code)) << token;
  }
}

}  // namespace
