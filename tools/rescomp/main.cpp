// rescomp: compiles the resource sources into the stream appended to the
// program file, lists a stream, and writes the library's sounds.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "files.h"
#include "source.h"
#include "stream.h"
#include "wave.h"

namespace {

using namespace rescomp;

constexpr const char* kUsage =
    "usage: rescomp build [--program FILE] --output FILE --version X.Y.Z SOURCE...\n"
    "       rescomp dump FILE\n"
    "       rescomp wave click|chime FILE\n";

// An empty program means there is nothing to append to, and the output is the stream alone. The
// sources keep their command-line order.
struct BuildOptions {
  std::string program;
  std::string output;
  std::string version;
  std::vector<std::string> sources;
};

// A type of its own lets main add the usage text and a separate exit status for a wrong command
// line.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options and sources may be mixed in any order, and a repeated option keeps its last value.
BuildOptions ParseBuildOptions(const std::vector<std::string>& args) {
  BuildOptions options;
  for (size_t at = 0; at < args.size(); ++at) {
    const std::string& arg = args[at];
    // Points at the field the option fills, or is null when the argument is no known option.
    std::string* value = arg == "--program" ? &options.program
                         : arg == "--output" ? &options.output
                         : arg == "--version" ? &options.version
                                              : nullptr;
    if (value && at + 1 < args.size()) {
      *value = args[++at];
    } else if (value || (arg.size() > 1 && arg[0] == '-')) {
      // Reached by an unknown option or by a known one with no value after it. A lone - counts as
      // a source name.
      throw UsageError("bad option " + arg);
    } else {
      options.sources.push_back(arg);
    }
  }
  if (options.output.empty() || options.version.empty()) throw UsageError("build needs --output and --version");
  return options;
}

// The build's time: SOURCE_DATE_EPOCH (in UTC) for reproducible builds,
// otherwise now in local time.
std::string CurrentBuildStamp() {
  std::tm parts{};
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    const std::time_t when = std::time_t(std::strtoll(epoch, nullptr, 10));
    gmtime_r(&when, &parts);
  } else {
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &parts);
  }
  return BuildStamp(parts);
}

Bytes ReadOrFail(const std::string& path) {
  Bytes bytes;
  std::string reason;
  if (!ReadWholeFile(path, bytes, reason)) throw ToolError("cannot read " + path + ": " + reason);
  return bytes;
}

// Everything is compiled and assembled in memory before the output is written, so an error in any
// source leaves the output file as it was. Warnings are printed but do not stop the build.
void Build(const std::vector<std::string>& args) {
  const BuildOptions options = ParseBuildOptions(args);
  const std::optional<std::string> version = VersionText(options.version);
  if (!version) throw UsageError("the version is X.Y.Z with X up to 9, Y and Z up to 99, not " + options.version);
  const BuildSettings settings{*version, CurrentBuildStamp()};
  std::vector<Resource> resources;
  for (const std::string& source : options.sources) {
    std::vector<Resource> more = CompileSourceFile(source, settings);
    for (const Resource& resource : more) {
      for (const Warning& warning : resource.warnings) std::cerr << Describe(warning) << '\n';
    }
    resources.insert(resources.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  Bytes file;
  // The default for a stream without a program. Otherwise the program's own permissions are
  // carried over, so an executable stays executable; the mask drops the file-type bits.
  mode_t mode = 0644;
  if (!options.program.empty()) {
    file = ReadOrFail(options.program);
    struct stat status {};
    if (::stat(options.program.c_str(), &status) == 0) mode = status.st_mode & 07777;
  }
  // Must come before the cast to uint32_t below, which would cut a larger size short.
  if (file.size() > UINT32_MAX) throw ToolError("the program file is larger than 4 GB");
  // The stream lands directly behind the program's bytes, so the program's size is the offset at
  // which it starts in the output.
  const Bytes stream = AssembleStream(std::move(resources), settings, uint32_t(file.size()));
  file.insert(file.end(), stream.begin(), stream.end());
  WriteFileReplacing(options.output, file, mode);
}

void Dump(const std::vector<std::string>& args) {
  if (args.size() != 1) throw UsageError("dump takes one file");
  std::cout << ListStream(ReadOrFail(args[0]));
}

void Wave(const std::vector<std::string>& args) {
  // SoundNamed is asked only when the argument count is right, so a wrong count and an unknown
  // sound end in the same message.
  const std::optional<Sound> sound = args.size() == 2 ? SoundNamed(args[0]) : std::nullopt;
  if (!sound) throw UsageError("wave takes click or chime and a file");
  WriteFileReplacing(args[1], SynthesizeSound(*sound), 0644);
}

}  // namespace

int main(int argc, char** argv) {
  // The minimum keeps the range empty when no command was given. For rescomp dump FILE it leaves
  // just FILE.
  const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "build") {
      Build(args);
    } else if (command == "dump") {
      Dump(args);
    } else if (command == "wave") {
      Wave(args);
    } else {
      throw UsageError(command.empty() ? "no command" : "unknown command " + command);
    }
  } catch (const CompileError& error) {
    std::cerr << error.what() << '\n';
    // Exit status 1 stands for failed work, 2 for a wrong command line. The handler for
    // std::exception must stay last, since UsageError derives from it and would lose its usage
    // text there.
    return 1;
  } catch (const UsageError& error) {
    std::cerr << "rescomp: " << error.what() << '\n' << kUsage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "rescomp: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
