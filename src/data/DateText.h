#pragma once

#include <QDate>
#include <QString>

#include <optional>

// A date written as people and programs write them: 2026/12/22, 2026-12-22 (with a time or
// not), 2026.12.22, 2026年12月22日, 20261222, 22 Dec 2026, Dec 22, 2026, and 12/22/2026 or
// 22/12/2026 where the day cannot be taken for the month. Nothing is guessed: a text that
// could be two dates, or none, is no date.
std::optional<QDate> dateFromText(const QString &text);
