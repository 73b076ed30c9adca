/*
 * Runs the text viewer in its own loop and checks the button it returns, and that no form is left
 * open afterwards.
 */
#include <gtest/gtest.h>

#include "form_fixture.h"
#include "gui/dialogs/textview.h"
#include "gui/form/formrun.h"
#include "machine/sysinput.h"

namespace {

constexpr char kTexts[] = R"(
resource tSTR Hlp1 3500
  text "Short title\n\nA text of several lines, shown read only."
end
)";

class TextViewTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Start({ReadText(ResourcesFolder() / "library_forms.res"), ReadText(ResourcesFolder() / "menus.res"), kTexts}, false, KOBL_GRAPHICS | KOBL_INPUT);
  }
  static void Press(uint32_t character) {
    SysMessage message{};
    message.kind = SYS_MSG_CHAR;
    message.key = character;
    SYS_MessagePost(message);
  }
};

TEST_F(TextViewTest, TheTextShowsUntilOkAndAMissingTextShowsNothing) {
  // The key is posted first because the call below returns only once the viewer has closed.
  Press(13);
  EXPECT_EQ(GUI_ShowText(FCC("Hlp1"), nullptr), FCC("OKAY")) << "Enter chooses OK";
  Press(27);
  EXPECT_EQ(GUI_ShowText(FCC("Hlp1"), "Given"), FCC("OKAY")) << "and so does Escape";
  // No key is posted here: a missing text must return 0 without waiting for one.
  EXPECT_EQ(GUI_ShowText(FCC("None"), nullptr), 0u);
  EXPECT_EQ(GUI_FormCurrent(), nullptr) << "the viewer is freed";
}

}  // namespace
