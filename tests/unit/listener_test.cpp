/*
 * Checks how SYS_Broadcast passes an event to the hook and then to the listeners registered for
 * it, and how the listener table changes when entries are added or removed, even in the middle of
 * a broadcast. The callbacks append each call to one shared log, and the tests compare that log,
 * or just the callers' names in it, with the expected order. The table and the hook outlive a
 * single test, so the fixture empties both before and after each one. Several expectations depend
 * on the order of the table's slots, which a removal changes.
 */
#include "machine/listener.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

const FourCharCode kTimer = FCC("TIMR");
const FourCharCode kSuspend = FCC("SUSP");

// Every hook and listener call, in order: "hook" or the listener's user value,
// with the arguments it was given.
struct Call {
  std::string who;
  FourCharCode event;
  uintptr_t arg1;
  uintptr_t arg2;
  // Lets whole logs be compared with ==, so a wrong argument fails a test as much as a wrong order
  // does.
  bool operator==(const Call&) const = default;
};

std::vector<Call> gCalls;

std::vector<std::string> Callers() {
  std::vector<std::string> who;
  for (const Call& call : gCalls) who.push_back(call.who);
  return who;
}

int32_t Hook(FourCharCode event, uintptr_t arg2) {
  // The hook isn't given arg1, so its entry holds 0 there: a broadcast with 11 and 22 logs 0 and
  // 22.
  gCalls.push_back({"hook", event, 0, arg2});
  return 0;
}

// user: a single-character name.
int32_t Record(FourCharCode event, uintptr_t arg1, uintptr_t user, uintptr_t arg2) {
  // The user value comes before arg2 in a listener's parameters, but the log keeps the two
  // arguments side by side.
  gCalls.push_back({std::string(1, char(user)), event, arg1, arg2});
  return 0;
}

// Behaves as Record but is a different function, which gives the tests a second callback for
// removal to tell apart.
int32_t Other(FourCharCode event, uintptr_t arg1, uintptr_t user, uintptr_t arg2) {
  return Record(event, arg1, user, arg2);
}

class ListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SYS_ListenerFreeTable();
    SYS_HookSet(nullptr);
    gCalls.clear();
  }
  void TearDown() override {
    SYS_ListenerFreeTable();
    SYS_HookSet(nullptr);
  }

  static std::vector<std::string> BroadcastCallers(FourCharCode event = kTimer) {
    // Starts from an empty log, so the result holds only the callers of this one broadcast.
    gCalls.clear();
    SYS_Broadcast(event, 0, 0);
    return Callers();
  }
};

TEST_F(ListenerTest, BroadcastCallsTheHookThenMatchingListenersInOrder) {
  SYS_HookSet(Hook);
  SYS_ListenerAdd(kTimer, Record, 'A');
  SYS_ListenerAdd(kSuspend, Record, 'S');
  SYS_ListenerAdd(kTimer, Other, 'B');

  EXPECT_EQ(SYS_Broadcast(kTimer, 11, 22), ERR_NONE);
  const std::vector<Call> expected = {
      {"hook", kTimer, 0, 22}, {"A", kTimer, 11, 22}, {"B", kTimer, 11, 22}};
  EXPECT_EQ(gCalls, expected);
}

TEST_F(ListenerTest, UnheardEventIsUnhandledAfterTheHookRan) {
  SYS_HookSet(Hook);
  SYS_ListenerAdd(kSuspend, Record, 'S');
  // The hook runs but doesn't count as handling the event; only a matching listener turns the
  // result into ERR_NONE.
  EXPECT_EQ(SYS_Broadcast(kTimer, 1, 2), ERR_CORE_UNHANDLED);
  EXPECT_EQ(gCalls, (std::vector<Call>{{"hook", kTimer, 0, 2}}));

  SYS_HookSet(nullptr);
  SYS_ListenerFreeTable();
  EXPECT_EQ(SYS_Broadcast(kTimer, 1, 2), ERR_CORE_UNHANDLED);
}

// A table of 'TIMR' listeners after one removal: the last entry fills each
// freed slot.
struct RemoveCase {
  const char* name;
  std::string table;     // user values in table order; 'o' entries use Other
  bool removeOther;      // remove the entries of Other, else those of Record
  std::vector<std::string> remaining;
};

// GoogleTest finds this by its name and prints the case's name when a test fails.
void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }

class ListenerRemoveTest : public ListenerTest, public ::testing::WithParamInterface<RemoveCase> {};

