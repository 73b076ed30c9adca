/*
 * Registers the account subcommands and does their work on an identity's account database. Parsing
 * only fills a shared AccountArguments and stores a closure in *run; the library starts when that
 * closure is called. Each command then opens a QlmDataSession, stops with its status if Check
 * fails, and only afterwards touches the preferences or the ACCT_ routines.
 */
#include "account_command.h"

#include <cstdio>
#include <memory>
#include <string>

#include "accounts.h"
#include "app.h"
#include "data_session.h"
#include "exit_status.h"
#include "prefs.h"
#include "text_out.h"
#include "utils/decimal.h"

namespace {

constexpr size_t kNumberTextSize = 32;

// One instance is shared by both subcommands and written by the option parser. The rates and the
// category stay text here because AddCommand converts them only once the session is up: category
// names, for one, come from the loaded preferences.
struct AccountArguments {
  int16_t identity = QLM_IDENTITY_SAVED;
  std::string name;
  std::string rate, distanceRate, category, note;
  int16_t minTask = 0, minBill = 0, rounding = 0;
  // Which options the command line gave; the others take the defaults of
  // the preferences, known only once they are loaded.
  bool rateGiven = false, distanceRateGiven = false, categoryGiven = false;
  bool minTaskGiven = false, minBillGiven = false, roundingGiven = false;
};

std::string NumberText(const DecimalNumber& number) {
  char text[kNumberTextSize];
  NUM_Format(&number, text, sizeof text);
  return text;
}

// Needs loaded preferences. A stored number at or past APP_CATEGORY_COUNT would index beyond the
// name table, so it shows as "?".
const char* CategoryName(uint8_t category) {
  return category < APP_CATEGORY_COUNT ? APP_Prefs().categoryNames[category] : "?";
}

int ListCommand(const AccountArguments& args) {
  // Kept as a named local so that the session lasts through the reads below and the preferences
  // CategoryName looks at.
  const QlmDataSession session(args.identity);
  if (const int status = session.Check()) return status;
  QlmPrintf(stdout, "%5s %10s %-31s %-20s %10s %10s %8s %8s %8s\n", "index", "ID", "name", "category", "rate",
            "dist rate", "min task", "min bill", "rounding");
  const int32_t count = ACCT_Count();
  for (int32_t index = 0; index < count; ++index) {
    uint32_t id = 0;
    char name[ACCT_NAME_SIZE];
    DecimalNumber rate{}, distanceRate{};
    int16_t rounding = 0, minTask = 0, minBill = 0;
    uint8_t category = 0;
    // The first unreadable record ends the listing with the damaged status; the rows printed
    // before it stay on standard output. Note that the rounding comes before the two minimums
    // here, while the printed columns put it last.
    if (ACCT_Read(index, &id, name, &rate, &distanceRate, &rounding, &minTask, &minBill, &category) != 0) {
      return QlmFail(QLM_EXIT_DAMAGED, "account " + std::to_string(index) + " cannot be read");
    }
    QlmPrintf(stdout, "%5d %10u %-31s %-20s %10s %10s %8d %8d %8d\n", index, id, name, CategoryName(category),
              NumberText(rate).c_str(), NumberText(distanceRate).c_str(), minTask, minBill, rounding);
  }
  return QLM_EXIT_OK;
}

// The count NUM_Parse returns must equal the text's length, so trailing characters make the rate
// invalid. The digit test comes first because an empty text would otherwise compare 0 with 0.
bool ParseRate(const std::string& text, DecimalNumber* rate) {
  return text.find_first_of("0123456789") != std::string::npos && NUM_Parse(rate, text.c_str()) == text.size();
}

// An empty name is refused before the library starts, so that not even a
// database is created for it.
int AddCommand(const AccountArguments& args) {
  if (args.name.empty()) return QlmFail(QLM_EXIT_USAGE, "an account needs a name; nothing was added");
  const QlmDataSession session(args.identity);
  if (const int status = session.Check()) return status;
  const AppPrefs& prefs = APP_Prefs();
  // Copies of the preference values, so parsing a given rate writes to these locals and leaves the
  // preferences as they are.
  DecimalNumber rate = prefs.newAccountRate, distanceRate = prefs.newAccountDistRate;
  if (args.rateGiven && !ParseRate(args.rate, &rate)) return QlmFail(QLM_EXIT_USAGE, "not a rate: '" + args.rate + "'");
  if (args.distanceRateGiven && !ParseRate(args.distanceRate, &distanceRate)) {
    return QlmFail(QLM_EXIT_USAGE, "not a rate: '" + args.distanceRate + "'");
  }
  int16_t category = 0;
  // Without --category the account gets category 0; unlike the rates and minutes, no preference is
  // consulted for it.
  if (args.categoryGiven && !QlmParseCategory(args.category, &category)) {
    return QlmFail(QLM_EXIT_REFUSED, "no category '" + QlmShown(args.category) + "'");
  }
  const int16_t minTask = args.minTaskGiven ? args.minTask : prefs.newAccountMinTask;
  const int16_t minBill = args.minBillGiven ? args.minBill : prefs.newAccountMinBill;
  const int16_t rounding = args.roundingGiven ? args.rounding : prefs.newAccountRounding;
  // The order here is minTask, rounding, minBill, unlike ACCT_Read's. All three are int16_t, so a
  // swapped pair would compile without complaint. An ID of 0 means that nothing was added.
  const uint32_t id =
      ACCT_Add(args.name.c_str(), &rate, &distanceRate, minTask, rounding, minBill, args.note.c_str(), category);
  if (id == 0) return QlmFail(QLM_EXIT_REFUSED, "the account '" + QlmShown(args.name) + "' was not added");
  QlmPrintf(stdout, "%u\n", id);
  return QLM_EXIT_OK;
}

}  // namespace

