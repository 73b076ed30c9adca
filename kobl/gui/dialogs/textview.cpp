/*
 * Loads a string resource, copies it into a std::string and runs the viewer form on that copy as a
 * popup. An empty text or a form that fails to load ends the call with 0.
 */
#include "gui/dialogs/textview.h"

#include <string>

#include "file/resource.h"
#include "gui/dialogs/dialogpopup.h"
#include "gui/form/formrun.h"

namespace {

constexpr uint32_t kViewerForm = 10000;
constexpr FourCharCode kString = FCC("tSTR");
constexpr size_t kTitleLineMax = 39;

std::string StringResource(uint32_t idOrName) {
  ResRef ref = nullptr;
  const uint8_t* bytes = RES_Get(&ref, kString, idOrName);
  std::string text = bytes ? std::string(reinterpret_cast<const char*>(bytes)) : std::string();
  RES_Release(&ref);
  return text;
}

std::string TitleFor(const std::string& text, const char* title) {
  if (title && *title) return title;
  // Without a line break find gives npos and substr takes the whole text. A first line of 38
  // characters still becomes the title; 39 or more give an empty one.
  const std::string first = text.substr(0, text.find('\n'));
  return first.size() < kTitleLineMax ? first : std::string();
}

}  // namespace

uint32_t GUI_ShowText(uint32_t stringIdOrName, const char* title) {
  const std::string text = StringResource(stringIdOrName);
  if (text.empty()) return 0;
  Form* viewer = nullptr;
  if (GUI_FormLoad(&viewer, kViewerForm, 0) != ERR_NONE) return 0;
  viewer->title = TitleFor(text, title);
  const uint32_t result = GUI_DialogPopup(viewer, GUI_BIND_SET_TEXT, FCC("TEXT"), text.c_str());
  GUI_FormFree(&viewer);
  return result;
}
