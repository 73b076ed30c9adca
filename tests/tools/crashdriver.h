// The kill test: a parent that never starts the library forks children that
// each start it afresh, the way the next start of the program or of qlm
// would. One child changes the data with one of the program's own
// operations and is killed (SIGKILL) at a random moment of it; another opens
// and reads every database afterwards. The two halves talk through pipes in
// lines of tab-separated fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crash {

enum class Operation {
  kAccountAdd,
  kTap,
  kSaveEntry,
  kDeleteEntry,
  kRestartLast,
  kRemapAccount,
  kDeleteAccountEntries,
  kPurge,
  kQuickList,
  kBackup,
  kRestore,
  kSync,
};

struct OperationKind {
  Operation operation;
  const char* name;
  int weight;  // how often it is drawn, against the others
};

const std::vector<OperationKind>& Operations();
const char* NameOf(Operation operation);

// A device's folders: what --data and --card name.
struct Tree {
  std::string data;
  std::string card;
};

// Where a child starts: the program file that holds the shipped strings and
// alerts (its name names the program folder), the folders and the clock
// ("YYYY-MM-DD HH:MM:SS").
struct Start {
  std::string program;
  Tree tree;
  std::string now;
};

// The children's reports, one line each: an operation child writes "S" when
// it begins the operation and "D <microseconds> <result>" when it returned;
// a check child writes one line per file ("F path digest attributes count
// name type/creator" for a sound database, "R path crc size" for any other
// file) and "X path fault" for each fault; any child that cannot start writes "E reason".
// Every child ends with _exit and never returns.
[[noreturn]] void RunOperation(const Start& start, Operation operation, uint64_t seed, int report);
[[noreturn]] void RunCheck(const Start& start, int report);
// Only the opens of the program's start, which finish or undo what a kill
// left; writes "S" before them and "D" after, as an operation child does.
[[noreturn]] void RunStart(const Start& start, int report);
// A device filled as after weeks of use: accounts, a log of `days` days
// ending before the start's clock, both quick lists, a backup.
[[noreturn]] void RunSetUp(const Start& start, int accounts, int days, uint64_t seed, int report);
// The other device that shares the card: a few taps, sometimes a new
// account, then a sync, so that each sync of the device under test has
// something new to merge.
[[noreturn]] void RunPeerStep(const Start& start, uint64_t seed, int report);

// The digest that both our reader and Perl's Palm::PDB compute: CRC-32 of
// the name and its NUL, type, creator, record count (2 bytes), then each
// record's size (4 bytes) and bytes; numbers big-endian.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

}  // namespace crash
