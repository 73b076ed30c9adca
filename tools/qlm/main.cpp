// qlm, Quillometer's command-line companion: a subcommand with its own
// options, and the program's options (--data, --documents, --card, --clock,
// --now, --screen, --verbose, --identity, --latin1) before or after it.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "account_command.h"
#include "data_session.h"
#include "exit_status.h"
#include "form_command.h"
#include "log_command.h"
#include "machine/system.h"
#include "pdb_command.h"
#include "report_command.h"
#include "res_command.h"
#include "sync_command.h"
#include "text_out.h"

namespace {

// The command line counts identities from 1 to 10, the program from 0 to 9.
constexpr int kIdentityCount = 10;

// The options the platform layer reads, handed on to it as they were given.
struct PlatformOption {
  const char* name;
  const char* valueName;
  const char* description;
  std::string value;
  // Null until ProgramOptionsAdd sets it; PlatformStart asks it whether the option was given.
  CLI::Option* option = nullptr;
};

// CLI11 keeps references to these values and main hands out the address of the --screen one, so
// the object must not move, nor the vector grow, once the options are added.
struct ProgramOptions {
  std::vector<PlatformOption> platform = {
      {"--data", "DIR", "The data folder, which holds the program's folder", {}},
      {"--documents", "DIR", "The documents folder", {}},
      {"--card", "DIR", "The card's folder, the sync target of --target card", {}},
      {"--clock", "12|24", "The clock the times are shown by", {}},
      {"--now", "MOMENT", "\"YYYY-MM-DD HH:MM[:SS]\": the clock starts at this moment", {}},
      {"--screen", "WxH", "The screen the program would draw on", {}},
  };
  bool verbose = false, latin1 = false;
  int16_t identity = QLM_IDENTITY_SAVED;

  // The result of the search is used without a test, so the list above has to keep its --screen
  // entry. The names are compared as string_view because == on two char pointers would compare
  // addresses.
  std::string& ScreenValue() {
    return std::find_if(platform.begin(), platform.end(),
                        [](const PlatformOption& o) { return std::string_view(o.name) == "--screen"; })
        ->value;
  }
};

// CLI11 takes an empty answer as acceptance and any other text as the error message. from_chars
// stops at the first character that is no digit, so "3x" is caught by end != last, while "0" and
// "11" fail the range test.
std::string IdentityCheck(const std::string& text) {
  int value = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (text.empty() || error != std::errc() || end != last || value < 1 || value > kIdentityCount) {
    return "--identity takes a number from 1 to " + std::to_string(kIdentityCount) + ", not '" + text + "'";
  }
  return "";
}

void ProgramOptionsAdd(CLI::App& app, ProgramOptions* options) {
  for (PlatformOption& platform : options->platform) {
    platform.option = app.add_option(platform.name, platform.value, platform.description)
                          ->type_name(platform.valueName)
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  app.add_flag("--verbose", options->verbose, "The library's debug output on standard error");
  app.add_option_function<std::string>(
         "--identity",
         [options](const std::string& text) {
           // CLI11 runs the check below before this function, so stoi gets a number from 1 to 10
           // and cannot throw; "10" is stored as 9.
           options->identity = int16_t(std::stoi(text) - 1);
         },
         "1 to 10: the identity whose accounts and log the commands work on (the saved one without it)")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->check(CLI::Validator(IdentityCheck, "", "identity"));
  app.add_flag("--latin1", options->latin1,
               "Write the program's own 8-bit text (Latin-1, the euro sign 0x80, the bullet 0x95) to "
               "standard output, standard error and --out files instead of UTF-8");
}

// The platform layer reads its options from a command line of its own.
int PlatformStart(const char* programName, const ProgramOptions& options) {
  std::vector<std::string> words = {programName};
  for (const PlatformOption& platform : options.platform) {
    // Given, or (--screen) filled in by a picture's size.
    if (platform.option->count() == 0 && platform.value.empty()) continue;
    words.insert(words.end(), {platform.name, platform.value});
  }
  if (options.verbose) words.emplace_back("--verbose");
  // The pointers lead into the strings of words, so they are taken only when words is complete;
  // adding a word later could move the strings. The closing null follows the form of main's argv
  // and is not in the count passed on.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int next = 1;
  return SYS_ToolStart(int(words.size()), argv.data(), &next);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Quillometer's command-line companion."};
  app.name("qlm");
  app.footer(QLM_EXIT_HELP);
  app.require_subcommand(1);
  // The subcommands made after this take the program's options too.
  app.fallthrough();
  ProgramOptions options;
  ProgramOptionsAdd(app, &options);
  // Empty until a subcommand's callback fills it during the parse. Since a subcommand is required,
  // a parse that succeeds leaves work to call.
  std::function<int()> run;
  QlmResCommandAdd(app, &run);
  // The address is handed over before the parse, so the command sees the value that --screen has
  // when the work runs.
  QlmFormCommandAdd(app, &run, &options.ScreenValue());
  QlmPdbCommandAdd(app, &run);
  QlmAccountCommandAdd(app, &run, &options.identity);
  QlmLogCommandsAdd(app, &run, &options.identity);
  QlmReportCommandAdd(app, &run, &options.identity, &options.ScreenValue());
  QlmSyncCommandAdd(app, &run);
  QlmTextLocaleRead();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // app.exit prints the help or the error and gives 0 for a request for help. Its other codes
    // are CLI11's own and are all turned into the usage status.
    return app.exit(error) == 0 ? QLM_EXIT_OK : QLM_EXIT_USAGE;
  }
  // Set once the option is known and before the platform start and the work, which may write text.
  QlmTextLatin1Set(options.latin1);
  const int platformStatus = PlatformStart(argv[0], options);
  // A status of 0 or more ends the tool before the work runs; only a negative one means go on.
  if (platformStatus >= 0) return platformStatus;
  const int status = run();
  // The platform is stopped whether or not the work succeeded. A failure of the work wins over the
  // status of the stop, which counts only after QLM_EXIT_OK.
  const int platformEnd = SYS_PlatformStop();
  return status != QLM_EXIT_OK ? status : platformEnd;
}
