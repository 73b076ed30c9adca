// Driving a running form loop as a user does: keys and taps posted as the
// window's messages, and probes that look at the top form once it has taken
// everything posted before them and drawn itself. A probe may post more and
// probe again, so a test walks through forms that open over each other.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>

#include "gui/form/form.h"
#include "gui/form/formrun.h"
#include "gui/input/input.h"
#include "machine/listener.h"
#include "machine/sysinput.h"
#include "machine/system.h"

namespace formprobe {

inline void Post(SysMessageKind kind, int32_t x = 0, int32_t y = 0, uint32_t key = 0) {
  SYS_MessagePost(SysMessage{kind, false, x, y, key, 0});
}
inline void Press(uint32_t character) { Post(SYS_MSG_CHAR, 0, 0, character); }
inline void PressKey(uint32_t virtualKey) { Post(SYS_MSG_KEY_DOWN, 0, 0, virtualKey); }
inline void Type(const char* text) {
  for (; *text; ++text) Press(uint8_t(*text));
}

inline const FormControl& Control(const Form& form, FourCharCode tag) {
  static const FormControl none{};
  for (const FormControl& control : form.controls) {
    if (control.tag == tag) return control;
  }
  ADD_FAILURE() << "no control " << tag;
  return none;
}

// A tap on the centre of the control, in screen pixels.
inline void Tap(const Form& form, FourCharCode tag) {
  const FormGeometry& g = Control(form, tag).geometry;
  const int32_t x = form.geometry.value[FORM_X] + g.value[FORM_X] + g.value[FORM_W] / 2;
  const int32_t y = form.geometry.value[FORM_Y] + g.value[FORM_Y] + g.value[FORM_H] / 2;
  Post(SYS_MSG_PEN_DOWN, x, y);
  Post(SYS_MSG_PEN_UP, x, y);
}

// The probes wait on a library timer of the window, which the loop
// broadcasts as TIMR once the messages before it are dispatched.
class Probes {
 public:
  using Check = std::function<void(const Form&)>;

  Probes() { SYS_ListenerAdd(FCC("TIMR"), Heard, reinterpret_cast<uintptr_t>(this)); }
  ~Probes() {
    SYS_ListenerRemove(FCC("TIMR"), Heard);
    EXPECT_TRUE(checks_.empty()) << checks_.size() << " probes never ran";
  }
  Probes(const Probes&) = delete;
  Probes& operator=(const Probes&) = delete;

  // Runs check on the top form once it has taken what was posted before
  // and drawn itself.
  void Probe(Check check) {
    checks_.push_back(std::move(check));
    Post(SYS_MSG_TIMER, 0, 0, kTimer);
  }

 private:
  static constexpr uint32_t kId = 0x7E57;
  static constexpr uint32_t kTimer = (uint32_t('T') << 24) | (uint32_t('M') << 16) | kId;

  static int32_t Heard(FourCharCode, uintptr_t id, uintptr_t user, uintptr_t) {
    auto* probes = reinterpret_cast<Probes*>(user);
    const Form* form = GUI_FormCurrent();
    if (id != kId || !form || probes->checks_.empty()) return 0;
    if (INPUT_Pending() > 0 || form->redrawPending != 0) {
      Post(SYS_MSG_TIMER, 0, 0, kTimer);
      return 0;
    }
    const Check check = std::move(probes->checks_.front());
    probes->checks_.pop_front();
    check(*form);
    return 0;
  }

  std::deque<Check> checks_;
};

}  // namespace formprobe
