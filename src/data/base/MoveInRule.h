#pragma once

#include <QString>

#include <optional>

// The office's move-in rule as a value: as the settings keep it and as the windows offer it, in
// the words that the record operations and a server's own code both say (MoveInRules).
namespace MoveInRules {

enum class Rule { Accept, Ask, Refuse };

inline const QString settingKey = QStringLiteral("入住检查");
// The rule for changes of room and swaps, kept apart: until the office chooses one, a change
// is asked about (and refused where the move-in rule refuses).
inline const QString changeSettingKey = QStringLiteral("调换检查");
// The rule as the settings keep it, and back; an unknown value is Accept.
QString storedText(Rule rule);
Rule ruleOf(const std::optional<QString> &stored);
// As the windows offer it.
QString caption(Rule rule);
QString changeCaption(Rule rule);
// The rule for changes of room as it stands: the office's choice, else asking, or refusing
// where the move-in rule refuses.
Rule changeRuleOf(const std::optional<QString> &stored, Rule moveIn);

} // namespace MoveInRules
