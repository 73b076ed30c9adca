/*
 * Runs the library around one subcommand and answers its alerts without a user. The session starts
 * the library, then installs AnswerAlert as the presenter; an alert is answered from a table by
 * name or by the rule for questions, whichever setter ran last, and is echoed to standard error.
 * The settings are file-wide, so they outlast a session.
 */
#include "session.h"

#include <cstdio>

#include "file/alert.h"
#include "file/resource.h"
#include "graphics/library.h"
#include "machine/strformat.h"
#include "machine/system.h"
#include "text_out.h"

namespace {

std::map<FourCharCode, int32_t> g_answers;
bool g_answerQuestions = false;
QlmQuestions g_questions = QlmQuestions::kEscapeButton;

int32_t ButtonOrNone(FourCharCode choice) { return choice == RES_ALERT_NO_CHOICE ? -1 : int32_t(choice); }

int32_t QuestionAnswer(const ResAlert& alert) {
  // An alert of one button gets button 0; one that counts none falls back to its default button.
  if (alert.buttonCount <= 1) return alert.buttonCount == 1 ? 0 : ButtonOrNone(alert.defaultButton);
  return g_questions == QlmQuestions::kFirstButton ? 0 : ButtonOrNone(alert.escapeButton);
}

int32_t TableAnswer(const ResAlert& alert) {
  const auto answer = g_answers.find(alert.name);
  return answer != g_answers.end() ? answer->second : ButtonOrNone(alert.defaultButton);
}

int32_t AnswerAlert(void*, const ResAlert& alert) {
  const int32_t button = g_answerQuestions ? QuestionAnswer(alert) : TableAnswer(alert);
  QlmPrintf(stderr, "alert '%s' %s: %s -> %d\n", QlmCodeText(alert.name).c_str(), alert.title, alert.message,
            button);
  return button;
}

}  // namespace

QlmSession::QlmSession(const std::string& programFile) {
  SYS_ProgramFileSet(programFile.c_str());
  // After a failed start started_ stays false, and the destructor then stops nothing.
  if (KOBL_Start(KOBL_DATA) != ERR_NONE) return;
  presenter_.emplace(ResAlertPresenter{AnswerAlert, nullptr});
  started_ = true;
}

QlmSession::~QlmSession() {
  if (!started_) return;
  // Stopping reverses the start: the presenter goes first, and the cache is flushed while the
  // library still runs.
  presenter_.reset();
  RES_CacheFlush();
  KOBL_Stop(KOBL_DATA);
}

void QlmAnswersSet(const std::map<FourCharCode, int32_t>& answers) {
  g_answers = answers;
  g_answerQuestions = false;
}

void QlmQuestionsSet(QlmQuestions answer) {
  g_questions = answer;
  g_answerQuestions = true;
}

bool QlmCodeParse(const std::string& text, FourCharCode* out) {
  if (text.size() != 4) return false;
  char code[5] = {};
  text.copy(code, 4);
  *out = FCC(code);
  return true;
}

std::string QlmCodeText(FourCharCode code) {
  char text[16];
  STR_Format(text, sizeof text - 1, "%t", code);
  return text;
}