// The closures hold args by shared_ptr, because they run after this function has returned. run and
// identity are plain pointers, so what they point to must outlive both the parsing and the work.
void QlmAccountCommandAdd(CLI::App& app, std::function<int()>* run, const int16_t* identity) {
  auto args = std::make_shared<AccountArguments>();
  CLI::App* account = app.add_subcommand("account", "The accounts of an identity in the program's data");
  account->require_subcommand(1);

  CLI::App* list = account->add_subcommand("list",
                                           "Every account: index, ID, name, category, rates, minimums and "
                                           "rounding, sorted by name");
  list->callback([run, args, identity] {
    *run = [args, identity] {
      // Read through the pointer when the work runs, not at registration, when the command line
      // has not been parsed yet.
      args->identity = *identity;
      return ListCommand(*args);
    };
  });

  CLI::App* add = account->add_subcommand("add", "A new account; what is not given takes the new-account defaults");
  add->add_option("NAME", args->name, "The account's name (31 characters at most)")
      ->required()
      ->transform(QlmProgramTextArgument());
  // The option pointers are kept so that the callback below can ask whether each option was given.
  CLI::Option* rate = add->add_option("--rate", args->rate, "Billed per hour");
  CLI::Option* distanceRate = add->add_option("--dist-rate", args->distanceRate, "Billed per mile or kilometre");
  CLI::Option* minTask = add->add_option("--min-task", args->minTask, "Minimum minutes billed per task");
  CLI::Option* minBill = add->add_option("--min-bill", args->minBill, "Minimum minutes per bill");
  CLI::Option* rounding =
      add->add_option("--rounding", args->rounding, "Billed time per bill rounded to these minutes");
  CLI::Option* category = add->add_option("--category", args->category, "The category, by name or number (0 to 15)")
                              ->transform(QlmProgramTextArgument());
  add->add_option("--note", args->note, "A free note")->transform(QlmProgramTextArgument());
  // Runs once the arguments are parsed. The counts tell an explicit value from an absent one:
  // "--min-task 0" counts 1, so 0 is used, while no option counts 0 and AddCommand takes
  // newAccountMinTask. The value alone could not show this, as both leave minTask at 0.
  add->callback([=] {
    args->rateGiven = rate->count() > 0;
    args->distanceRateGiven = distanceRate->count() > 0;
    args->minTaskGiven = minTask->count() > 0;
    args->minBillGiven = minBill->count() > 0;
    args->roundingGiven = rounding->count() > 0;
    args->categoryGiven = category->count() > 0;
    *run = [args, identity] {
      args->identity = *identity;
      return AddCommand(*args);
    };
  });
}
