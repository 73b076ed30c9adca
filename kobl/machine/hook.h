// Hooks: a routine with the context it was installed with, which a module
// calls where an upper layer decides (an alert's answer, a dialog, a
// progress box). The program, its tools and the tests each install their
// own for a scope; the scope puts back the hook it found, so a nested
// install (a tool's answers inside a session's) cannot outlive its caller.
#pragma once

#include <cstdint>

#include "machine/state.h"

template <typename Fn>
struct SysHook {
  Fn fn = nullptr;  // none installed: the module's own default
  void* context = nullptr;
};

// Installs the hook for the life of the scope and puts the previous one back
// at its end. Install stores its argument and returns the hook it replaced.
template <typename Hook, Hook (*Install)(Hook)>
class SysHookScope {
 public:
  explicit SysHookScope(Hook hook) : previous_(Install(hook)) {}
  ~SysHookScope() { Install(previous_); }
  SysHookScope(const SysHookScope&) = delete;
  SysHookScope& operator=(const SysHookScope&) = delete;

 private:
  Hook previous_;
};

// A library module's hook lives in its own state block under key while one
// is installed, so a stopped library holds none.
template <typename Fn>
SysHook<Fn> SYS_HookStored(uint16_t key) {
  const SysHook<Fn>* stored = SYS_StateFind<SysHook<Fn>>(key);
  return stored ? *stored : SysHook<Fn>{};
}

// Stores the hook (one without a routine removes the block) and returns the
// one it replaced. When no block can be made the module keeps its default.
template <typename Fn>
SysHook<Fn> SYS_HookStore(uint16_t key, SysHook<Fn> hook) {
  const SysHook<Fn> previous = SYS_HookStored<Fn>(key);
  SysHook<Fn>* stored = SYS_StateFind<SysHook<Fn>>(key);
  if (!hook.fn) {
    if (stored) SYS_StateDelete(key);
    return previous;
  }
  if (!stored && SYS_StateNew(&stored, key, sizeof(SysHook<Fn>)) != ERR_NONE) return previous;
  *stored = hook;
  return previous;
}
