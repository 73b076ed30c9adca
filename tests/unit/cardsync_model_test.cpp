// The merge against a model of it: the steps of the three-way merge done
// on lists in memory, one change at a time, with a plain binary search.
// The engine searches from where its last search ended and writes all
// changes in one pass at the end; on random databases (keys that repeat,
// records that repeat, attributes and unique IDs of every kind), with a
// third device's export and the devices' copies of each other's exports
// on the card or not, it must ask the same questions in the same order and
// leave the local database byte for byte as the model does.
#include <gtest/gtest.h>

#include <random>

#include "sync_fixture.h"

namespace synctest {
namespace {

// Builds random databases, lets both the in-memory Model and the engine merge bravo's copy into
// the local one, and compares the questions asked, the records left and the counts. Model::Merge
// first walks bravo's records for updates and adds, then bravo's history for removals, and each
// step searches the local list as the earlier steps left it. Both sides get the same answers, the
// engine through the shared Asked() state, which is reset before each random run. A second test
// checks that bytes outside the records survive a merge that lengthens the list.
constexpr uint8_t kBusy = 0x20;
// Limits the look at equal keys in each direction from the starting point. The lists here start
// with at most 30 records and gain at most 30, so these runs never reach the limit.
constexpr int32_t kEqualKeysScanned = 1024;

using List = std::vector<PdbRecord>;

int Order(const PdbRecord& a, const PdbRecord& b) {
  const int order = KeyOf(a.data).compare(KeyOf(b.data));
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool Holds(const List& list, const PdbRecord& record) {
  return std::any_of(list.begin(), list.end(), [&](const PdbRecord& held) { return held.data == record.data; });
}

// What the card holds besides the merge's files: the export of a third
// device, charlie, and the copies the devices kept of alpha's and
// charlie's exports, each there or not.
struct Card {
  std::map<std::string, List> exports;                             // of charlie
  std::map<std::pair<std::string, std::string>, List> copies;     // by keeper, of device
};

struct Model {
  bool matcher = true;
  Card card;
  std::map<std::string, FourCharCode> answers;
  FourCharCode stickyAdd = 0, stickyUpdate = 0, stickyRemove = 0;
  std::vector<std::string> asked;
  int added = 0, removed = 0, updated = 0;

  int Find(const List& db, const PdbRecord& key, int keyIndex, int* position, bool exact) const {
    const int count = int(db.size());
    if (exact && keyIndex < count && db[size_t(keyIndex)].data == key.data) return keyIndex;
    int bound = 0;
    while (bound < count && Order(db[size_t(bound)], key) <= 0) ++bound;
    int at = bound;
    if (position) {
      *position = bound;
    } else {
      if (bound == 0 || Order(db[size_t(bound - 1)], key) != 0) return -1;
      at = bound - 1;
    }
    auto passes = [&](int k) {
      return exact || !matcher ? db[size_t(k)].data == key.data : KeyOf(db[size_t(k)].data) == KeyOf(key.data);
    };
    if (at < count && passes(at)) return at;
    for (int k = at - 1, n = 0; k >= 0 && n < kEqualKeysScanned && Order(db[size_t(k)], key) == 0; --k, ++n) {
      if (passes(k)) return k;
    }
    for (int k = at + 1, n = 0; k < count && n < kEqualKeysScanned && Order(db[size_t(k)], key) == 0; ++k, ++n) {
      if (passes(k)) return k;
    }
    return -1;
  }

  // The question's code shows the default: acting is asked when byDefault is set, otherwise when
  // it is 0. An answer of 0 takes the default, ALL and NONE are kept so that later questions of
  // this kind are not asked, and another answer holds for this record alone.
  FourCharCode Decide(FourCharCode* sticky, FourCharCode byDefault, FourCharCode acting, FourCharCode otherwise,
                      const std::string& record) {
    if (*sticky) return *sticky;
    const FourCharCode code = byDefault ? acting : otherwise;
    asked.push_back(CodeText(code) + " bravo " + record);
    const auto found = answers.find(CodeText(code));
    const FourCharCode answer = found == answers.end() ? 0 : found->second;
    if (answer == CARDSYNC_ALL || answer == CARDSYNC_NONE) *sticky = answer;
    return answer ? answer : byDefault;
  }

  // An answer meant for another kind of question, such as CARDSYNC_REMOVE to an add, counts as a
  // refusal.
  static bool Acts(FourCharCode decision, FourCharCode a, FourCharCode b) {
    return decision == a || decision == b || decision == CARDSYNC_ALL;
  }

  // A device let the record go: a copy of its export that another device
  // kept holds it, and its export (alpha's: the base) does not.
  bool LetGo(const PdbRecord& r, const List* l2) const {
    std::map<std::string, const List*> exports = {{"alpha", l2}};
    if (card.exports.count("charlie")) exports["charlie"] = &card.exports.at("charlie");
    for (const auto& [keeperAndDevice, copy] : card.copies) {
      const List* now = exports.count(keeperAndDevice.second) ? exports[keeperAndDevice.second] : nullptr;
      if (now && Holds(copy, r) && !Holds(*now, r)) return true;
    }
    return false;
  }

  void Merge(List& l1, const List* l2, const List& r1, const List* r2) {
    for (int i = int(r1.size()) - 1; i >= 0; --i) {
      const PdbRecord& r = r1[size_t(i)];
      if (l2 && Find(*l2, r, i, nullptr, true) >= 0) continue;
      int position = -1;
      if (Find(l1, r, i, &position, true) >= 0) continue;
      if (LetGo(r, l2)) continue;
      const int match = matcher ? Find(l1, r, i, nullptr, false) : -1;
      const bool changedThere = r2 && Find(*r2, r, i, nullptr, true) < 0;
      if (match >= 0) {
        const FourCharCode decision =
            Decide(&stickyUpdate, changedThere ? CARDSYNC_UPDATE : 0, CARDSYNC_UPDATE_DEFAULT, CARDSYNC_UPDATE, r.data);
        if (!Acts(decision, CARDSYNC_UPDATE, CARDSYNC_UPDATE_DEFAULT)) continue;
        PdbRecord& old = l1[size_t(match)];
        old = PdbRecord{r.data, uint8_t((old.attributes & kBusy) | (r.attributes & ~kBusy)), old.uniqueId};
        ++updated;
      } else {
        const FourCharCode decision =
            Decide(&stickyAdd, changedThere ? CARDSYNC_ADD : 0, CARDSYNC_ADD_DEFAULT, CARDSYNC_ADD, r.data);
        if (!Acts(decision, CARDSYNC_ADD, CARDSYNC_ADD_DEFAULT)) continue;
        l1.insert(l1.begin() + std::max(position, 0), PdbRecord{r.data, uint8_t(r.attributes & ~kBusy), 0});
        ++added;
      }
    }
    if (!r2) return;
    for (int j = int(r2->size()) - 1; j >= 0; --j) {
      const PdbRecord& h = (*r2)[size_t(j)];
      if (Find(r1, h, j, nullptr, true) >= 0) continue;
      if (matcher && Find(r1, h, j, nullptr, false) >= 0) continue;
      const int here = Find(l1, h, j, nullptr, true);
      if (here < 0) continue;
      const bool unknown = l2 && Find(*l2, h, j, nullptr, true) < 0;
      const FourCharCode decision = Decide(&stickyRemove, unknown ? 0 : CARDSYNC_REMOVE, CARDSYNC_REMOVE_DEFAULT,
                                           CARDSYNC_REMOVE, l1[size_t(here)].data);
      if (!Acts(decision, CARDSYNC_REMOVE, CARDSYNC_REMOVE_DEFAULT)) continue;
      l1.erase(l1.begin() + here);
      ++removed;
    }
  }
};

// Sorted by key, records with one key in the order made; keys and whole
// records repeat.
List RandomList(std::mt19937& random, int most, const List& pool) {
  List list;
  const int count = int(random() % uint32_t(most + 1));
  for (int i = 0; i < count; ++i) {
    if (!pool.empty() && random() % 2) {
      list.push_back(pool[random() % pool.size()]);
      continue;
    }
    const std::string key(1, char('a' + random() % 12));
    // Twelve keys with three endings give only 36 different texts, so repeats are frequent. The
    // braces evaluate their parts from left to right, which keeps the list the same for a given
    // seed.
    list.push_back(
        PdbRecord{key + "/" + std::to_string(random() % 3), uint8_t(random()), uint32_t(random() & 0xFFFFFF)});
  }
  std::stable_sort(list.begin(), list.end(), [](const PdbRecord& a, const PdbRecord& b) { return Order(a, b) < 0; });
  return list;
}

std::string Database(const List& records, const char* type) {
  Pdb pdb;
  pdb.type = type;
  pdb.records = records;
  return PdbBytes(pdb);
}

class CardSyncModelTest : public SyncTest {};

TEST_F(CardSyncModelTest, TheEngineMergesAsTheStepsSay) {
  const FourCharCode choices[] = {
      0, CARDSYNC_CANCEL, CARDSYNC_ALL, CARDSYNC_NONE, CARDSYNC_ADD, CARDSYNC_UPDATE, CARDSYNC_REMOVE};
  Use("alpha");
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    const List l1Before = RandomList(random, 30, {});
    const List r1 = RandomList(random, 30, l1Before);
    const bool withBase = random() % 4 != 0, withHistory = random() % 4 != 0;
    const List l2 = RandomList(random, 30, l1Before);
    List poolForHistory = r1;
    poolForHistory.insert(poolForHistory.end(), l1Before.begin(), l1Before.end());
    const List r2 = RandomList(random, 30, poolForHistory);

    Model model;
    model.matcher = random() % 3 != 0;
    // Drawn apart, so that every seed's other files are as they were
    // before the card had more on it.
    std::mt19937 cardRandom(seed * 7919);
    List pool = r1;
    pool.insert(pool.end(), l1Before.begin(), l1Before.end());
    if (cardRandom() % 2) model.card.exports["charlie"] = RandomList(cardRandom, 20, pool);
    for (const auto& [keeper, device] : {std::pair{"bravo", "alpha"}, {"charlie", "alpha"}, {"alpha", "charlie"},
                                         {"bravo", "charlie"}}) {
      if (cardRandom() % 2) model.card.copies[{keeper, device}] = RandomList(cardRandom, 20, pool);
    }
    Asked() = Questions{};
    for (const char* code : {"ADDD", "ADD2", "UPDA", "UPD2", "REMM", "REM2"}) {
      const FourCharCode answer = choices[random() % std::size(choices)];
      model.answers[code] = answer;
      Asked().answers[code] = answer;
    }
    fs::remove_all(SyncRoot());
    WriteFile(Here() / "Test.PDB", Database(l1Before, "Test"));
    WriteFile(SyncRoot() / "bravo" / "Test.PDB", Database(r1, "CsL2"));
    WriteFile(SyncRoot() / "bravo" / "Quillometer_SyncTime.PDB", TimeDatabase(now_, 0));
    WriteFile(SyncRoot() / "alpha" / "bravo" / "Quillometer_SyncTime.PDB", TimeDatabase(now_ - 1, 0));
    if (withBase) WriteFile(SyncRoot() / "alpha" / "Test.PDB", Database(l2, "CsL2"));
    if (withHistory) WriteFile(SyncRoot() / "alpha" / "bravo" / "Test.PDB", Database(r2, "CsR2"));
    // Charlie has no sync time: its folder is read for what it tells, and
    // never merged.
    for (const auto& [device, records] : model.card.exports) {
      WriteFile(SyncRoot() / device / "Test.PDB", Database(records, "CsL2"));
    }
    for (const auto& [keeperAndDevice, records] : model.card.copies) {
      WriteFile(SyncRoot() / keeperAndDevice.first / keeperAndDevice.second / "Test.PDB", Database(records, "CsR2"));
    }

    List expected = l1Before;
    model.Merge(expected, withBase ? &l2 : nullptr, r1, withHistory ? &r2 : nullptr);
    const EngineRun run = RunEngine({"Test.PDB"}, 0, nullptr, model.matcher);

    std::vector<std::string> asked(Asked().asked.begin(), Asked().asked.end());
    asked.erase(std::remove_if(asked.begin(), asked.end(),
                               [](const std::string& q) { return q.rfind("FILE", 0) == 0 || q.rfind("USER", 0) == 0; }),
                asked.end());
    ASSERT_EQ(asked, model.asked) << "seed " << seed;
    Pdb merged;
    ASSERT_TRUE(PdbParse(ReadFile(Here() / "Test.PDB"), &merged)) << "seed " << seed;
    ASSERT_EQ(merged.records, expected) << "seed " << seed;
    ASSERT_EQ(merged.type + merged.creator + merged.name, "TestQlmrTest") << "seed " << seed;
    ASSERT_EQ(run.added, model.added) << "seed " << seed;
    ASSERT_EQ(run.removed, model.removed) << "seed " << seed;
    ASSERT_EQ(run.updated, model.updated) << "seed " << seed;
  }
}

// The bytes between the record list and the first record (an application
// information block, as other programs keep one) move with the list, and
// the header's offset to them with it.
TEST_F(CardSyncModelTest, AnApplicationInfoBlockMovesWithTheList) {
  Use("alpha");
  Pdb local;
  local.type = "Test";
  local.records = Records({"a/1", "c/1"});
  local.between = "APPLICATION INFO";
  // 78 bytes of header, 8 for each record entry and a gap of 2 put the block at 96; with four
  // records it must start at 112.
  local.appInfoAt = uint32_t(78 + 8 * 2 + 2);
  WriteFile(Here() / "Test.PDB", PdbBytes(local));
  WriteFile(SyncRoot() / "bravo" / "Test.PDB", Database(Records({"a/1", "b/1", "c/1", "d/1"}), "CsL2"));
  WriteFile(SyncRoot() / "bravo" / "Quillometer_SyncTime.PDB", TimeDatabase(now_, 0));
  // With no history the default is not to add, so b/1 and d/1 arrive only through this answer.
  Asked().answers["ADDD"] = CARDSYNC_ADD;
  RunEngine({"Test.PDB"});
  Pdb merged;
  ASSERT_TRUE(PdbParse(ReadFile(Here() / "Test.PDB"), &merged));
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/1,b/1,c/1,d/1");
  EXPECT_EQ(merged.between, "APPLICATION INFO");
  EXPECT_EQ(merged.appInfoAt, uint32_t(78 + 8 * 4 + 2));
  EXPECT_FALSE(fs::exists(Here() / "CardSync_Merge.PDB"));
  EXPECT_FALSE(fs::exists(Here() / "CardSync_Older.PDB"));
}

}  // namespace
}  // namespace synctest
