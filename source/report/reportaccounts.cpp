/*
 * Copies the account database into memory for a report and finds accounts by ID. Loading keeps the
 * records in database order, by which the passes index them, and sorts a second array of indexes
 * by ID for the binary search. A successful lookup is remembered in lastFound, so a run of
 * intervals of one account skips the search.
 */
#include "report/reportaccounts.h"

#include <algorithm>
#include <limits>

#include "accounts.h"
#include "machine/memory.h"

namespace {

void ReadAccount(int32_t index, ReportAccount* account) {
  uint8_t category = 0;
  // Clearing the whole record drops anything a failed read filled in; its ID 0 then matches no
  // lookup.
  if (ACCT_Read(index, &account->accountId, account->name, &account->hourlyRate, &account->distanceRate,
                &account->roundingMinutes, &account->minTaskMinutes, &account->minBillMinutes, &category) != 0) {
    *account = ReportAccount{};
  }
  account->category = uint8_t(category % APP_CATEGORY_COUNT);
  account->placeholderAt = -1;
}

}  // namespace

int16_t REPORT_AccountsLoad(ReportContext* report) {
  // accountCount is an int16_t, so accounts past 32767 are left out.
  const int32_t count = std::min<int32_t>(ACCT_Count(), std::numeric_limits<int16_t>::max());
  // The count stays 0 until both arrays are filled and sorted, so a failed load leaves an empty
  // report.
  report->accountCount = 0;
  if (count <= 0) return 0;
  if (MEM_Alloc(&report->accounts, int32_t(sizeof(ReportAccount)) * count, 0, MEM_ZERO_FILL, 0, MEM_HERE) !=
      ERR_NONE) {
    return -1;
  }
  if (MEM_Alloc(&report->accountOrder, int32_t(sizeof(uint32_t)) * count, 0, 0, 0, MEM_HERE) != ERR_NONE) {
    REPORT_AccountsFree(report);
    return -1;
  }
  for (int32_t index = 0; index < count; ++index) {
    ReadAccount(index, &report->accounts[index]);
    report->accountOrder[index] = uint32_t(index);
  }
  const ReportAccount* accounts = report->accounts;
  // Stable, so of accounts sharing an ID the search finds the first in database order.
  std::stable_sort(report->accountOrder, report->accountOrder + count, [accounts](uint32_t a, uint32_t b) {
    return accounts[a].accountId < accounts[b].accountId;
  });
  report->accountCount = int16_t(count);
  return 0;
}

void REPORT_AccountsFree(ReportContext* report) {
  if (report->accounts) MEM_Free(&report->accounts, 0, MEM_HERE);
  if (report->accountOrder) MEM_Free(&report->accountOrder, 0, MEM_HERE);
  report->accountCount = 0;
}

ReportAccount* REPORT_AccountOf(ReportContext* report, uint32_t accountId) {
  if (accountId == 0 || report->accountCount == 0) return nullptr;
  ReportAccount* accounts = report->accounts;
  if (accounts[report->lastFound].accountId == accountId) return &accounts[report->lastFound];
  const uint32_t* order = report->accountOrder;
  const uint32_t* end = order + report->accountCount;
  const uint32_t* found = std::lower_bound(
      order, end, accountId, [accounts](uint32_t index, uint32_t id) { return accounts[index].accountId < id; });
  if (found == end || accounts[*found].accountId != accountId) return nullptr;
  report->lastFound = int32_t(*found);
  return &accounts[*found];
}
