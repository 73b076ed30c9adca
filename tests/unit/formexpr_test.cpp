/*
 * Tests the evaluator for the layout expressions of form controls, which are written in postfix
 * order: values are pushed on a stack and operators take them off again. Tokens turns readable
 * words into the 32-bit tokens the evaluator reads, and Context supplies fixed surroundings, so
 * that each expected number can be worked out by hand. Most cases sit in one table; the full stack
 * and single numbers have tests of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/form/formexpr.h"

namespace {

// Tokens written as in a source: "#150" a number, "+" an operator, a name
// of four characters as itself.
std::vector<uint32_t> Tokens(std::initializer_list<std::string_view> words) {
  std::vector<uint32_t> tokens;
  for (std::string_view word : words) {
    // The check for '_' keeps the operator "#___" out of the numbers; it goes to the last branch
    // as a four-character name.
    if (word.size() > 1 && word[0] == '#' && word[1] != '_') {
      const int value = std::stoi(std::string(word.substr(1)));
      // Only the low 16 bits carry the number: 150 becomes 0x0096 and -4 becomes 0xFFFC.
      tokens.push_back((uint32_t('#') << 24) | (uint32_t('_') << 16) | (uint32_t(value) & 0xFFFF));
    } else if (word.size() == 1) {
      tokens.push_back((uint32_t(uint8_t(word[0])) << 24) | 0x5F5F5F);
    } else {
      // Reads four characters without checking the length, so a name in a test must have at least
      // four.
      tokens.push_back((uint32_t(uint8_t(word[0])) << 24) | (uint32_t(uint8_t(word[1])) << 16) |
                       (uint32_t(uint8_t(word[2])) << 8) | uint32_t(uint8_t(word[3])));
    }
  }
  return tokens;
}

// Knows a single control, whose right edge is 10 + 100 = 110 and bottom edge 20 + 50 = 70.
bool FindHist(const void*, FourCharCode tag, FormRect* out) {
  if (tag != FCC("Hist")) return false;
  *out = FormRect{10, 20, 100, 50};
  return true;
}

FormExprContext Context(int32_t unitScale, FormRect parent) {
  FormExprContext context{};
  context.parent = parent;
  // Its right edge is 5 + 60 = 65 and its bottom edge 30 + 16 = 46, as the previous-edge case
  // expects.
  context.previous = FormRect{5, 30, 60, 16};
  // A scale of 256 leaves numbers as they are; 384 makes them half as large again, so 150 becomes
  // 225 and 15 becomes 22, with the half dropped.
  context.unitScale = unitScale;
  context.fontHeight = 13;
  context.scale = 100;
  context.geometry = true;
  context.findControl = FindHist;
  return context;
}

struct Case {
  const char* what;
  std::vector<uint32_t> tokens;
  int32_t unitScale;
  std::vector<int32_t> values;  // the entries from the bottom
  std::vector<uint16_t> flags;  // of those entries, when the case checks them
  bool hidden = false;
};

const FormRect kPortrait{0, 0, 240, 320};

class FormExprTableTest : public ::testing::TestWithParam<Case> {};

TEST_P(FormExprTableTest, Evaluates) {
  const Case& c = GetParam();
  FormExprResult result;
  FORM_Evaluate(c.tokens.data(), c.tokens.size(), Context(c.unitScale, kPortrait), &result);
  // ASSERT, since the loops below index the entries by the expected count.
  ASSERT_EQ(result.count, c.values.size()) << c.what;
  for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(result.entries[i].value, c.values[i]) << c.what << " entry " << i;
  for (size_t i = 0; i < c.flags.size(); ++i) EXPECT_EQ(result.entries[i].flags, c.flags[i]) << c.what << " flags " << i;
  EXPECT_EQ(result.hidden, c.hidden) << c.what;
}

// In the whole-lines case, 48 scales to 72 and 320 - 72 = 248; the largest multiple of the font
// height 13 within that is 19 * 13 = 247. In the conditionals the parent's width of 240 is
// compared with 225, which holds, and then with 300, which does not.
const Case kCases[] = {
    {"0 and 1 are pixels, 150 is 225 pixels at U 384", Tokens({"#0", "#1", "#150"}), 384, {0, 1, 225}, {}},
    {"the same at U 512", Tokens({"#150", "#2"}), 512, {300, 4}, {}},
    {"negative numbers are pixels", Tokens({"#-4", "#-150"}), 384, {-4, -150}, {}},
    {"Auto 1 + is one pixel right of the automatic place", Tokens({"Auto", "#1", "+"}), 384, {1}, {FORM_VALUE_AUTO}},
    {"the conditional takes a when the condition holds",
     Tokens({"Parw", "#150", ">", "#20", "?", "#15", ":"}), 384, {30}, {}},
    {"and b when it does not", Tokens({"Parw", "#200", ">", "#20", "?", "#15", ":"}), 384, {22}, {}},
    {"Show in a held condition is shown", Tokens({"#1", "Show", "?", "Hide", ":"}), 384, {0}, {}, false},
    {"Show in a failed condition hides", Tokens({"#0", "Show", "?", "#5", ":"}), 384, {0}, {}, true},
    {"Hide as the other value hides", Tokens({"#0", "#5", "?", "Hide", ":"}), 384, {0}, {}, true},
    {"the multiple-of operator makes whole lines",
     Tokens({"Parh", "#48", "-", "Fnth", "#___"}), 384, {247}, {}},
    {"a zero divisor leaves the left value", Tokens({"#40", "#0", "/", "#40", "#0", "%", "#40", "#0", "#___"}), 256,
     {40, 40, 40}, {}},
    {"an operator short of operands is skipped", Tokens({"+", "#10", "-"}), 256, {10}, {}},
    {"comparisons give 1 or 0", Tokens({"#2", "#3", "<", "#2", "#3", ">"}), 256, {1, 0}, {}},
    {"and, or, product, quotient", Tokens({"#12", "#10", "&", "#12", "#3", "|", "#6", "#7", "*", "#7", "#2", "/"}),
     256, {8, 15, 42, 3}, {}},
    {"previous edges", Tokens({"Prvl", "Prvt", "Prvw", "Prvh", "Prvr", "Prvb"}), 384, {5, 30, 60, 16, 65, 46}, {}},
    {"the parent's right and bottom are its size", Tokens({"Parl", "Part", "Parr", "Parb"}), 384, {0, 0, 240, 320}, {}},
    {"a control named by its tag", Tokens({"Tagr", "Hist", "Tagb", "Hist"}), 384, {110, 70}, {}},
    {"a tag that is not there pushes nothing", Tokens({"#2", "Tagr", "Nope", "+", "#3"}), 256, {2, 3}, {}},
    {"Rgt@ marks the next value and the sum keeps it",
     Tokens({"Rgt@", "Prvl", "#4", "-"}), 256, {1}, {FORM_VALUE_RIGHT}},
    {"auto variants and anchors", Tokens({"AMin", "AMax", "AStd", "Rght", "Botm", "Cntr", "Midl"}), 256,
     {0, 0, 0, 0, 0, 0, 0},
     {0x30, 0x50, 0x90, 0x11, 0x12, 0x14, 0x18}},
    {"the flag words of the operands are joined", Tokens({"Rght", "Midl", "+"}), 256, {0}, {0x19}},
    {"Scle is the scale less 20", Tokens({"Scle", "Fnth"}), 256, {80, 13}, {}},
    {"values stay bounded", Tokens({"#32767", "#32767", "*", "#32767", "*", "#-32768", "#32767", "*", "#32767", "*"}),
     256, {1 << 20, -(1 << 20)}, {}},
    {"an unknown token ends the run", Tokens({"#2", "Junk", "#3"}), 256, {2}, {}},
    {"a pair token without its code ends the run", Tokens({"#2", "Tagl"}), 256, {2}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormExprTableTest, ::testing::ValuesIn(kCases));

TEST(FormExprTest, TheStackStopsAtItsNineteenthEntry) {
  std::vector<uint32_t> tokens;
  // 25 pushes are more than the stack holds, so the run has to end while numbers are still coming.
  for (int i = 0; i < 25; ++i) tokens.push_back(Tokens({"#1"})[0]);
  tokens.push_back(Tokens({"+"})[0]);
  FormExprResult result;
  FORM_Evaluate(tokens.data(), tokens.size(), Context(256, kPortrait), &result);
  EXPECT_EQ(result.count, FORM_STACK_MAX);
  // Had the operator run, the top two ones would have become a single 2.
  EXPECT_EQ(result.entries[FORM_STACK_MAX - 1].value, 1) << "the operator after the overflow is not applied";
}

TEST(FormExprTest, SingleValuesAreNeverScaled) {
  const std::vector<uint32_t> tokens = Tokens({"#150"});
  // No context is passed, so there is no unit scale to apply; an empty expression gives 0.
  EXPECT_EQ(FORM_EvaluateNumber(tokens.data(), tokens.size()), 150);
  EXPECT_EQ(FORM_EvaluateNumber(nullptr, 0), 0);
}

}  // namespace
