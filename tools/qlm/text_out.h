// How qlm's text crosses to the terminal and to files. Inside, text is the
// program's 8-bit text (Latin-1 with the euro sign at 0x80 and the bullet at
// 0x95); under a UTF-8 locale it goes out as UTF-8 and the text arguments
// come in from it, unless --latin1 asks for the program's own bytes out.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <string_view>

// Reads the locale's character set (LC_ALL, LC_CTYPE, LANG), before the
// command line is read, and leaves the process's locale as it was, so the
// library's character tests keep theirs.
void QlmTextLocaleRead();
// --latin1: the program's own bytes go out whatever the locale.
void QlmTextLatin1Set(bool latin1);

// The program's text as it goes out: UTF-8, or its bytes as they are.
std::string QlmShown(std::string_view programText);

// Writes program text to the stream; false when the stream took less.
bool QlmWrite(std::FILE* out, std::string_view programText);
// printf to the stream, the result taken as program text.
void QlmPrintf(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A text argument as program text: from UTF-8 under a UTF-8 locale,
// refused when it holds a character the program's text has not; taken as
// it is under any other locale.
bool QlmProgramText(const std::string& argument, std::string* programText);
// The same as a CLI11 transform of an option or a positional argument.
CLI::Validator QlmProgramTextArgument();
