#pragma once

#include <QString>

#include <optional>

// The office's move-in rule as a value: as the settings keep it and as the windows offer it, in
// the words that the record operations and a server's own code both say (MoveInRules).
namespace MoveInRules {

enum class Rule { Accept, Ask, Refuse };

inline const QString settingKey = QStringLiteral("入住检查");
// The rule as the settings keep it, and back; an unknown value is Accept.
QString storedText(Rule rule);
Rule ruleOf(const std::optional<QString> &stored);
// As the windows offer it.
QString caption(Rule rule);

} // namespace MoveInRules
