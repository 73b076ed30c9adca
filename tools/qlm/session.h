// The library's start and stop around one subcommand, and the answers that
// stand in for a user at the alerts the library would show.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "file/alert.h"
#include "machine/types.h"

// Starts memory, debug output and the file layer on the given program file
// (which also names the program folder); stops them again when it ends.
class QlmSession {
 public:
  explicit QlmSession(const std::string& programFile);
  ~QlmSession();
  QlmSession(const QlmSession&) = delete;
  QlmSession& operator=(const QlmSession&) = delete;

  bool started() const { return started_; }

 private:
  bool started_ = false;
  // Installed while the library runs, taken out before it stops.
  std::optional<ResAlertPresenterScope> presenter_;
};

// The button each alert, by name, is answered with. An alert without an
// answer takes its Enter button. Every alert is also written to standard
// error.
void QlmAnswersSet(const std::map<FourCharCode, int32_t>& answers);

// How the commands that work on the program's data answer the questions
// their alerts ask (alerts of two buttons or more): the first button
// (--yes) or the escape button (--no, and without either). An alert of one
// button is acknowledged with it. Replaces the answers of QlmAnswersSet.
enum class QlmQuestions { kFirstButton, kEscapeButton };
void QlmQuestionsSet(QlmQuestions answer);

// A four-character code from its text: exactly four characters.
bool QlmCodeParse(const std::string& text, FourCharCode* out);
// The code as text: its four characters, or $ and hexadecimal digits for
// values below 4096, as STR_Format's %t gives it.
std::string QlmCodeText(FourCharCode code);
