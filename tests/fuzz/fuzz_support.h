// What the fuzz targets share: the library started once on temporary
// folders (data, documents and a card), and an input written out as a file
// the library then opens.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "file/fileio.h"
#include "file/resource.h"
#include "graphics/library.h"
#include "machine/debug.h"
#include "machine/memory.h"
#include "plat/platform.h"

// The fuzzing process's own folder, made once and removed when the process
// ends normally (one that fails leaves it to be looked at); its data
// folder is volume 0.
inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/quillometer-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    return std::string(made);
  }();
  static const bool removedAtExit = std::atexit([] {
    std::error_code error;
    std::filesystem::remove_all(FuzzFolder(), error);
  }) == 0;
  (void)removedAtExit;
  return folder;
}

// The card folder must exist for volume 2 to be there.
inline void FuzzStartPlatform() {
  static bool started = false;
  if (started) return;
  started = true;
  std::filesystem::create_directory(FuzzFolder() + "/card");
  std::string program = "quillometer";
  std::string data = "--data=" + FuzzFolder() + "/data";
  std::string documents = "--documents=" + FuzzFolder() + "/documents";
  std::string card = "--card=" + FuzzFolder() + "/card";
  char* argv[] = {program.data(), data.data(), documents.data(), card.data(), nullptr};
  if (PLAT_InitTool(4, argv, nullptr) != -1) std::abort();
}

inline void FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);
}

// Starts memory, debug output and the file layer on the given program file.
inline void FuzzStartLibrary(const std::string& programFile) {
  FuzzStartPlatform();
  PLAT_ProgramFileSet(programFile.c_str());
  if (KOBL_Start(KOBL_DATA) != ERR_NONE) std::abort();
}

// FuzzStartLibrary on a program file without resources, once per process.
// Its program folder ("!" of volume 0) is data/program.
inline void FuzzStartLibraryOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  const std::string program = FuzzFolder() + "/program";
  FuzzWriteFile(program, nullptr, 0);
  FuzzStartLibrary(program);
}

// The same on the built program, for the shipped strings; its program
// folder is data/quillometer.
inline void FuzzStartLibraryOnShippedProgram() {
  static bool started = false;
  if (started) return;
  started = true;
  FuzzStartLibrary(QLM_PROGRAM_PATH);
}

// Removes everything inside the folder, which stays.
inline void FuzzEmptyFolder(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::filesystem::remove_all(entry.path(), error);
  }
}

inline void FuzzStopLibrary() { KOBL_Stop(KOBL_DATA); }
