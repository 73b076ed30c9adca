// Three or four devices make random changes to their accounts and logs
// (new accounts, taps, edits of accounts and log entries, deletions,
// purges) and sync with the card in random order, in the modes that take
// the other devices' changes: accept all, or smart with every question
// answered All; now and then a device only exports, as the sync before
// exit does in smart mode. A device never holds a log record twice or two
// accounts of one name. After a few quiet rounds in which every device
// syncs in turn, all devices hold the same accounts and log records, and
// every record a user made is there unless a user deleted, edited or
// purged it.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "history/logbackup.h"
#include "sync_fixture.h"

namespace synctest {
namespace {

constexpr char kAccounts[] = "Quillometer_Accounts.PDB";
constexpr char kLog[] = "Quillometer_History.PDB";
constexpr int kQuietRounds = 3;

using Records = std::multiset<std::string>;

std::string NameOf(const std::string& account) { return account.substr(0, account.find('\0')); }

// Records with one key (log entries of one start, two versions of an
// entry kept side by side) lie in the order each device took them.
struct Holding {
  Records log;
  Records accounts;
  bool operator==(const Holding&) const = default;
};

class SyncRandomTest : public SyncTest {
 protected:
  Holding HoldingHere() const {
    const std::vector<std::string> log = RecordsIn(Here() / kLog), accounts = RecordsIn(Here() / kAccounts);
    return Holding{Records(log.begin(), log.end()), Records(accounts.begin(), accounts.end())};
  }

  Records LogHere() const {
    const std::vector<std::string> records = RecordsIn(Here() / kLog);
    return Records(records.begin(), records.end());
  }

  std::set<std::string> AccountNamesHere() const {
    std::set<std::string> names;
    for (const std::string& account : RecordsIn(Here() / kAccounts)) names.insert(NameOf(account));
    return names;
  }

  // What a user's action made and took away: log records by their bytes,
  // accounts by name (an edited account is the same account).
  void Note(const Records& logBefore, const std::set<std::string>& namesBefore) {
    const Records logAfter = LogHere();
    for (const std::string& record : logAfter) {
      if (!logBefore.count(record)) made_.insert(record);
    }
    for (const std::string& record : logBefore) {
      if (!logAfter.count(record)) deleted_.insert(record);
    }
    const std::set<std::string> namesAfter = AccountNamesHere();
    for (const std::string& name : namesAfter) {
      if (!namesBefore.count(name)) madeAccounts_.insert(name);
    }
    for (const std::string& name : namesBefore) {
      if (!namesAfter.count(name)) deletedAccounts_.insert(name);
    }
  }

  int32_t LogCount() const {
    FileRef* log = nullptr;
    const int32_t count = LOG_Open(&log) == 0 ? DB_NumRecords(log) : 0;
    LOG_Close(&log);
    return count;
  }

  std::string RandomAccount(std::mt19937& random) const {
    char name[ACCT_NAME_SIZE] = "";
    ACCT_Read(int32_t(random() % uint32_t(ACCT_Count())), nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr,
              nullptr);
    return name;
  }

  // The distance of a log entry, changed as the entry editor would.
  void EditEntry(std::mt19937& random) {
    const int32_t count = LogCount();
    if (count == 0) return;
    FileRef* log = nullptr;
    ASSERT_EQ(LOG_Open(&log), 0);
    // Never a distance the entry had, so that no edit makes a record that
    // a device holds already.
    const uint32_t distance = ++edits_;
    const uint8_t bytes[4] = {uint8_t(distance >> 24), uint8_t(distance >> 16), uint8_t(distance >> 8),
                              uint8_t(distance)};
    ASSERT_EQ(DB_WriteRecord(log, uint16_t(random() % uint32_t(count)), 20, 4, bytes), ERR_NONE);
    LOG_Close(&log);
  }

  void DeleteAccount(std::mt19937& random) {
    FileRef* file = nullptr;
    ASSERT_EQ(ACCT_Open(&file), 0);
    DB_DeleteRecords(file, uint16_t(random() % uint32_t(ACCT_Count())), 1, nullptr);
    FILE_Close(&file);
    ACCT_CacheFlush();
  }

  void RandomChange(std::mt19937& random) {
    const Records logBefore = LogHere();
    const std::set<std::string> namesBefore = AccountNamesHere();
    const uint32_t choice = random() % 20;
    if (ACCT_Count() == 0 || choice == 0) {
      AddAccount((device_ + " " + std::to_string(++accountsMade_)).c_str());
    } else if (choice <= 9) {
      Advance(60 * (1 + random() % 300));
      LOG_ChangeActivity(int32_t(random() % uint32_t(ACCT_Count())), true);
    } else if (choice <= 11) {
      ChangeRate(RandomAccount(random), random() % 10000);
    } else if (choice <= 14) {
      EditEntry(random);
    } else if (choice <= 17) {
      const int32_t count = LogCount();
      if (count > 0) LOG_DeleteEntry(int32_t(random() % uint32_t(count)));
    } else if (choice == 18) {
      DeleteAccount(random);
    } else {
      LOG_PurgeOlderThan(uint16_t(random() % 20));
    }
    Note(logBefore, namesBefore);
  }

