// The readable form of layout expressions: each source compiles to exactly
// the postfix tokens of its raw form, and its mistakes are errors at their
// line and column.
#include <string>

#include "rescomp_support.h"

namespace {

using namespace std::string_literals;
using rescomp_test::BodyOf;
using rescomp_test::ErrorOf;
using rescomp_test::FormWith;
using rescomp_test::Record;

// Both spellings of a line go through the same FormWith wrapper and the compiled bodies are
// compared, so the raw form serves as the expected value.
TEST(RescompExpression, ReadableFormCompilesToTheRawTokens) {
  struct Case {
    std::string readable;
    std::string raw;
  };
  // Operands come first and their operator after them: 1 + 2 * 3 gives #1 #2 #3 * +, as the
  // product is finished before the sum. In a ternary the ? follows the middle value and the :
  // follows the last one, so 1 ? 2 : 3 gives #1 #2 ? #3 :. Anchors and the Tag functions go before
  // their argument instead. The raw token of mult is '#___'.
  const Case cases[] = {
      // the shapes forms use
      {"Rect (Auto, Prvb + 2, Parw > 150 ? 20 : 15, Auto)", "Rect Auto Prvb #2 + Parw #150 > #20 ? #15 : Auto"},
      {"Cord (right(Prvl - 4), Prvt)", "Cord Rgt@ Prvl #4 - Prvt"},
      {"Rect (Auto, Auto, Parw, (Parh - 48) mult Fnth)", "Rect Auto Auto Parw Parh #48 - Fnth '#___'"},
      {"Iden (Auto)", "Iden Auto"},
      {"Rect (Auto, Tagb(Hist) + 2, Tagr(Hist) - Prvl, Auto)", "Rect Auto Tagb Hist #2 + Tagr Hist Prvl - Auto"},
      // precedence, loosest first: | & < > + - then * / % mult
      {"Rect (1 + 2 * 3)", "Rect #1 #2 #3 * +"},
      {"Rect ((1 + 2) * 3)", "Rect #1 #2 + #3 *"},
      {"Rect (1 * 2 + 3)", "Rect #1 #2 * #3 +"},
      {"Rect (1 - 2 - 3, 8 / 4 / 2)", "Rect #1 #2 - #3 - #8 #4 / #2 /"},
      {"Rect (8 / 2 % 3 mult 2)", "Rect #8 #2 / #3 % #2 '#___'"},
      {"Rect (1 < 2 + 3, 1 + 2 > 3)", "Rect #1 #2 #3 + < #1 #2 + #3 >"},
      {"Rect (1 & 2 < 3, 1 | 2 & 3)", "Rect #1 #2 #3 < & #1 #2 #3 & |"},
      {"Rect (1 & 2 | 3 & 4)", "Rect #1 #2 & #3 #4 & |"},
      // the ternary binds loosest and groups to the right
      {"Rect (1 | 2 ? 3 : 4)", "Rect #1 #2 | #3 ? #4 :"},
      {"Rect (Parw > 150 ? 20 : Parw > 100 ? 10 : 5)", "Rect Parw #150 > #20 ? Parw #100 > #10 ? #5 : :"},
      {"Rect (1 ? 2 ? 3 : 4 : 5)", "Rect #1 #2 #3 ? #4 : ? #5 :"},
      {"Rect ((1 ? 2 : 3) + 4)", "Rect #1 #2 ? #3 : #4 +"},
      {"Rect (1 ? 2 + 3 : 4 * 5)", "Rect #1 #2 #3 + ? #4 #5 * :"},
      {"Rect (" + std::string(62, '(') + "1" + std::string(62, ')') + ")", "Rect #1"},
      // negative numbers are number tokens, not subtractions
      {"Rect (-1, -32768, 32767, 0)", "Rect #-1 #-32768 #32767 #0"},
      {"Rect (3 - -5, -5 + 2, 3--5)", "Rect #3 #-5 - #-5 #2 + #3 #-5 -"},
      {"Rect (- 7, 007)", "Rect #-7 #7"},
      // anchors, every named value, controls by quoted or numeric code
      {"Rect (bottom(Parb), center(Parw / 2), middle(Midl))", "Rect Bot@ Parb Cen@ Parw #2 / Mid@ Midl"},
      {"Rect (right(Prvr) - 2)", "Rect Rgt@ Prvr #2 -"},
      {"Rect (AMin, AMax, AStd, Rght, Botm, Cntr, Parl, Part, Parr, Prvw, Prvh, Scle, Hide, Show)",
       "Rect AMin AMax AStd Rght Botm Cntr Parl Part Parr Prvw Prvh Scle Hide Show"},
      {"Rect (Tagl('Res?'), Tagt(1234), Tagw(a$_!), Tagh ( Hist ))",
       "Rect Tagl 'Res?' Tagt '1234' Tagw a$_! Tagh Hist"},
      // blanks are free, a comment may follow
      {"Rect (Prvb+2,Parw*Scle)", "Rect Prvb #2 + Parw Scle *"},
      {"Rect ( Auto , ( ( Prvb ) ) )  # the comment", "Rect Auto Prvb"},
  };
  for (const Case& c : cases) {
    // Puts the source line into a failure's report, as the checks in the loop share one place in
    // the code.
    SCOPED_TRACE(c.readable);
    EXPECT_EQ(BodyOf(FormWith(c.readable)), BodyOf(FormWith(c.raw)));
  }
}

// Spells out the bytes themselves, because the comparison of the two forms would not notice a
// mistake that both share.
TEST(RescompExpression, ReadableFormGivesTheTokenBytes) {
  // A number is '#_' and two big-endian bytes, so 150 becomes 00 96 and 20 becomes 00 14; an
  // operator is filled up to four bytes with underscores. The s suffix keeps the zero bytes, at
  // which a plain C string would end. A hex escape takes in any hex digits that follow it, so take
  // care when changing the character after one.
  EXPECT_EQ(BodyOf(FormWith("Rect (Auto, Prvb + 2, Parw > 150 ? 20 : 15, Auto)")),
            Record("FORM", "RectAutoPrvb#_\0\x02+___Parw#_\0\x96>___#_\0\x14?___#_\0\x0F:___Auto"s));
  // The ends of the 16-bit range in two's complement: -1 is FF FF, -32768 is 80 00 and 32767 is 7F
  // FF.
  EXPECT_EQ(BodyOf(FormWith("Font (-1, -32768, 32767, 9 mult 3)")),
            Record("FORM", "Font#_\xFF\xFF#_\x80\0#_\x7F\xFF#_\0\x09#_\0\x03#___"s));
  // Rgt@ stands before its whole argument, while the minus follows its two operands. The
  // parentheses leave no bytes behind.
  EXPECT_EQ(BodyOf(FormWith("Cord (right(Prvl - 4), Tagt(Hist))")),
            Record("FORM", "CordRgt@Prvl#_\0\x04-___TagtHist"s));
}

TEST(RescompExpression, ARecordsReadableIdenIsCheckedLikeTheRawOne) {
  // ErrorOf returns an empty text when the source compiles. FormWith makes a resource numbered 5,
  // so 5 agrees with it and 6 does not.
  EXPECT_EQ(ErrorOf(FormWith("Iden (5)")), "");
  EXPECT_EQ(ErrorOf(FormWith("Iden (6)")), "test.res:2: 'Iden' #6 is not the resource's number 5");
  EXPECT_EQ(ErrorOf(FormWith("Iden (6 - 1)")), "");  // an expression, not the number element
}

TEST(RescompExpression, MistakesAreErrorsAtLineAndColumn) {
  struct Case {
    std::string line;
    // Only the start of the expected error, so a row may leave out the end of a long message, as
    // the one for 24575 does.
    std::string message;
  };
  // An error at the end of a line is placed one column past its last character, 11 for "Rect
  // (Auto". The numbers 24320 to 24575 have 0x5F, an underscore, as their high byte; 24415, or 5F
  // 5F, would give exactly the bytes of the mult token. The last two rows hold very long input:
  // nesting must stop at a fixed depth, here at column 71, rather than use up the stack, and a run
  // of minus signs must fail at the first one.
  const Case cases[] = {
      {"Rect (Auto, Prvb +)", "test.res:2: column 19: expected a value, not ')'"},
      {"Rect ()", "test.res:2: column 7: expected a value, not ')'"},
      {"Rect (Auto,)", "test.res:2: column 12: expected a value, not ')'"},
      {"Rect (Auto", "test.res:2: column 11: expected , or ) after a value, not the end of the line"},
      {"Rect (Auto Auto)", "test.res:2: column 12: expected , or ) after a value, not 'Auto'"},
      {"Rect (Auto) Auto", "test.res:2: column 13: nothing may follow the closing ), not 'Auto'"},
      {"Rect (1 ? 2)", "test.res:2: column 12: expected : to go with ?, not ')'"},
      {"Rect (1 : 2)", "test.res:2: column 9: expected , or ) after a value, not ':'"},
      {"Rect ((1 + 2, 3)", "test.res:2: column 13: expected ) to close the ( at column 7, not ','"},
      {"Rect ((1 + 2)", "test.res:2: column 14: expected , or ) after a value, not the end of the line"},
      {"Rect (32768)", "test.res:2: column 7: a number lies from -32768 to 32767, not 32768"},
      {"Rect (-32769)", "test.res:2: column 8: a number lies from -32768 to 32767, not -32769"},
      {"Rect (99999999999)", "test.res:2: column 7: a number lies from -32768 to 32767, not 99999999999"},
      {"Rect (24320)", "test.res:2: column 7: a layout number cannot be 24320: its high byte would read as '_'"},
      {"Rect (24575)", "test.res:2: column 7: a layout number cannot be 24575"},
      {"Rect (-Prvl)", "test.res:2: column 7: a minus sign before a value stands only before a number, not before 'Prvl'"},
      {"Rect (--1)", "test.res:2: column 7: a minus sign before a value stands only before a number, not before '-'"},
      {"Rect (Modl)", "test.res:2: column 7: 'Modl' is not a layout value"},
      {"Rect (mult 2)", "test.res:2: column 7: 'mult' is not a layout value"},
      {"Rect (2x)", "test.res:2: column 7: '2x' is not a layout value"},
      {"Rect (Rgt@ Prvl)", "test.res:2: column 7: 'Rgt@' is written as a function: right(value)"},
      {"Rect (right Prvl)", "test.res:2: column 13: expected ( after right, not 'Prvl'"},
      {"Rect (right(Prvl, 2)", "test.res:2: column 17: expected ) to close right(, not ','"},
      {"Rect (Tagl Hist)", "test.res:2: column 12: expected ( after Tagl: Tagl(CODE), not 'Hist'"},
      {"Rect (Tagl(His))", "test.res:2: column 12: Tagl takes the four-character code of a control, not 'His'"},
      {"Rect (Tagl(Hist + 2))", "test.res:2: column 17: expected ) to close Tagl(, not '+'"},
      {"Rect (#5)", "test.res:2: column 7: '#' cannot stand in a layout expression"},
      {"Rect (Auto;)", "test.res:2: column 11: ';' cannot stand in a layout expression"},
      {"Rect (Auto, \"x\")", "test.res:2: column 13: a text cannot stand in a layout expression"},
      {"Rect (Auto, { )", "test.res:2: column 13: { cannot stand in a layout expression"},
      {"Rect (Auto, 'Auto')", "test.res:2: column 13: expected a value, not 'Auto'"},
      {"Rect (" + std::string(100000, '(') + "1", "test.res:2: column 71: the expression nests too deep"},
      {"Rect (" + std::string(50000, '-') + "1", "test.res:2: column 7: a minus sign before a value stands only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string error = ErrorOf(FormWith(c.line));
    // With a start position of 0, rfind tests only the beginning of the error. It returns 0 on a
    // match and npos otherwise, also when the source compiled and the error is empty.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

}  // namespace
