/*
 * Compiles the statements of a menu bar into a binary body of header, pull-downs, items and
 * strings, linked by offsets from the body's start. ParseMenus first checks the statements and
 * builds the menus, adding named commands to the resource on the way. BarWriter then counts menus
 * and items to learn where each part begins, and writes the parts into separate buffers that it
 * joins at the end. The size constants must match the fields written, or the offsets point to the
 * wrong place.
 */
#include "menubar.h"

#include <string>

namespace rescomp {
namespace {

// Sum of the fields in WriteHeader: 16 bytes of window, then 2 + 2 + 2 + 4 + 2 + 4.
constexpr uint32_t kBarHeaderSize = 32;
// Sum of the fields in WritePullDown: 4 + 8 + 4 + 8 + 4 + 2 + 4.
constexpr uint32_t kPullDownSize = 34;
constexpr uint32_t kItemSize = 8;
constexpr uint32_t kNoCurrentMenu = 0xFFFF;
constexpr int64_t kWidestMenu = 1000;

struct MenuItem {
  uint32_t command;
  uint8_t shortcut;
  std::string text;
};

struct Menu {
  std::string title;
  uint32_t width;
  uint32_t titleWidth;
  std::vector<MenuItem> items;
};

// Decided by the text alone, so an item statement whose text is "-" also gets the separator's
// height.
bool IsSeparator(const MenuItem& item) { return item.text == "-"; }

uint32_t PullDownHeight(const Menu& menu) {
  uint32_t height = 0;
  for (const MenuItem& item : menu.items) height += IsSeparator(item) ? kSeparatorHeight : kItemHeight;
  return height;
}

// The reference points into the statement, which must outlive it. A missing token and one of
// another kind give the same error.
const std::string& TextAt(const Statement& statement, size_t at, const std::string& what) {
  if (at >= statement.tokens.size() || statement.tokens[at].kind != TokenKind::Text) {
    throw CompileError(statement.where, what + " must be a text");
  }
  return statement.tokens[at].value;
}

void RequireCount(const Statement& statement, size_t least, size_t most, const std::string& form) {
  // The keyword is counted too, so the limits are one higher than the number of operands.
  const size_t count = statement.tokens.size();
  if (count < least || count > most) throw CompileError(statement.where, "the statement is " + form);
}

Menu ParseMenu(const Statement& statement) {
  RequireCount(statement, 3, 4, "menu TEXT WIDTH [TITLE-WIDTH]");
  const std::vector<Token>& tokens = statement.tokens;
  Menu menu{TextAt(statement, 1, "the menu's title"), 0, 0, {}};
  menu.width = uint32_t(NumberIn(tokens[2], 1, kWidestMenu, statement.where, "the pull-down width"));
  // Without an explicit width the title's is estimated from its letters: "File" counts 5 + 2 + 2 +
  // 5 = 14, plus the padding.
  menu.titleWidth = tokens.size() == 4
                        ? uint32_t(NumberIn(tokens[3], 1, kWidestMenu, statement.where, "the title width"))
                        : EstimatedTextWidth(menu.title) + kTitlePadding;
  return menu;
}

uint8_t ParseShortcut(const Token& token, const Location& statement) {
  const std::string& letter = token.value;
  // Accepts one printable ASCII character other than a space. Its case is kept as written.
  if (token.kind != TokenKind::Word || letter.size() != 1 || letter[0] <= ' ' || letter[0] > '~') {
    throw CompileError(TokenLocation(token, statement), "a shortcut is one letter, not " + letter);
  }
  return uint8_t(letter[0]);
}

MenuItem ParseItem(const Statement& statement, Resource& resource) {
  RequireCount(statement, 4, 5, "item NAME NUMBER TEXT [LETTER]");
  const std::vector<Token>& tokens = statement.tokens;
  // A shortcut of 0 stands for none, and remains when the statement has no letter.
  MenuItem item{uint32_t(NumberIn(tokens[2], 0, 0xFFFF, statement.where, "the command number")), 0,
                TextAt(statement, 3, "the item's text")};
  if (tokens.size() == 5) item.shortcut = ParseShortcut(tokens[4], statement.where);
  // A name of - leaves the command unnamed: its number still goes into the item, but no entry is
  // added to the resource's commands.
  if (!IsWord(tokens[1], "-")) {
    const uint32_t name = RequireCode(tokens[1], statement.where, "the command's name");
    resource.commands.push_back(CommandName{name, item.command, statement.where});
  }
  return item;
}

MenuItem ParseSeparator(const Statement& statement) {
  RequireCount(statement, 2, 2, "separator NUMBER");
  return MenuItem{uint32_t(NumberIn(statement.tokens[1], 0, 0xFFFF, statement.where, "the separator's number")), 0,
                  "-"};
}

std::vector<Menu> ParseMenus(const std::vector<Statement>& body, Resource& resource) {
  std::vector<Menu> menus;
  for (const Statement& statement : body) {
    const Token& keyword = statement.tokens.front();
    if (IsWord(keyword, "menu")) {
      menus.push_back(ParseMenu(statement));
    } else if (!IsWord(keyword, "item") && !IsWord(keyword, "separator")) {
      throw CompileError(statement.where, "a menu bar holds menu, item and separator statements, not " + keyword.value);
    } else if (menus.empty()) {
      throw CompileError(statement.where, keyword.value + " before the first menu");
    } else {
      // Items belong to the menu opened last, hence the check for an earlier menu. A menu without
      // items is accepted.
      menus.back().items.push_back(IsWord(keyword, "item") ? ParseItem(statement, resource) : ParseSeparator(statement));
    }
  }
  // No statement can be blamed here, so the error names the resource itself.
  if (menus.empty()) throw CompileError(resource.where, "a menu bar needs a menu");
  return menus;
}

void WriteBounds(ByteWriter& out, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  out.U16(left);
  out.U16(top);
  out.U16(width);
  out.U16(height);
}

// The body in three parts written side by side: header and pull-downs, the
// items, the strings; offsets into the later parts are known up front.
class BarWriter {
 public:
  explicit BarWriter(std::vector<Menu> menus) : menus_(std::move(menus)) {
    size_t itemCount = 0;
    for (const Menu& menu : menus_) itemCount += menu.items.size();
    // Two menus with 3 and 1 items put the first item at 32 + 2 * 34 = 100 and the strings at 100
    // + 4 * 8 = 132.
    nextItem_ = kBarHeaderSize + kPullDownSize * uint32_t(menus_.size());
    stringsStart_ = nextItem_ + kItemSize * uint32_t(itemCount);
  }

