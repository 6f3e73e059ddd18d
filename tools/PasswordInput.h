#pragma once

#include <QString>

#include <optional>

// Reads a new password: one line from standard input with --password-stdin, otherwise asked
// twice on the terminal without echo. Never from the command line, where other users of the
// machine could read it. Returns nothing, after printing why, when no password was got.
std::optional<QString> readNewPassword(bool fromStdin);

// One line of standard input, without its line break; nothing at the input's end. For what a
// script hands over that should not stand on the command line (a visitor's document number).
std::optional<QString> readLineFromStdin();
