/*
 * Holds the one editor state and the one hook for an activity change. LOG_ChangeDialog passes the
 * hook its own context, the form and the state by reference, so the answers come back in the state
 * itself.
 */
#include "history/logeditor.h"

#include <utility>

#include "history/log.h"

namespace {

LogEditorState g_state;
LogChangeDialog g_changeDialog;

}  // namespace

LogEditorState& LOG_EditorState() { return g_state; }

void LOG_EditorReset() {
  g_state = LogEditorState{};
  // Account index 0 is a real account, so "none" needs -1 after the zeroing.
  g_state.newAccount = -1;
  g_state.lastAccount = -1;
  g_state.newExpense = LOG_NO_EXPENSE;
  g_state.lastExpense = LOG_NO_EXPENSE;
}

FourCharCode LOG_ChangeForm(const LogEditorState& state) {
  // Tested first: with both accounts -1 the start form wins.
  if (state.lastAccount < 0) return LOG_FORM_START;
  return state.newAccount < 0 ? LOG_FORM_END : LOG_FORM_CHANGE;
}

bool LOG_FormShowsLastEntry(FourCharCode form) { return form == LOG_FORM_CHANGE || form == LOG_FORM_END; }

LogChangeDialog LOG_ChangeDialogInstall(LogChangeDialog dialog) { return std::exchange(g_changeDialog, dialog); }

LogDialogResult LOG_ChangeDialog(FourCharCode form) {
  if (!g_changeDialog.fn) return LogDialogResult::NotShown;
  return g_changeDialog.fn(g_changeDialog.context, form, g_state);
}