  // Works once per writer: it advances the running offsets and moves the finished bytes out.
  Bytes Write() {
    WriteHeader();
    uint32_t titleLeft = 0;
    for (const Menu& menu : menus_) {
      WritePullDown(menu, titleLeft);
      // Titles stand side by side: widths of 30 and 40 put the second title at 30.
      titleLeft += menu.titleWidth;
    }
    // This order must match the constructor's arithmetic, which places items after the pull-downs
    // and strings after the items.
    head_.Append(items_.Data());
    head_.Append(strings_);
    return head_.Take();
  }

 private:
  void WriteHeader() {
    for (int window = 0; window < 4; ++window) head_.U32(0);
    head_.U16(0);  // attributes
    head_.U16(kNoCurrentMenu);
    head_.U16(0);  // current item
    head_.U32(0);  // command tick
    head_.U16(uint32_t(menus_.size()));
    head_.U32(0);  // menus: the pull-downs follow the header
  }

  void WritePullDown(const Menu& menu, uint32_t titleLeft) {
    head_.U32(0);  // window
    WriteBounds(head_, titleLeft, kPullDownTop, menu.width, PullDownHeight(menu));
    head_.U32(0);  // saved bits
    WriteBounds(head_, titleLeft, 0, menu.titleWidth, kTitleHeight);
    head_.U32(AddString(menu.title));
    head_.U16(uint32_t(menu.items.size()));
    // Items are written menu by menu in this same order, so the running offset stays in step:
    // after 3 items starting at 100, the next menu's begin at 124.
    head_.U32(nextItem_);
    nextItem_ += kItemSize * uint32_t(menu.items.size());
    for (const MenuItem& item : menu.items) {
      items_.U16(item.command);
      items_.U8(item.shortcut);
      // Fills the item up to kItemSize, putting the string offset at byte 4.
      items_.U8(0);
      items_.U32(AddString(item.text));
    }
  }

  // The offset the NUL-terminated text gets in the body.
  uint32_t AddString(const std::string& text) {
    // Taken before the text is added, so it points at the first character. Equal texts are stored
    // again each time.
    const uint32_t offset = stringsStart_ + uint32_t(strings_.size());
    strings_ += text;
    strings_ += '\0';
    return offset;
  }

  const std::vector<Menu> menus_;
  ByteWriter head_;
  ByteWriter items_;
  std::string strings_;
  uint32_t nextItem_ = 0;
  uint32_t stringsStart_ = 0;
};

// Approximate widths by class of letter; characters outside the lists, including bytes beyond
// ASCII, count 5.
uint32_t CharacterWidth(char c) {
  constexpr std::string_view kNarrow = "il!|.,:;'`";
  constexpr std::string_view kSlim = "fjrtI()[]{}\"1-";
  constexpr std::string_view kWide = "mwMW@%";
  if (c == ' ') return 3;
  if (kNarrow.find(c) != std::string_view::npos) return 2;
  if (kSlim.find(c) != std::string_view::npos) return 4;
  if (kWide.find(c) != std::string_view::npos) return 7;
  return 5;
}

}  // namespace

uint32_t EstimatedTextWidth(std::string_view text) {
  uint32_t width = 0;
  for (const char c : text) width += CharacterWidth(c);
  return width;
}

void CompileMenuBar(const std::vector<Statement>& body, Resource& resource) {
  // Parsing finishes before any writing, so a faulty statement throws while the resource's body is
  // still unchanged.
  resource.body = BarWriter(ParseMenus(body, resource)).Write();
}

}  // namespace rescomp
