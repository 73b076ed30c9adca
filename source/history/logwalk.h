// The interval walk's memory of its last walk. A report walks the same
// range of the unchanged log once per account; the walk keeps what it
// handed to its step the first time and hands the same again, without
// reading the log, for as long as the log's file is open and unchanged.
#pragma once

// Drops what the walk keeps: the log's file is closing.
void LOG_WalkForget();
