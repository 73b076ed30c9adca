/*
 * Reads a tagged form record into a Form and its list of controls. FORM_Read walks the top level
 * and hands each element to a Reader, which tries it as a property of the form, then as a colour,
 * then as a link between a trigger and a list, and takes any block left over as a control. Single
 * numbers go through the layout expression machine, while rectangles are kept as tokens for the
 * layout. Links are applied only after the walk, when all controls exist. Damage anywhere is
 * collected in flags and makes the whole read fail at the end.
 */
#include "gui/form/formread.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "file/tagged.h"
#include "gui/form/formexpr.h"
#include "gui/form/guimodule.h"
#include "gui/layout/formlayout.h"
#include "machine/debug.h"

namespace {

constexpr int32_t kMaxCharsDefault = 32767;
constexpr int32_t kMessageFont = 1;

struct FlagElement {
  FourCharCode tag;
  uint32_t bit;
};

// Some bits have two tags, such as Laln and Lanc or SAll and GSek, and either one sets the bit.
constexpr FlagElement kControlFlags[] = {
    {FCC("Ovlp"), CTL_FLAG_OVERLAP},       {FCC("Nonu"), CTL_FLAG_UNUSABLE},
    {FCC("Nfrm"), CTL_FLAG_NO_FRAME},      {FCC("Bfrm"), CTL_FLAG_BOLD_FRAME},
    {FCC("Laln"), CTL_FLAG_LEFT},          {FCC("Lanc"), CTL_FLAG_LEFT},
    {FCC("Raln"), CTL_FLAG_RIGHT},         {FCC("Ranc"), CTL_FLAG_RIGHT},
    {FCC("Dsze"), CTL_FLAG_DIALOG_SIZE},   {FCC("Fsze"), CTL_FLAG_FIXED_SIZE},
    {FCC("Mlin"), CTL_FLAG_MULTI_LINE},    {FCC("Nedt"), CTL_FLAG_NOT_EDITABLE},
    {FCC("Numb"), CTL_FLAG_NUMERIC},       {FCC("Undr"), CTL_FLAG_UNDERLINED},
    {FCC("Bscr"), CTL_FLAG_SCROLL_BAR},    {FCC("Bsel"), CTL_FLAG_SELECTION_BAR},
    {FCC("SAll"), CTL_FLAG_SELECT_ALL},    {FCC("GSek"), CTL_FLAG_SELECT_ALL},
    {FCC("Slct"), CTL_FLAG_SELECTED},      {FCC("NTap"), CTL_FLAG_NO_TAP},
    {FCC("Shft"), CTL_FLAG_NO_TAP},        {FCC("Rfrm"), CTL_FLAG_ROUNDED},
    {FCC("Slnt"), CTL_FLAG_SILENT},        {FCC("Invt"), CTL_FLAG_INVERTED},
    {FCC("Mask"), CTL_FLAG_MASKED},        {FCC("UDrw"), CTL_FLAG_USER_DRAWN},
    {FCC("Nprv"), CTL_FLAG_NO_PREVIOUS},
};

// Elements whose code is the target of what the control does. KDwn is missing because it carries a
// number and is read on its own.
constexpr FourCharCode kBehaviours[] = {
    FCC("Goto"), FCC("Lstg"), FCC("Popu"), FCC("CPck"), FCC("DPck"), FCC("TPck"), FCC("CtTx"), FCC("CpTx"),
    FCC("PsTx"), FCC("SlTx"), FCC("UnTx"), FCC("HpTx"), FCC("Keyb"), FCC("Rtrn"), FCC("Scup"), FCC("Scdn"),
    FCC("Vlup"), FCC("Vldn"),
};

struct ColorElement {
  FourCharCode tag;
  FormColor slot;
};

constexpr ColorElement kColors[] = {
    {FCC("FOCO"), FORM_COLOR_BODY},       {FCC("TICO"), FORM_COLOR_TITLE}, {FCC("BGCO"), FORM_COLOR_BACKGROUND},
    {FCC("FGCO"), FORM_COLOR_FOREGROUND}, {FCC("FRCO"), FORM_COLOR_FRAME}, {FCC("FLCO"), FORM_COLOR_FILL},
    {FCC("TXCO"), FORM_COLOR_TEXT},
};

struct FormFlag {
  FourCharCode tag;
  uint32_t option;
};

constexpr FormFlag kFormFlags[] = {
    {FCC("Modl"), FORM_OPTION_MODAL},
    {FCC("Save"), FORM_OPTION_SAVE},
    {FCC("NoFX"), FORM_OPTION_NO_FX},
    {FCC("Info"), FORM_OPTION_INFORMATION},
    {FCC("Conf"), FORM_OPTION_CONFIRMATION},
    {FCC("Warn"), FORM_OPTION_WARNING},
    {FCC("Errr"), FORM_OPTION_ERROR},
};

// Kinds whose first caption may mark a key letter with '&'.
bool ButtonKind(FourCharCode kind) { return kind == FCC("BUTN") || kind == FCC("BTNS") || kind == FCC("PUSH"); }

// Kinds that get a frame margin by themselves; a field's margin also depends on its being
// editable, which SetMargins decides.
bool FramedKind(FourCharCode kind) {
  return kind == FCC("BTNS") || kind == FCC("BUTN") || kind == FCC("CLST") || kind == FCC("LIST") ||
         kind == FCC("PUSH") || kind == FCC("REPT");
}

bool DataOnlyKind(FourCharCode kind) { return kind == FCC("FSTR") || kind == FCC("PLST") || kind == FCC("FBMP"); }

std::vector<uint32_t> TokensOf(const ResTagElement& element) {
  // Bytes beyond the last whole word are ignored: 10 bytes give 2 tokens.
  std::vector<uint32_t> tokens(element.contentSize / 4);
  for (size_t i = 0; i < tokens.size(); ++i) tokens[i] = BE_Read32(element.content + 4 * i);
  return tokens;
}

// The first value of a single-value element, and whether it was Auto.
int32_t NumberOf(const ResTagElement& element, bool* isAuto = nullptr) {
  const std::vector<uint32_t> tokens = TokensOf(element);
  FormExprResult result;
  // The empty context has geometry off, so numbers come out unscaled, and no way to find other
  // controls. An empty run yields 0 and is not Auto.
  FORM_Evaluate(tokens.data(), tokens.size(), FormExprContext{}, &result);
  if (isAuto) *isAuto = result.count > 0 && (result.entries[0].flags & FORM_VALUE_AUTO);
  return result.count > 0 ? result.entries[0].value : 0;
}

// "#RRGGBB"; false for anything else.
bool ParseColor(std::string_view text, uint32_t* color) {
  // Exactly seven characters; "#FF8000" gives 0xFF8000. The caller's colour is written only when
  // all six digits are good.
  if (text.size() != 7 || text[0] != '#') return false;
  uint32_t value = 0;
  for (char c : text.substr(1)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // Letters count from 10 in either case: 'B' becomes 'b' - 'a' + 10 = 11.
    value = value * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  *color = value;
  return true;
}

// The first text of a block, or none; damaged when the block's content lies.
const char* FirstText(const ResTagElement& block, uint32_t* length, bool* damaged) {
  ResTagCursor cursor = RES_TagEnter(block);
  ResTagElement element;
  const char* first = nullptr;
  // Goes on after the first text has been found, so that damage further along the block is still
  // noticed. The pointer returned goes into the record and is good only as long as the record is.
  while (RES_TagNext(&cursor, &element)) {
    if (element.shape == RES_TAG_TEXT && !first) {
      *length = element.textLength;
      first = element.text;
    }
  }
  *damaged |= cursor.damaged;
  return first;
}

// Removes the first '&' of a button's caption; the letter after it is the
// button's key.
void TakeKeyLetter(FormControl* control, std::string* caption) {
  const size_t at = caption->find('&');
  if (at == std::string::npos) return;
  // "Save &As" becomes "Save As" with key letter 'a' at position 5. An '&' at the very end is
  // removed but gives no key.
  caption->erase(at, 1);
  if (at < caption->size()) {
    control->keyLetter = char(std::tolower(static_cast<unsigned char>((*caption)[at])));
    control->keyLetterAt = int16_t(std::min<size_t>(at, INT16_MAX));
  }
}

// The state of one read. damaged is only ever set, never cleared, so one bad block is enough to
// fail the form.
struct Reader {
  Form* form;
  uint32_t options;
  int32_t nextSequence = FORM_FIRST_SEQUENCE;
  bool inChildren = false;  // between FBeg and FEnd
  bool damaged = false;     // a block's content lied about a length
  // The numbers of a trigger and its list, kept until the end because the link may stand in the
  // record before the controls it names.
  struct ListLink {
    int32_t trigger, list;
  };
  std::vector<ListLink> listLinks;

  bool Wants(uint32_t option) const { return (options & option) != 0; }

  void ReadControlElement(FormControl* control, const ResTagElement& element) {
    const FourCharCode tag = element.tag;
    if (element.shape == RES_TAG_TEXT) {
      // Each text adds a caption. When texts are not wanted it is still used up here, so it is not
      // taken for another element.
      if (Wants(FORM_READ_TEXTS)) control->texts.emplace_back(element.text, element.textLength);
      return;
    }
    bool isAuto = false;
    switch (tag) {
      case FCC("Iden"): {
        const int32_t id = NumberOf(element, &isAuto);
        // Auto gives the control the number it was created with.
        control->id = isAuto ? control->sequence : id;
        return;
      }
      case FCC("Tagg"): control->tag = element.code; return;
      case FCC("Rect"): control->geometryTokens = TokensOf(element); return;
      case FCC("Cord"):
        control->geometryTokens = TokensOf(element);
        // Cord gives only the position; two Auto tokens are added for width and height, so the
        // layout can treat it like a Rect.
        control->geometryTokens.insert(control->geometryTokens.end(), {FCC("Auto"), FCC("Auto")});
        return;
      case FCC("Font"): control->font = NumberOf(element); return;
      case FCC("Maxc"): control->maxChars = NumberOf(element); return;
      case FCC("Grup"): control->group = NumberOf(element); return;
      case FCC("DMax"): control->dragMax = NumberOf(element); return;
      case FCC("DNob"): control->dragKnob = NumberOf(element); return;
      case FCC("Bmap"): control->bitmap = NumberOf(element); return;
      case FCC("KDwn"):
        control->behaviour = tag;
        control->target = uint32_t(NumberOf(element));
        return;
      case FCC("Imag"): control->image = element.code; return;
      case FCC("TabU"): control->tabUp = element.code; return;
      case FCC("TabD"): control->tabDown = element.code; return;
      case FCC("TabL"): control->tabLeft = element.code; return;
      case FCC("TabR"): control->tabRight = element.code; return;
      case FCC("Tbtg"):
        control->tabPage = element.code;
        // A control on a tab page starts out hidden.
        if (Wants(FORM_READ_FLAGS)) control->flags |= CTL_FLAG_HIDDEN;
        return;
      case FCC("Chek"): control->value = 1; return;
      case FCC("FEnd"): inChildren = false; return;
      default: break;
    }
    if (std::find(std::begin(kBehaviours), std::end(kBehaviours), tag) != std::end(kBehaviours)) {
      // A control has room for one behaviour and one target, so the last such element in its block
      // wins.
      control->behaviour = tag;
      control->target = element.code;
      return;
    }
    for (const FlagElement& flag : kControlFlags) {
      if (flag.tag != tag) continue;
      if (Wants(FORM_READ_FLAGS)) control->flags |= flag.bit;
      // The value is set even when the caller did not ask for flags. A tag found in none of the
      // tables is ignored.
      if (tag == FCC("Slct")) control->value = 1;
      return;
    }
  }

  FormControl NewControl(FourCharCode kind) {
    FormControl control{};
    control.kind = kind;
    // The sequence number advances for every control read, kept or not, and serves as the id until
    // an Iden element replaces it.
    control.sequence = nextSequence++;
    control.id = control.sequence;
    control.keyLetterAt = -1;
    if (kind == FCC("FELD") || kind == FCC("VDRG") || kind == FCC("HDRG")) control.maxChars = kMaxCharsDefault;
    if (kind == FCC("MESS")) control.font = kMessageFont;
    return control;
  }

  void SetMargins(FormControl* control) const {
    const bool editableField = control->kind == FCC("FELD") && !(control->flags & CTL_FLAG_NOT_EDITABLE);
    // An editable field counts as framed, and Nfrm takes the margin from any kind. This relies on
    // the control's flags being complete.
    const bool framed = (FramedKind(control->kind) || editableField) && !(control->flags & CTL_FLAG_NO_FRAME);
    control->mx = control->my = framed ? 1 : 0;
  }

  // The later captions of a row of buttons become buttons of their own.
  void ExpandButtonRow(const FormControl& first) {
    // Captions beyond FORM_BUTTONS_MAX get no button.
    const size_t captions = std::min<size_t>(first.texts.size(), FORM_BUTTONS_MAX);
    for (size_t n = 1; n < captions; ++n) {
      FormControl button = first;
      button.item = int32_t(n + 1);
      // These numbers do not come from nextSequence, which is not advanced for the added buttons;
      // the step sets them apart.
      button.sequence = first.sequence + int32_t(n) + FORM_BUTTON_SEQUENCE_STEP;
      button.id = button.sequence;
      // The tag stays with the first button, otherwise a search by tag could meet several.
      button.tag = 0;
      button.texts = {first.texts[n]};
      // The copy carries the first caption's key letter, which must go before this button's own
      // caption is examined.
      button.keyLetter = 0;
      button.keyLetterAt = -1;
      TakeKeyLetter(&button, &button.texts[0]);
      button.tabLeft = FourCharCode(n);
      // Neighbours are named by their place counted from 1. Of three buttons the second gets left
      // 1 and right 3, and the third left 2 and right 0, which is none.
      button.tabRight = n + 1 < captions ? FourCharCode(n + 2) : 0;
      form->controls.push_back(std::move(button));
    }
  }

  void ReadControl(const ResTagElement& block) {
    FormControl control = NewControl(block.tag);
    ResTagCursor cursor = RES_TagEnter(block);
    ResTagElement element;
    while (RES_TagNext(&cursor, &element)) ReadControlElement(&control, element);
    damaged |= cursor.damaged;
    // Set whether or not flags were asked for, since these kinds hold data and should not count in
    // the placing of others.
    if (DataOnlyKind(control.kind)) control.flags |= CTL_FLAG_NO_PREVIOUS | CTL_FLAG_OVERLAP;
    if (control.kind == FCC("TITL")) {
      control.flags |= CTL_FLAG_NO_PREVIOUS | CTL_FLAG_OVERLAP;
      // The title comes from the control's first text, so it stays unset when texts are not read.
      if (!control.texts.empty()) form->title = control.texts[0];
      form->options |= FORM_OPTION_TITLE;
    }
    // Done after the whole block, as the elements that remove a frame may stand anywhere in it.
    SetMargins(&control);
    const bool buttonRow = control.kind == FCC("BTNS");
    // Only the first caption is handled here; ExpandButtonRow does the same for the rest of a row.
    if (ButtonKind(control.kind) && !control.texts.empty()) TakeKeyLetter(&control, &control.texts[0]);
    if (buttonRow) {
      control.item = 1;
      if (control.texts.size() > 1) control.tabRight = 2;
    }
    // The copy keeps all captions of the row, because the control itself is cut down to its first
    // one and then moved into the list.
    const FormControl first = buttonRow ? control : FormControl{};
    if (buttonRow && control.texts.size() > 1) control.texts.resize(1);
    if (Wants(FORM_READ_CONTROLS)) {
      form->controls.push_back(std::move(control));
      if (buttonRow) ExpandButtonRow(first);
    }
  }

  // A form-level PLST: the popup trigger's number, then the list's.
  void ReadListLink(const ResTagElement& block) {
    ResTagCursor cursor = RES_TagEnter(block);
    ResTagElement element;
    int32_t numbers[2] = {0, 0};
    size_t found = 0;
    while (found < 2 && RES_TagNext(&cursor, &element)) {
      if (element.shape == RES_TAG_NUMBER || element.shape == RES_TAG_EXPRESSION) numbers[found++] = NumberOf(element);
    }
    damaged |= cursor.damaged;
    // A block with fewer than two numbers makes no link.
    if (found == 2) listLinks.push_back(ListLink{numbers[0], numbers[1]});
  }

  void ApplyListLinks() {
    for (const ListLink& link : listLinks) {
      for (FormControl& control : form->controls) {
        // Every control with the trigger's number is linked, and the link replaces whatever
        // behaviour its own block gave it. For the pair 5 and 6, using control 5 opens list 6.
        if (control.id != link.trigger) continue;
        control.behaviour = FCC("Lstg");
        control.target = uint32_t(link.list);
      }
    }
  }

  bool ReadColor(const ResTagElement& element) {
    for (const ColorElement& color : kColors) {
      if (color.tag != element.tag) continue;
      uint32_t length = 0;
      const char* text = FirstText(element, &length, &damaged);
      uint32_t value = 0;
      if (text && ParseColor(std::string_view(text, length), &value)) {
        form->colors[color.slot] = value;
        // The bit tells a colour given as black, value 0, from one not given at all.
        form->colorsGiven |= 1u << color.slot;
      }
      // True even when the text is no colour: the element is used up and must not be read as a
      // control.
      return true;
    }
    return false;
  }

  // A button index below 10 is kept as index + 1, so 0 means none.
  static uint32_t ControlChoice(uint32_t code) { return code < 10 ? code + 1 : code; }

  // Returns whether the element belonged to the form itself, so that ReadElement looks no further.
  bool ReadFormElement(const ResTagElement& element) {
    bool isAuto = false;
    switch (element.tag) {
      case FCC("Iden"): {
        const int32_t number = NumberOf(element, &isAuto);
        form->number = isAuto ? form->sequence : number;
        return true;
      }
      case FCC("Rect"): form->rectTokens = TokensOf(element); return true;
      case FCC("Tagg"): form->name = element.code; return true;
      case FCC("Dflt"): form->defaultControl = ControlChoice(element.code); return true;
      case FCC("Escp"): form->escapeControl = ControlChoice(element.code); return true;
      case FCC("Mntg"): form->menuTag = element.code; return true;
      case FCC("Menu"): form->menuId = NumberOf(element); return true;
      case FCC("Hptg"): form->helpTag = element.code; return true;
      case FCC("Help"): form->helpId = NumberOf(element); return true;
      case FCC("Kmtg"): form->keySet = element.code; return true;
      case FCC("Tmvl"): form->timerMs = NumberOf(element); return true;
      case FCC("Tmtg"): form->timerResult = element.code; return true;
      // One more than the number in the record, so 0 becomes 1. This matches the results of a BTNS
      // row, which also count from 1.
      case FCC("Tmid"): form->timerResult = uint32_t(NumberOf(element) + 1); return true;
      // The markers only decide what a PLST means: between them it is a control, outside them a
      // link.
      case FCC("FBeg"): inChildren = true; return true;
      case FCC("FEnd"): inChildren = false; return true;
      default: break;
    }
    for (const FormFlag& flag : kFormFlags) {
      if (flag.tag != element.tag) continue;
      form->options |= flag.option;
      return true;
    }
    return false;
  }

  void ReadElement(const ResTagElement& element) {
    if (ReadFormElement(element)) return;
    // An unknown element that is not a block is skipped, while an unknown block further down
    // becomes a control of that kind.
    if (element.shape != RES_TAG_BLOCK) return;
    if (ReadColor(element)) return;
    if (element.tag == FCC("PLST") && !inChildren) {
      ReadListLink(element);
      return;
    }
    ReadControl(element);
  }
};

void ReportBadRecord() {
  DBG_Print(FCC("REPO"), 0, 0, -1, "GUI_FormLoad: Bad parameters (non-longword aligned tag?)\n");
}

}  // namespace

ErrCode FORM_Read(Form* form, const uint8_t* record, uint32_t size, uint32_t options) {
  ResTagCursor cursor;
  if (!RES_TagOpen(&cursor, record, size, form->type)) {
    ReportBadRecord();
    return ERR_GUI_CANNOT_BUILD;
  }
  // An alert is modal and saves by its type alone, without the record having to say so.
  if (form->type == FCC("ALRT")) form->options |= FORM_OPTION_ALERT | FORM_OPTION_MODAL | FORM_OPTION_SAVE;
  Reader reader{form, options, FORM_FIRST_SEQUENCE, false, false, {}};
  ResTagElement element;
  while (RES_TagNext(&cursor, &element)) reader.ReadElement(element);
  // Checked after the walk, so on failure the form holds whatever was read up to then; FORM_Load
  // deletes it.
  if (cursor.damaged || reader.damaged) {
    ReportBadRecord();
    return ERR_GUI_CANNOT_BUILD;
  }
  reader.ApplyListLinks();
  // Done in one pass at the end, which also reaches the buttons made from a row. The pointer ties
  // the controls to this Form object, which must stay where it is.
  for (FormControl& control : form->controls) control.owner = form;
  // FORM_Load leaves this option out, because it replaces the message first and then makes its own
  // layout.
  if (options & FORM_READ_GEOMETRY) FORM_Relayout(form, FORM_SCALE_STANDARD, 0, 0);
  return ERR_NONE;
}
