#include "gui/layout/formcache.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "file/fileio.h"
#include "graphics/text.h"
#include "machine/strformat.h"
#include "machine/system.h"

namespace {

constexpr VolumeIndex kVolume = 0;
constexpr char kDirectory[] = "!";
constexpr uint16_t kNameMax = FILE_NAME_MAX;  // the longest name, at 1000 %, has 31 characters
// A file holding more records than this was not written here.
constexpr size_t kReadMost = 4096;
// A write keeps at most this many records, unless those of the screen
// size just stored are more.
constexpr size_t kKeepMost = 512;
constexpr int16_t kScaleMost = 200;
constexpr int16_t kSideLeast = 10;  // a side found must be longer

struct CacheRecord {
  uint32_t id;
  uint32_t fingerprint;
  uint32_t type;
  int16_t screenWidth, screenHeight;
  int16_t scale, height, width;
  uint16_t reserved;
};
static_assert(sizeof(CacheRecord) == 24);
constexpr int32_t kRecordSize = sizeof(CacheRecord);

struct CacheNames {
  char data[kNameMax + 1];
  char dataScratch[kNameMax + 1];
  char face[kNameMax + 1];
  char faceScratch[kNameMax + 1];
};

// The files of the current text size: the records, and the stamp of the
// face they were laid out with, each with the scratch name it is written
// under before it is put in place.
CacheNames Names() {
  const FourCharCode creator = SYS_AppCreator();
  const auto percent = int16_t(TXT_GetOption(TXT_OPTION_SIZE_PERCENT));
  CacheNames names{};
  STR_Format(names.data, kNameMax, "Cached_Forms_Data_%t_%hd.dat", creator, percent);
  STR_Format(names.dataScratch, kNameMax, "Cached_Forms_Data_%t_%hd.new", creator, percent);
  STR_Format(names.face, kNameMax, "Cached_Forms_Face_%t_%hd.dat", creator, percent);
  STR_Format(names.faceScratch, kNameMax, "Cached_Forms_Face_%t_%hd.new", creator, percent);
  return names;
}

bool IsSideFound(int16_t side, int16_t screenSide) { return side > kSideLeast && side <= screenSide; }

bool IsFitUsable(const FormCacheFit& fit, int16_t screenWidth, int16_t screenHeight) {
  return fit.scale >= 0 && fit.scale <= kScaleMost && IsSideFound(fit.width, screenWidth) &&
         IsSideFound(fit.height, screenHeight);
}

bool IsRecordUsable(const CacheRecord& record) {
  return IsFitUsable(FormCacheFit{record.scale, record.height, record.width}, record.screenWidth,
                     record.screenHeight);
}

bool IsSameSlot(const CacheRecord& record, const FormCacheKey& key) {
  return record.id == key.id && record.type == key.type && record.screenWidth == key.screenWidth &&
         record.screenHeight == key.screenHeight;
}

bool IsSameScreen(const CacheRecord& record, const FormCacheKey& key) {
  return record.screenWidth == key.screenWidth && record.screenHeight == key.screenHeight;
}

// The whole records of the file; false when it cannot be read or holds
// more than a file of this cache ever does.
bool ReadRecords(const char* name, std::vector<CacheRecord>* out) {
  out->clear();
  FileRef* file = nullptr;
  if (FILE_Open(&file, kVolume, kDirectory, name, FILE_MODE_READ) != ERR_NONE) return false;
  const int32_t size = FILE_Size(file);
  const bool sane = size >= 0 && size_t(size) / kRecordSize <= kReadMost;
  if (sane) {
    out->resize(size_t(size) / kRecordSize);
    const int32_t got = FILE_Read(file, out->data(), int32_t(out->size()) * kRecordSize);
    out->resize(size_t(std::max(got, 0)) / kRecordSize);
    for (CacheRecord& record : *out) record.reserved = 0;  // ignored, and written as 0
  }
  FILE_Close(&file);
  return sane;
}

bool ReadStamp(const char* name, uint32_t* out) {
  FileRef* file = nullptr;
  if (FILE_Open(&file, kVolume, kDirectory, name, FILE_MODE_READ) != ERR_NONE) return false;
  const bool read = FILE_Size(file) == int32_t(sizeof *out) && FILE_Read(file, out, sizeof *out) == sizeof *out;
  FILE_Close(&file);
  return read;
}

bool IsStampOf(const CacheNames& names, uint32_t faceStamp) {
  uint32_t stamp = 0;
  return ReadStamp(names.face, &stamp) && stamp == faceStamp;
}

// The bytes go to the scratch name and replace the file in one step once
// they are written whole, so the file is always either as it was or as it
// is now.
void WriteWhole(const char* name, const char* scratch, const void* bytes, int32_t size) {
  FILE_Delete(kVolume, kDirectory, scratch);
  FileRef* file = nullptr;
  if (FILE_Open(&file, kVolume, kDirectory, scratch, FILE_MODE_WRITE) != ERR_NONE) return;
  const bool written = FILE_Write(file, bytes, size) == size;
  FILE_Close(&file);
  if (!written || FILE_Replace(kVolume, kDirectory, scratch, kDirectory, name) != ERR_NONE) {
    FILE_Delete(kVolume, kDirectory, scratch);
  }
}

// Records a read would refuse go, and so do all but the newest of a form's
// records for one screen size, which only a foreign file has.
void DropUnusable(std::vector<CacheRecord>* records) {
  std::set<std::tuple<uint32_t, uint32_t, int16_t, int16_t>> slots;
  std::vector<CacheRecord> kept;
  for (auto record = records->rbegin(); record != records->rend(); ++record) {
    const bool fresh = slots.emplace(record->id, record->type, record->screenWidth, record->screenHeight).second;
    if (fresh && IsRecordUsable(*record)) kept.push_back(*record);
  }
  records->assign(kept.rbegin(), kept.rend());
}

// The record of the key goes last, so that the records stand in the order
// they were last stored in.
void Store(std::vector<CacheRecord>* records, const FormCacheKey& key, const FormCacheFit& fit) {
  std::erase_if(*records, [&key](const CacheRecord& record) { return IsSameSlot(record, key); });
  records->push_back(CacheRecord{key.id, key.fingerprint, key.type, key.screenWidth, key.screenHeight, fit.scale,
                                 fit.height, fit.width, 0});
}

// A resizable window meets ever new screen sizes: the records stored
// longest ago for other sizes make room first.
void Bound(std::vector<CacheRecord>* records, const FormCacheKey& key) {
  size_t excess = records->size() > kKeepMost ? records->size() - kKeepMost : 0;
  std::erase_if(*records, [&](const CacheRecord& record) {
    if (excess == 0 || IsSameScreen(record, key)) return false;
    --excess;
    return true;
  });
  if (records->size() > kReadMost) records->erase(records->begin(), records->end() - kReadMost);
}

}  // namespace

