#pragma once

#include <QString>
#include <QStringList>

// Texts longer than a screen can show: a list shows the start of such a text in its cell and
// a longer start in the cell's tooltip (the student editor holds all of it), so that a name of
// millions of characters, written into the file by some other program, does not hold up the
// list. The tool's check names every such text (DataCheck::longTexts).
namespace LongTexts {

inline constexpr qsizetype inList = 500;     // a screen's width, and more
inline constexpr qsizetype inTooltip = 4000; // a screenful of wrapped lines

// The text as a list's cell shows it: cut after inList characters, with "…".
QString forList(const QString &text);
// The text for the cell's tooltip: all of it, or of a longer one as much as a tooltip shows,
// with how long it is.
QString forTooltip(const QString &text);

} // namespace LongTexts