  // A manual sync in accept-all or smart mode (every question answered
  // All, every database offered imported), sometimes forced, or when a
  // device may only export, now and then the sync before exit.
  void RandomSync(std::mt19937& random, bool mayOnlyExport) {
    Alerts().answers = {{"SyAC", 1}, {"SyAH", 1}, {"SyUC", 1}, {"SynI", 0}};
    const int16_t mode = random() % 2 ? SYNC_SMART : SYNC_ACCEPT_ALL;
    if (mayOnlyExport && random() % 8 == 0) {
      Advance(60);
      APP_Prefs().autoSyncMode = mode;
      SYNC_Run(SYNC_BEFORE_EXIT);
    } else {
      Sync(mode, random() % 4 == 0);
    }
  }

  // A record or an account name twice on the device.
  std::string Twice() const {
    std::string twice;
    const Records log = LogHere();
    for (auto record = log.begin(); record != log.end(); record = log.upper_bound(*record)) {
      if (log.count(*record) > 1) twice += "the log record of " + std::to_string(GetBig(*record, 0, 4)) + "; ";
    }
    std::multiset<std::string> names;
    for (const std::string& account : RecordsIn(Here() / kAccounts)) names.insert(NameOf(account));
    for (const std::string& name : names) {
      if (names.count(name) > 1) twice += "account " + name + "; ";
    }
    return twice;
  }

  // What a user made and did not take away, that the device lacks.
  std::string Missing(const std::string& device, const Holding& holding) const {
    std::string missing;
    const Records& log = holding.log;
    for (const std::string& record : made_) {
      if (!deleted_.count(record) && !log.count(record)) {
        missing += device + " lacks the log record of " + std::to_string(GetBig(record, 0, 4)) + "; ";
      }
    }
    std::set<std::string> names;
    for (const std::string& account : holding.accounts) names.insert(NameOf(account));
    for (const std::string& name : madeAccounts_) {
      if (!deletedAccounts_.count(name) && !names.count(name)) missing += device + " lacks account " + name + "; ";
    }
    return missing;
  }

  // How two holdings differ, in counts.
  static std::string Apart(const Holding& a, const Holding& b) {
    auto only = [](const Records& x, const Records& y) {
      return std::count_if(x.begin(), x.end(), [&](const std::string& record) { return !y.count(record); });
    };
    return std::to_string(only(a.log, b.log)) + " and " + std::to_string(only(b.log, a.log)) +
           " log records, " + std::to_string(only(a.accounts, b.accounts)) + " and " +
           std::to_string(only(b.accounts, a.accounts)) + " accounts of one not in the other";
  }

  void Play(uint32_t seed, const std::vector<std::string>& devices, int steps) {
    for (const std::string& device : devices) fs::remove_all(root_ / device);
    fs::remove_all(SyncRoot());
    made_.clear();
    deleted_.clear();
    madeAccounts_.clear();
    deletedAccounts_.clear();
    accountsMade_ = 0;
    edits_ = 0;
    std::mt19937 random(seed);
    for (int step = 0; step < steps; ++step) {
      Use(devices[random() % devices.size()]);
      for (uint32_t change = random() % 4; change > 0; --change) RandomChange(random);
      RandomSync(random, true);
      ASSERT_EQ(Twice(), "") << device_ << " after step " << step;
    }
    for (int round = 0; round < kQuietRounds; ++round) {
      for (const std::string& device : devices) {
        Use(device);
        RandomSync(random, false);
      }
    }
    std::vector<Holding> holdings;
    for (const std::string& device : devices) {
      Use(device);
      holdings.push_back(HoldingHere());
      EXPECT_EQ(Twice(), "") << device;
      EXPECT_EQ(Missing(device, holdings.back()), "");
    }
    for (size_t d = 1; d < holdings.size(); ++d) {
      EXPECT_TRUE(holdings[d] == holdings[0]) << devices[d] << " and " << devices[0] << " end apart: "
                                              << Apart(holdings[d], holdings[0]);
    }
  }

  Records made_, deleted_;
  std::set<std::string> madeAccounts_, deletedAccounts_;
  int accountsMade_ = 0;
  uint32_t edits_ = 0;
};

TEST_F(SyncRandomTest, DevicesThatSyncInAnyOrderEndAlikeAndLoseNothing) {
  const std::vector<std::string> three = {"alpha", "bravo", "charlie"};
  const std::vector<std::string> four = {"alpha", "bravo", "charlie", "delta"};
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Play(seed, seed % 2 ? three : four, 250);
    if (HasFatalFailure()) return;
  }
}

// Short histories: first syncs, imports of a device's first databases and
// the first merges of each pair meet more often.
TEST_F(SyncRandomTest, ShortHistoriesEndAlikeAndLoseNothing) {
  const std::vector<std::string> three = {"alpha", "bravo", "charlie"};
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Play(seed, three, 14);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace synctest