// Removal walks the slots from the front. For "oAoB" it frees slot 0, B moves in, and the table is
// B, A, o; slot 2 then matches and, being the last, just goes. That leaves B, A. For "ABC" without
// Other, C replaces A unexamined, B goes next, and C stays.
TEST_P(ListenerRemoveTest, LastEntryFillsTheGap) {
  const RemoveCase& c = GetParam();
  for (char user : c.table) SYS_ListenerAdd(kTimer, user == 'o' ? Other : Record, uintptr_t(user));
  SYS_ListenerRemove(kTimer, c.removeOther ? Other : Record);
  EXPECT_EQ(BroadcastCallers(), c.remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Listener, ListenerRemoveTest,
    ::testing::Values(RemoveCase{"Only", "o", true, {}},
                      RemoveCase{"First", "oBC", true, {"C", "B"}},
                      RemoveCase{"Middle", "AoC", true, {"A", "C"}},
                      RemoveCase{"Last", "ABo", true, {"A", "B"}},
                      RemoveCase{"SeveralMatches", "oAoB", true, {"B", "A"}},
                      // The entry moved into a freed slot is not examined again.
                      RemoveCase{"MovedMatchStays", "oAo", true, {"o", "A"}},
                      RemoveCase{"MovedMatchesStay", "ABC", false, {"C"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListenerTest, RemoveNeedsBothEventAndCallbackToMatch) {
  SYS_ListenerAdd(kTimer, Record, 'A');
  SYS_ListenerAdd(kSuspend, Record, 'S');
  SYS_ListenerAdd(kTimer, Other, 'B');
  // Both halves of this pair are in the table, but in different entries, so nothing may go. The
  // next call has a known callback with an event nobody listens for.
  SYS_ListenerRemove(kSuspend, Other);
  SYS_ListenerRemove(FCC("EJCT"), Record);
  EXPECT_EQ(BroadcastCallers(kTimer), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(BroadcastCallers(kSuspend), (std::vector<std::string>{"S"}));

  SYS_ListenerRemove(kSuspend, Record);
  EXPECT_EQ(BroadcastCallers(kTimer), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(SYS_Broadcast(kSuspend, 0, 0), ERR_CORE_UNHANDLED);
}

TEST_F(ListenerTest, RemoveFromAnEmptyTableIsHarmless) {
  SYS_ListenerRemove(kTimer, Record);
  // Adding afterwards shows that the removal left the empty table usable.
  SYS_ListenerAdd(kTimer, Record, 'A');
  EXPECT_EQ(BroadcastCallers(), (std::vector<std::string>{"A"}));
}

int32_t RemoveSelf(FourCharCode event, uintptr_t arg1, uintptr_t user, uintptr_t arg2) {
  // Removes its entry while the broadcast is still inside this call, then logs itself, so the log
  // shows that it ran once.
  SYS_ListenerRemove(event, RemoveSelf);
  return Record(event, arg1, user, arg2);
}

TEST_F(ListenerTest, ListenerRemovingItselfDuringBroadcast) {
  SYS_ListenerAdd(kTimer, RemoveSelf, 'X');
  SYS_ListenerAdd(kTimer, Record, 'B');
  SYS_ListenerAdd(kTimer, Other, 'C');
  // C moves into X's slot, which the broadcast has already passed.
  EXPECT_EQ(BroadcastCallers(), (std::vector<std::string>{"X", "B"}));
  // The next broadcast starts at slot 0 again and finds C there, ahead of B.
  EXPECT_EQ(BroadcastCallers(), (std::vector<std::string>{"C", "B"}));
}

int32_t RemoveOther(FourCharCode event, uintptr_t arg1, uintptr_t user, uintptr_t arg2) {
  SYS_ListenerRemove(event, Other);
  return Record(event, arg1, user, arg2);
}

TEST_F(ListenerTest, ListenerRemovedByAnEarlierOneIsNotCalled) {
  SYS_ListenerAdd(kTimer, RemoveOther, 'X');
  SYS_ListenerAdd(kTimer, Record, 'B');
  SYS_ListenerAdd(kTimer, Other, 'C');
  // Removing C shortens the table to two entries while slot 0 is being called, and the broadcast
  // must notice the new end.
  EXPECT_EQ(BroadcastCallers(), (std::vector<std::string>{"X", "B"}));
}

int32_t AddAnother(FourCharCode event, uintptr_t arg1, uintptr_t user, uintptr_t arg2) {
  // The new entry uses Record and not this function, so the same broadcast can reach it without
  // adding entries for ever.
  SYS_ListenerAdd(event, Record, 'N');
  SYS_ListenerAdd(kSuspend, Record, 'S');
  return Record(event, arg1, user, arg2);
}

TEST_F(ListenerTest, ListenerAddedDuringBroadcastIsCalledInTheSameBroadcast) {
  SYS_ListenerAdd(kTimer, Record, 'A');
  SYS_ListenerAdd(kTimer, AddAnother, 'X');
  // N is appended behind X and is still reached. The kSuspend entry added with it doesn't match
  // this event, and shows up only in the broadcast below.
  EXPECT_EQ(BroadcastCallers(), (std::vector<std::string>{"A", "X", "N"}));
  EXPECT_EQ(BroadcastCallers(kSuspend), (std::vector<std::string>{"S"}));
}

TEST_F(ListenerTest, NullCallbackIsNotRegistered) {
  SYS_ListenerAdd(kTimer, nullptr, 'Z');
  // Had the null entry been stored, the broadcast would have found a match for the event; the
  // unhandled result shows that the table is still empty.
  EXPECT_EQ(SYS_Broadcast(kTimer, 0, 0), ERR_CORE_UNHANDLED);
}

}  // namespace
