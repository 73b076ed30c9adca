// Copies: byte ranges between or inside open files, and whole files.
#include <algorithm>

#include "file/filestate.h"
#include "machine/memory.h"

namespace {

constexpr int32_t kFileCopyChunk = 8192;
// A buffer this small that cannot be had means memory is gone.
constexpr int32_t kSmallestBufferTried = 2050;
// FILE_Copy's answer for a volume that may not be its source or destination.
constexpr ErrCode kCopyNotAllowed = ERR_FILE_DB_RANGE;

int32_t Wrapped(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

struct CopyJob {
  FileRef* source;
  FileRef* destination;
  int32_t sourceOffset;
  int32_t destinationOffset;
  int32_t count;
  uint8_t* buffer;
  int32_t bufferSize;
  const FileProgress* progress;
  int32_t done;
};

void Report(const CopyJob& job, int32_t last) {
  const FileProgress* progress = job.progress;
  if (!progress || !progress->callback) return;
  progress->callback(Wrapped(job.count, progress->totalBase), Wrapped(job.done, progress->doneBase),
                     progress->user, last);
}

void ReportDone(const CopyJob& job) {
  if (job.progress) Report(job, Wrapped(job.progress->doneBase, job.done - job.count));
}

// min(count, chunk size) bytes, halved while memory is short.
ErrCode TakeBuffer(CopyJob& job, int32_t chunkSize) {
  int32_t size = std::min(job.count, chunkSize);
  for (;;) {
    const ErrCode error = MEM_Alloc(&job.buffer, size, 0, 0, 0, MEM_HERE);
    if (error == ERR_NONE) break;
    if (size < kSmallestBufferTried) return error;
    size /= 2;
  }
  job.bufferSize = size;
  return ERR_NONE;
}

// Moves n bytes from the source at `from` to the destination at `to`.
ErrCode MoveChunk(CopyJob& job, int32_t from, int32_t to, int32_t n) {
  FILE_Seek(job.source, from, 0);
  if (FILE_Read(job.source, job.buffer, n) != n) return ERR_FILE_SHORT_READ;
  FILE_Seek(job.destination, to, 0);
  if (FILE_Write(job.destination, job.buffer, n) != n) return ERR_FILE_WRITE;
  job.done += n;
  ReportDone(job);
  return ERR_NONE;
}

ErrCode CopyForward(CopyJob& job) {
  while (job.done < job.count) {
    const int32_t n = std::min(job.bufferSize, job.count - job.done);
    const ErrCode error = MoveChunk(job, job.sourceOffset + job.done, job.destinationOffset + job.done, n);
    if (error != ERR_NONE) return error;
  }
  return ERR_NONE;
}

// Grows the file to the end of the destination range with zeros, chunk by
// chunk, so that the copy from the back never writes past the end.
ErrCode ExtendForBackwardCopy(CopyJob& job) {
  const int32_t end = job.destinationOffset + job.count;
  int32_t length = FILE_Size(job.destination);
  if (length < 0) return ERR_FILE_WRITE;
  std::fill_n(job.buffer, job.bufferSize, 0);
  while (length < end) {
    const int32_t n = std::min(job.bufferSize, end - length);
    FILE_Seek(job.destination, length, 0);
    if (FILE_Write(job.destination, job.buffer, n) != n) return ERR_FILE_WRITE;
    length += n;
  }
  return ERR_NONE;
}

// The destination lies after the source in the same file: from the end
// backwards, so that no byte is overwritten before it is read.
ErrCode CopyBackward(CopyJob& job) {
  const ErrCode grown = ExtendForBackwardCopy(job);
  if (grown != ERR_NONE) return grown;
  while (job.done < job.count) {
    const int32_t remaining = job.count - job.done;
    const int32_t n = std::min(job.bufferSize, remaining);
    const int32_t at = remaining - n;
    const ErrCode error = MoveChunk(job, job.sourceOffset + at, job.destinationOffset + at, n);
    if (error != ERR_NONE) return error;
  }
  return ERR_NONE;
}

bool RangeFits(int32_t offset, int32_t count) { return offset >= 0 && int64_t(offset) + count <= INT32_MAX; }

}  // namespace

ErrCode FILE_CopyBytes(FileRef* source, FileRef* destination, int32_t sourceOffset, int32_t destinationOffset,
                       int32_t count, void* buffer, int32_t chunkSize, const FileProgress* progress) {
  if (count == 0) return ERR_NONE;
  if (!source || !destination || count < 0 || chunkSize <= 0 || !RangeFits(sourceOffset, count) ||
      !RangeFits(destinationOffset, count)) {
    return ERR_FILE_BAD_VOLUME;
  }
  CopyJob job{source, destination, sourceOffset, destinationOffset, count,
              static_cast<uint8_t*>(buffer), std::min(count, chunkSize), progress, 0};
  if (progress) Report(job, progress->totalBase);
  if (!buffer) {
    const ErrCode error = TakeBuffer(job, chunkSize);
    if (error != ERR_NONE) return error;
  }
  const int32_t sourcePosition = FILE_Tell(source);
  const int32_t destinationPosition = FILE_Tell(destination);
  const bool backward = source == destination && destinationOffset > sourceOffset;
  const ErrCode error = backward ? CopyBackward(job) : CopyForward(job);
  ReportDone(job);
  if (destinationPosition >= 0) FILE_Seek(destination, destinationPosition, 0);
  if (sourcePosition >= 0) FILE_Seek(source, sourcePosition, 0);
  if (!buffer) MEM_Free(&job.buffer, 0, MEM_HERE);
  return error;
}

ErrCode FILE_Copy(VolumeIndex sourceVolume, const char* sourceDirectory, const char* sourceName,
                  VolumeIndex destinationVolume, const char* destinationDirectory, const char* destinationName,
                  const FileProgress* progress) {
  FileState* state = FILE_StateFind();
  if (!state) return ERR_FILE_NOT_STARTED;
  if (!FILE_VolumeEntry(*state, sourceVolume) || !FILE_VolumeEntry(*state, destinationVolume)) {
    return ERR_FILE_BAD_VOLUME;
  }
  if (!(FILE_VolumeFlags(sourceVolume) & FILE_FLAG_COPY_SOURCE) ||
      !(FILE_VolumeFlags(destinationVolume) & FILE_FLAG_COPY_DESTINATION)) {
    return kCopyNotAllowed;
  }
  FileRef* source = nullptr;
  FileRef* destination = nullptr;
  ErrCode error = FILE_Open(&source, sourceVolume, sourceDirectory, sourceName, FILE_MODE_READ);
  if (error == ERR_NONE) {
    error = FILE_Open(&destination, destinationVolume, destinationDirectory, destinationName, FILE_MODE_WRITE);
  }
  if (error == ERR_NONE) {
    error = FILE_CopyBytes(source, destination, 0, 0, FILE_Size(source), nullptr, kFileCopyChunk, progress);
  }
  FILE_Close(&destination);
  FILE_Close(&source);
  return error;
}
