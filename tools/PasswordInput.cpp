/*
 * Reads passwords and other single lines from standard input, with or without a terminal. Every
 * path ends in readLine, which keeps an empty line apart from the end of the input; askHidden
 * wraps it with the prompt and the echo switch. Prompts and messages go to standard error, which
 * leaves standard output to the command's results.
 */
#include "PasswordInput.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

std::optional<std::string> readLine(FILE *in)
{
    std::string line;
    // An int, because EOF must stay distinct from every byte value, 0xFF included.
    int c;
    bool any = false;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(char(c));
    }
    if (!any)
        return std::nullopt;
    // Drops one carriage return, so "abc\r\n" from a Windows script gives "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::optional<std::string> askHidden(const char *prompt)
{
    std::cerr << prompt << std::flush;
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed before the prompt, so it cannot end up in the
        // password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::optional<std::string> line = readLine(stdin);
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the line is ended here.
    std::cerr << std::endl;
    return line;
}

} // namespace

std::optional<QString> readLineFromStdin()
{
    const std::optional<std::string> line = readLine(stdin);
    if (!line)
        return std::nullopt;
    return QString::fromStdString(*line);
}

std::optional<QString> readNewPassword(bool fromStdin)
{
    if (fromStdin) {
        const std::optional<std::string> line = readLine(stdin);
        if (!line) {
            std::cerr << "标准输入中没有口令。" << std::endl;
            return std::nullopt;
        }
        if (line->empty()) {
            std::cerr << "口令不能为空。" << std::endl;
            return std::nullopt;
        }
        return QString::fromStdString(*line);
    }
    if (!isatty(STDIN_FILENO)) {
        std::cerr
            << "没有终端可以输入口令;请在终端中运行,或用 --password-stdin 从标准输入读取口令。"
            << std::endl;
        return std::nullopt;
    }
    const std::optional<std::string> first = askHidden("新口令: ");
    // End of input and an empty line are refused alike.
    if (!first || first->empty()) {
        std::cerr << "口令不能为空。" << std::endl;
        return std::nullopt;
    }
    const std::optional<std::string> second = askHidden("再输入一次: ");
    if (!second || *second != *first) {
        std::cerr << "两次输入的口令不一致。" << std::endl;
        return std::nullopt;
    }
    return QString::fromStdString(*first);
}
