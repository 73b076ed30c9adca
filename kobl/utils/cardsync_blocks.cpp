#include <algorithm>

#include "machine/memory.h"
#include "utils/cardsync_internal.h"

namespace {

constexpr int32_t kBlockRecords = 256;
constexpr int32_t kRecordsAbove = 16;  // of the record asked for, kept in its block
constexpr int64_t kBlockBytes = 65536;

bool ReadOffsets(const CardSyncReader& reader, CardSyncBlock& block, int32_t first, int32_t count) {
  block.offsets.resize(size_t(count) + 1);
  return DB_RecordOffsets(reader.file, uint16_t(first), uint16_t(count), block.offsets.data()) == ERR_NONE;
}

bool Fill(CardSyncReader& reader, CardSyncBlock& block, int32_t index) {
  block.count = 0;
  int32_t first = std::max(0, index - (kBlockRecords - kRecordsAbove));
  int32_t count = std::min(kBlockRecords, reader.records - first);
  if (!ReadOffsets(reader, block, first, count)) return false;
  // A block of large records is cut to the record asked for.
  if (int64_t(block.offsets.back()) - block.offsets.front() > kBlockBytes) {
    first = index;
    count = 1;
    if (!ReadOffsets(reader, block, first, count)) return false;
  }
  const int64_t bytes = int64_t(block.offsets.back()) - block.offsets.front();
  if (bytes > MEM_MAX_BLOCK_SIZE) return false;
  block.data.resize(size_t(bytes));
  if (DB_ReadRecords(reader.file, uint16_t(first), uint16_t(count), block.data.data(), int32_t(bytes)) != ERR_NONE) {
    return false;
  }
  block.first = first;
  block.count = count;
  return true;
}

}  // namespace

void CARDSYNC_ReaderStart(CardSyncReader* reader, FileRef* file) {
  reader->file = file;
  reader->records = file ? DB_NumRecords(file) : 0;
  reader->clock = 0;
  for (CardSyncBlock& block : reader->blocks) {
    block.count = 0;
    block.lastUse = 0;
  }
}

bool CARDSYNC_ReaderGet(CardSyncReader* reader, int32_t index, const uint8_t** bytes, int32_t* size) {
  if (!reader->file || index < 0 || index >= reader->records) return false;
  CardSyncBlock* holder = nullptr;
  for (CardSyncBlock& block : reader->blocks) {
    if (block.count > 0 && index >= block.first && index < block.first + block.count) holder = &block;
  }
  if (!holder) {
    CardSyncBlock* oldest = &reader->blocks[0];
    for (CardSyncBlock& block : reader->blocks) {
      if (block.lastUse < oldest->lastUse) oldest = &block;
    }
    if (!Fill(*reader, *oldest, index)) return false;
    holder = oldest;
  }
  holder->lastUse = ++reader->clock;
  // With offsets 500, 530 and 590, k = 1 gives data + 30 and size 60.
  const size_t k = size_t(index - holder->first);
  *bytes = holder->data.data() + (holder->offsets[k] - holder->offsets.front());
  *size = int32_t(holder->offsets[k + 1] - holder->offsets[k]);
  return true;
}
