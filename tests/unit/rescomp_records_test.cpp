// The resource compiler's source level: lexical rules, the 8-bit text, and
// the bytes of each element shape of a tagged record.
#include <string>
#include <vector>

#include "rescomp_support.h"
#include "text.h"

namespace {

using namespace std::string_literals;
using rescomp_test::BodyOf;
using rescomp_test::ErrorOf;
using rescomp_test::FormWith;
using rescomp_test::Record;
using rescomp_test::Text;

// Two kinds of mapping are covered. U+00E9, U+00FF and the no-break space U+00A0 keep their value
// as a single byte, while the euro sign U+20AC becomes 0x80 and the bullet U+2022 becomes 0x95, as
// in Windows-1252.
TEST(RescompText, ConvertsUtf8ToTheProgramsText) {
  const rescomp::Location where{"t.res", 3};
  EXPECT_EQ(rescomp::ToProgramText("Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\xA2 \xC3\xBF", where), "Caf\xE9 \x80 \x95 \xFF");
  EXPECT_EQ(rescomp::ToProgramText("\xC2\xA0", where), "\xA0");
}

// Refusals come in two kinds: well-formed characters that have no place, and malformed bytes.
// U+2122 is refused although Windows-1252 has it, so the accepted set is narrower than that code
// page. The malformed cases include a lead byte cut short, a surrogate (ED A0 80 would be U+D800)
// and FF, which no UTF-8 text contains.
TEST(RescompText, RefusesWhatTheProgramsTextCannotHold) {
  const rescomp::Location where{"t.res", 3};
  struct Case {
    std::string utf8;
    std::string message;
  };
  const Case cases[] = {
      {"\xC4\x85", "t.res:3: character U+0105 has no place in the program's 8-bit text"},
      {"\xC2\x85", "t.res:3: character U+0085 has no place"},  // a C1 control: 0x85 means another character
      {"\xE2\x84\xA2", "t.res:3: character U+2122"},
      {"\xC3", "t.res:3: malformed UTF-8"},
      {"\xC0\xA9", "t.res:3: malformed UTF-8"},  // an overlong form of ')'
      {"\xED\xA0\x80", "t.res:3: malformed UTF-8"},
      {"\xFF", "t.res:3: malformed UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    try {
      rescomp::ToProgramText(c.utf8, where);
      // Reached only when the conversion returns instead of throwing; without it a wrongly
      // accepted text would pass unnoticed.
      ADD_FAILURE() << "converted";
    } catch (const rescomp::CompileError& error) {
      // rfind from position 0 can match only at the start, so each expected message is a prefix:
      // file and line must lead it, and the wording after it stays free.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

TEST(RescompLexer, TextsRunOverLinesAndCommentsEndThem) {
  // The source opens with a UTF-8 byte order mark and uses CRLF line ends, and neither may reach
  // the body. The three quoted pieces join with nothing between them, even across the blank line,
  // so the space before "two" comes from inside the first piece. A # within quotes is text, \x41
  // gives A, and the body ends with one NUL.
  const std::string source =
      "\xEF\xBB\xBF# a string\r\n"
      "resource tSTR Help 5   # trailing comment\r\n"
      "  text \"one # not a comment \"\r\n"
      "       \"two\\t\\\"q\\\"\\\\\\x41\\n\"\r\n"
      "\r\n"
      "       \"\xE2\x82\xAC\"\r\n"
      "end\r\n";
  EXPECT_EQ(BodyOf(source), "one # not a comment two\t\"q\"\\A\n\x80\0"s);
}

// Pieces join only when each starts a new line. Two on one line remain two tokens, which the text
// statement then rejects.
TEST(RescompLexer, SeveralTextsOnOneLineStaySeparate) {
  EXPECT_NE(ErrorOf("resource tSTR Help 5\n  text \"a\" \"b\"\nend\n").find("test.res:2: the statement is text TEXT"),
            std::string::npos);
}

TEST(RescompLexer, ErrorsNameTheLine) {
  struct Case {
    std::string source;
    std::string message;
  };
  const Case cases[] = {
      {"resource tSTR a 1\n  text \"open\nend\n", "test.res:2: text without its closing quote"},
      {"resource tSTR a 1\n  text \"\\q\"\nend\n", "test.res:2: unknown escape \\q"},
      {"resource tSTR a 1\n  text \"\\x4\"\nend\n", "test.res:2: \\x needs two hexadecimal digits"},
      {"resource tSTR a 1\n  text \"a\\x00b\"\nend\n", "test.res:2: a text cannot hold a NUL byte"},
      {"\n\nresource tSTR 'abc' 1\n", "test.res:3: a code has four characters"},
      {"resource tSTR a 1\n  text \"x\"\n     \"\xC4\x85\"\nend\n", "test.res:3: character U+0105"},
      {"text \"x\"\n", "test.res:1: expected a resource statement, not text"},
      {"resource tSTR Name 1\n  text \"x\"\n", "test.res:1: resource without its end"},
      {"resource tSTR Name 1\n  text \"x\"\nend now\n", "test.res:3: end stands alone on its line"},
      {"resource tSTR Name\nresource tSTR Nam2\nend\n", "test.res:1: resource without its end"},
      {"resource tSTR Name 70000\n  text \"x\"\nend\n", "test.res:1: the resource id must lie from 0 to 65535"},
      {"resource tSTR Name 1\n  text \"x\"\n  text \"y\"\nend\n", "test.res:2: this resource's body is one text"},
      {"resource TTBL - 1\nend\n", "test.res:1: the name table 'TTBL' is made by the compiler"},
      {"resource tver - 1\n  version 2\nend\n", "test.res:2: version takes nothing after it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // ErrorOf returns "" for a source that compiles, and rfind then gives npos, so a missing error
    // fails here as well as a wrong one.
    EXPECT_EQ(ErrorOf(c.source).rfind(c.message, 0), 0u) << ErrorOf(c.source);
  }
}

TEST(RescompRecords, EachShapeHasItsBytes) {
  struct Case {
    std::string line;
    std::string bytes;
  };
  // The s suffix keeps the NUL bytes, at which a plain literal would be cut off. Numbers written
  // with # become "#_" and 16 bits, high byte first; plain numbers become 32 bits. Texts get a NUL
  // and then zeros up to a multiple of four, so "abcd" takes eight bytes. Edat's length counts its
  // padding: five bytes give 8. Short layout tokens are filled with underscores. "\x01" is split
  // from "AutoAMax" because the A would extend the hex escape.
  const Case cases[] = {
      {"Iden #5", "Iden#_\0\x05"s},
      {"Font #-1", "Font#_\xFF\xFF"s},
      {"Maxc #0x7FFF", "Maxc#_\x7F\xFF"s},
      {"Dflt 0", "Dflt\0\0\0\0"s},
      {"Escp 0x100", "Escp\0\0\x01\0"s},
      {"Dflt -2", "Dflt\xFF\xFF\xFF\xFE"s},
      {"Kmtg ab$!", "Kmtgab$!"s},
      {"Kmtg '1234'", "Kmtg1234"s},
      {"Kmtg '\\x00\\x01 \\''", "Kmtg\0\x01 '"s},
      {"Modl", "Modl"s},
      {"'Usbl'", "Usbl"s},
      {"Text \"\"", "Text\0\0\0\0"s},
      {"Text \"abc\"", "Textabc\0"s},
      {"Text \"abcd\"", "Textabcd\0\0\0\0"s},
      {"Rect #0 #1 Auto AMax", "Rect#_\0\0#_\0\x01" "AutoAMax"s},
      {"Rect Parw #150 > #20 ? #15 : '#___'", "RectParw#_\0\x96>___#_\0\x14?___#_\0\x0F:___#___"s},
      {"Edat bytes 01 fe 7F", "Edat\0\0\0\x04\x01\xFE\x7F\0"s},
      {"Edat bytes", "Edat\0\0\0\0"s},
      {"Edat bytes 01 02 03 04\n  05", "Edat\0\0\0\x08\x01\x02\x03\x04\x05\0\0\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(BodyOf(FormWith(c.line)), Record("FORM", c.bytes));
  }
}

TEST(RescompRecords, BlocksCountWhatTheyHoldAndFEndStandsWhereWritten) {
  const std::string source = FormWith(
      "Iden #5\n"
      "FBeg\n"
      "TITL {\n"
      "  Text \"Tip\"\n"
      "}\n"
      "BTNS {\n"
      "  Text \"&OK\"\n"
      "  LABL {\n"
      "  }\n"
      "  FEnd\n"
      "}");
  // A block's length covers its content but not its own tag and length. TITL holds Text and
  // "Tip\0", 4 + 4 = 8. BTNS holds 8 for its text, 8 for the empty LABL and 4 for FEnd, which
  // makes 20, or 0x14.
  EXPECT_EQ(BodyOf(source), Record("FORM", "Iden#_\0\x05" "FBeg" "TITL\0\0\0\x08Text" "Tip\0"
                                           "BTNS\0\0\0\x14" "Text&OK\0" "LABL\0\0\0\0" "FEnd"s));
}

TEST(RescompRecords, MalformedElementsAreErrorsAtTheirLine) {
  struct Case {
    std::string lines;
    std::string message;
  };
  const Case cases[] = {
      {"Dflt", "test.res:2: 'Dflt' is a code element: it takes one code or number"},
      {"Dflt 1 2", "test.res:2: 'Dflt' is a code element"},
      {"Dflt #1", "test.res:2: the value of 'Dflt' must be a number, not #1"},
      {"Modl 1", "test.res:2: 'Modl' is a flag: it takes no value"},
      {"TITL", "test.res:2: 'TITL' is a block: its line is 'TITL' {"},
      {"Text 5", "test.res:2: a 'Text' element holds one text"},
      {"Modl {", "test.res:2: 'Modl' is a flag"},
      {"Rect", "test.res:2: 'Rect' is a layout expression: it needs a value"},
      {"Rect 5", "test.res:2: 5 is not a layout token"},
      {"Rect Modl", "test.res:2: Modl is not a layout token"},
      {"Rect #70000", "test.res:2: a layout number must lie from -32768 to 65535"},
      {"Rect #24400", "test.res:2: a layout number cannot be 24400: its high byte would read as '_'"},
      {"Rect Tagl", "test.res:2: 'Tagl' needs the code of a control after it"},
      {"Edat bytes 0G", "test.res:2: 'Edat' holds raw data"},
      {"Edat 01", "test.res:2: 'Edat' holds raw data"},
      {"abc", "test.res:2: an element's tag must be a four-character code, not abc"},
      {"}", "test.res:2: } without {"},
      {"TITL {\n Text \"x\"", "test.res:2: 'TITL' block without its closing }"},
      {"TITL {\n Text \"x\" }\n}", "test.res:3: a 'Text' element holds one text"},
      {"TITL {\n} Modl", "test.res:3: } stands alone on its line"},
      {"Iden #6", "test.res:2: 'Iden' #6 is not the resource's number 5"},
      {"Tagg Name", "test.res:2: 'Tagg' 'Name' names the record, but the resource has no name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(ErrorOf(FormWith(c.lines)).rfind(c.message, 0), 0u) << ErrorOf(FormWith(c.lines));
  }
}

TEST(RescompRecords, ControlReferencesNameControlsOfTheSameRecord) {
  // Order within the record does not matter: Lstg names a LIST that comes later, and Tagl names a
  // PTRG that came before.
  const std::string controls =
      "PTRG {\n  Tagg trig\n  Lstg list\n}\n"
      "LIST {\n  Tagg list\n  Rect Tagl trig #0 Auto Auto\n}\n"
      "PTRG {\n  Lstg 3\n}\n";  // a list number, not a name
  EXPECT_EQ(ErrorOf(FormWith(controls)), "");
  EXPECT_TRUE(rescomp_test::Compile(FormWith(controls)).front().warnings.empty());
  // A misspelt name after Lstg is an error, whereas the same mistake in a layout expression only
  // warns.
  EXPECT_EQ(ErrorOf(FormWith("PTRG {\n  Tagg trig\n  Lstg lsit\n}")),
            "test.res:4: no control of this record has the 'Tagg' 'lsit'");
}

// The reader skips a layout pair whose control the form lacks, so the
// build warns and still writes the pair.
TEST(RescompRecords, ALayoutReferenceToAMissingControlIsAWarning) {
  // Both layout notations are checked, the plain token list and the parenthesised form. Tagb(list)
  // finds its control, so only tirg and Hist are reported, in source order.
  const std::string source = FormWith(
      "LIST {\n  Tagg list\n  Rect Tagl tirg #0 Auto Auto\n}\n"
      "LIST {\n  Rect (Auto, Tagb(list) + 2, Tagr(Hist) - Prvl, Auto)\n}");
  EXPECT_EQ(ErrorOf(source), "");
  const std::vector<rescomp::Resource> resources = rescomp_test::Compile(source);
  ASSERT_EQ(resources.size(), 1u);
  std::vector<std::string> warnings;
  for (const rescomp::Warning& warning : resources.front().warnings) warnings.push_back(rescomp::Describe(warning));
  const std::vector<std::string> expected = {
      "test.res:4: warning: no control of this record has the 'Tagg' 'tirg'; the layout skips the reference",
      "test.res:7: warning: no control of this record has the 'Tagg' 'Hist'; the layout skips the reference",
  };
  EXPECT_EQ(warnings, expected);
  EXPECT_NE(Text(resources.front().body).find("RectTagltirg#_\0\0AutoAuto"s), std::string::npos);
}

// At the top level of a record, outside its blocks, Tagg has to repeat the name in the resource
// statement.
TEST(RescompRecords, ARecordsOwnTaggIsItsName) {
  EXPECT_EQ(ErrorOf("resource ALRT aRem 72\n  Iden #72\n  Tagg aRem\nend\n"), "");
  EXPECT_EQ(ErrorOf("resource ALRT aRem 72\n  Tagg aRen\nend\n"),
            "test.res:2: 'Tagg' 'aRen' differs from the resource's name 'aRem'");
}

}  // namespace
