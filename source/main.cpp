// The program's entry: the platform's start, AppMain, and the end.
#include "app.h"
#include "machine/listener.h"
#include "machine/system.h"

int main(int argc, char** argv) {
  const int status = SYS_PlatformStart(argc, argv);
  if (status >= 0) return status;
  SYS_HookSet(AppSystemHook);
  SYS_AppCreatorSet(kAppCreator);
  AppMain(FCC("NORM"), 0, 0);
  SYS_ListenerFreeTable();
  return SYS_PlatformStop();
}
