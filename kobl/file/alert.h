// Alerts: the 'ALRT' records of the resource stream, read into a plain
// description and handed to the presenter the program installs. The forms
// runtime installs the one that shows alerts on screen; tests and tools
// install one that answers by the alert's name, each for a scope
// (ResAlertPresenterScope). The presenter lives in its own state block
// under RES_ALERT_STATE_KEY while one is installed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file/resource.h"
#include "machine/hook.h"
#include "machine/strformat.h"
#include "machine/types.h"

constexpr uint16_t RES_ALERT_STATE_KEY = 0xF606;

constexpr size_t RES_ALERT_TITLE_SIZE = 64;     // bytes with the NUL
constexpr size_t RES_ALERT_MESSAGE_SIZE = 1024;
constexpr size_t RES_ALERT_BUTTON_SIZE = 32;
constexpr int16_t RES_ALERT_BUTTONS_MAX = 10;
// 'Dflt' or 'Escp' absent from the record.
constexpr FourCharCode RES_ALERT_NO_CHOICE = 0xFFFFFFFF;

struct ResAlert {
  FourCharCode name;  // 'Tagg', or the name-table name, or the id when it has none
  uint32_t id;
  FourCharCode kind;  // 'Errr', 'Conf', 'Info', 'Warn', or 0
  char title[RES_ALERT_TITLE_SIZE];
  char message[RES_ALERT_MESSAGE_SIZE];
  int16_t buttonCount;
  char buttons[RES_ALERT_BUTTONS_MAX][RES_ALERT_BUTTON_SIZE];  // captions with their '&'
  // A button index (below 10) or a control code, or RES_ALERT_NO_CHOICE.
  FourCharCode defaultButton;
  FourCharCode escapeButton;
  // Whether message was formatted, and the caller's arguments it was
  // formatted with: valid for the presenter's call only, so that a presenter
  // that builds the alert from its record again can format it the same way.
  bool formatted;
  const StrArg* args;
  size_t argCount;
};

// Shows the alert and returns the index of the button chosen (0 for the
// first), a control code of 256 or more, or -1 when it ends without one.
// context is the one the presenter was installed with.
using ResAlertPresentFn = int32_t (*)(void* context, const ResAlert& alert);
using ResAlertPresenter = SysHook<ResAlertPresentFn>;

// Installs the presenter (one without a routine removes it) and returns the
// one it replaced.
ResAlertPresenter RES_AlertPresenterInstall(ResAlertPresenter presenter);
using ResAlertPresenterScope = SysHookScope<ResAlertPresenter, RES_AlertPresenterInstall>;

// Reads the 'ALRT' resource. With formatMessage the message is the result of
// STR_Format with the record's message as the format and the arguments (at
// most eight); otherwise it stands as stored. Texts too long for their
// field are cut. ERR_FAILED when the alert is missing or damaged.
ErrCode RES_AlertRead(uint32_t idOrName, bool formatMessage, const StrArg* args, size_t count, ResAlert* out);

// Shows the alert through the presenter and returns its answer; -1 when the
// alert cannot be read or no presenter is installed.
int32_t RES_Alert(uint32_t idOrName);
// The same with the message formatted with the arguments.
int32_t RES_AlertArgList(uint32_t idOrName, const StrArg* args, size_t count);
template <typename... Args>
int32_t RES_AlertArgs(uint32_t idOrName, Args... args) {
  static_assert(sizeof...(Args) <= RES_MAX_ARGUMENTS, "an alert takes at most eight arguments");
  const StrArg list[] = {StrArg(args)..., StrArg(nullptr)};
  return RES_AlertArgList(idOrName, list, sizeof...(Args));
}
