/* Real faults at an exact rename, for the backup and restore tests: loaded
 * with LD_PRELOAD into qlm, it counts the process's renames (rename,
 * renameat, renameat2) and, at the one numbered QLM_FAULT_AT (from 1), does
 * what QLM_FAULT says:
 *   kill-before  SIGKILL before that rename is made,
 *   kill-after   SIGKILL right after it is made,
 *   fail         that rename fails (EIO) without being made,
 *   fail-on      that rename and every later one fail.
 * Every rename is logged to the file QLM_FAULT_LOG, when given, as its
 * number, "made" or "failed", and the two names, one line each, so that a
 * test can count the renames of a whole run and see that a fault was hit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long g_count;

static void Log(long number, const char* outcome, const char* from, const char* to) {
  const char* path = getenv("QLM_FAULT_LOG");
  if (!path) return;
  char line[8192];
  const int length = snprintf(line, sizeof line, "%ld %s %s %s\n", number, outcome, from, to);
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (length > 0 && write(fd, line, (size_t)length) < 0) {
    /* A lost log line only makes the test see fewer renames. */
  }
  fsync(fd);
  close(fd);
}

/* 0: make the rename; 1: fail it. Kills the process where asked. */
static int Before(long number, const char* from, const char* to) {
  const char* at = getenv("QLM_FAULT_AT");
  const char* fault = getenv("QLM_FAULT");
  if (!at || !fault) return 0;
  const long wanted = strtol(at, NULL, 10);
  if (number == wanted && strcmp(fault, "kill-before") == 0) {
    Log(number, "killed", from, to);
    kill(getpid(), SIGKILL);
  }
  if ((number == wanted && strcmp(fault, "fail") == 0) || (number >= wanted && strcmp(fault, "fail-on") == 0)) {
    return 1;
  }
  return 0;
}

static int After(long number, int result, const char* from, const char* to) {
  Log(number, result == 0 ? "made" : "failed", from, to);
  const char* at = getenv("QLM_FAULT_AT");
  const char* fault = getenv("QLM_FAULT");
  if (result == 0 && at && fault && number == strtol(at, NULL, 10) && strcmp(fault, "kill-after") == 0) {
    kill(getpid(), SIGKILL);
  }
  return result;
}

static int Refused(long number, const char* from, const char* to) {
  Log(number, "failed", from, to);
  errno = EIO;
  return -1;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
  static int (*next)(int, const char*, int, const char*, unsigned int);
  if (!next) next = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  const long number = ++g_count;
  if (Before(number, from, to)) return Refused(number, from, to);
  return After(number, next(fromFolder, from, toFolder, to, flags), from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  static int (*next)(int, const char*, int, const char*);
  if (!next) next = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
  const long number = ++g_count;
  if (Before(number, from, to)) return Refused(number, from, to);
  return After(number, next(fromFolder, from, toFolder, to), from, to);
}

int rename(const char* from, const char* to) {
  static int (*next)(const char*, const char*);
  if (!next) next = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  const long number = ++g_count;
  if (Before(number, from, to)) return Refused(number, from, to);
  return After(number, next(from, to), from, to);
}
