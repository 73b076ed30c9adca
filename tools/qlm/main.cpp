// qlm, Quillometer's command-line companion. The program's platform options
// come first (--data, --documents, --card, --clock, --now, --verbose), then
// a subcommand with its own options.
#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "account_command.h"
#include "exit_status.h"
#include "log_command.h"
#include "pdb_command.h"
#include "machine/system.h"
#include "report_command.h"
#include "res_command.h"
#include "sync_command.h"

namespace {

// CLI11 reads the arguments after the platform options, with the program's
// name in front.
int Parse(CLI::App& app, int argc, char** argv, int next) {
  std::vector<const char*> rest = {argv[0]};
  rest.insert(rest.end(), argv + next, argv + argc);
  try {
    app.parse(int(rest.size()), rest.data());
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? QLM_EXIT_OK : QLM_EXIT_USAGE;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int16_t identity = QLM_IDENTITY_SAVED;
  if (const int identityStatus = QlmIdentityTake(&argc, argv, &identity); identityStatus >= 0) return identityStatus;
  QlmSyncCardOptionHoist(argc, argv);
  std::vector<char*> arguments(argv, argv + argc);
  std::vector<std::string> added;
  QlmReportScreenOptionAdd(&arguments, &added);
  argc = int(arguments.size());
  arguments.push_back(nullptr);
  argv = arguments.data();
  int next = 1;
  const int platformStatus = SYS_ToolStart(argc, argv, &next);
  if (platformStatus >= 0) return platformStatus;

  CLI::App app{"Quillometer's command-line companion."};
  app.footer(
      "Options of the program come before the subcommand: --data DIR, --documents DIR,\n"
      "--card DIR, --clock 12|24, --now \"YYYY-MM-DD HH:MM[:SS]\", --screen WxH, --verbose;\n"
      "--identity N (1 to 10) chooses the identity whose accounts and log the commands work on.");
  app.name("qlm");
  app.require_subcommand(1);
  std::function<int()> run;
  QlmResCommandAdd(app, &run);
  QlmPdbCommandAdd(app, &run);
  QlmAccountCommandAdd(app, &run, identity);
  QlmLogCommandsAdd(app, &run, identity);
  QlmReportCommandAdd(app, &run, identity);
  QlmSyncCommandAdd(app, &run);

  int status = Parse(app, argc, argv, next);
  if (status < 0) status = run();
  const int platformEnd = SYS_PlatformStop();
  return status != QLM_EXIT_OK ? status : platformEnd;
}