uint32_t FORM_Fingerprint(const uint8_t* bytes, uint32_t size) {
  uint32_t sum = 0;
  for (uint32_t i = 0; bytes && i < size; ++i) sum += uint32_t(int32_t(int8_t(bytes[i])));
  return (size * 65536u + sum) ^ 0xAAAAu;
}

bool FORM_CacheGet(const FormCacheKey& key, FormCacheFit* out) {
  const uint32_t faceStamp = TXT_FaceStamp();
  if (!out || faceStamp == 0) return false;
  const CacheNames names = Names();
  std::vector<CacheRecord> records;
  if (!IsStampOf(names, faceStamp) || !ReadRecords(names.data, &records)) return false;
  // The newest record of the slot is the one a store keeps.
  const auto found = std::find_if(records.rbegin(), records.rend(),
                                  [&key](const CacheRecord& record) { return IsSameSlot(record, key); });
  if (found == records.rend() || found->fingerprint != key.fingerprint || !IsRecordUsable(*found)) return false;
  *out = FormCacheFit{found->scale, found->height, found->width};
  return true;
}

void FORM_CachePut(const FormCacheKey& key, const FormCacheFit& fit) {
  const uint32_t faceStamp = TXT_FaceStamp();
  if (faceStamp == 0 || !IsFitUsable(fit, key.screenWidth, key.screenHeight)) return;
  const CacheNames names = Names();
  const bool sameFace = IsStampOf(names, faceStamp);
  std::vector<CacheRecord> records;
  if (sameFace) ReadRecords(names.data, &records);
  DropUnusable(&records);
  Store(&records, key, fit);
  Bound(&records, key);
  WriteWhole(names.data, names.dataScratch, records.data(), int32_t(records.size()) * kRecordSize);
  // The stamp follows the records it vouches for: a crash between the two
  // leaves new records under the old stamp, which reads as no cache.
  if (!sameFace) WriteWhole(names.face, names.faceScratch, &faceStamp, sizeof faceStamp);
}
