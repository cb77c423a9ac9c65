#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace velquon {

// How the score order breaks ties of equal Totals. HitsTensXs is the club rule the program
// was made for and stays the default; the other two follow the tournament rules, where the
// 10s count includes the Xs (as the 10s cell is entered).
enum class TieBreakRule : std::uint8_t {
    HitsTensXs, // 「合計→的中数→10→X」
    TensXs,     // 「合計→10（X含む）→X」
    XsTens,     // 「合計→X→10」
};

inline constexpr int TieBreakRuleCount = 3;

// The score table columns the rule ranks by, most significant first: Total, then the
// tie-breaks. Archers equal in all of them share a rank.
std::span<const int> rankingKeys(TieBreakRule rule);

// The rule's caption in the settings dialog, on the status line and the results page.
QString tieBreakCaption(TieBreakRule rule);
QByteArray tieBreakCaptionCp932(TieBreakRule rule);

// The rule's word for the batch tool and the settings file: "hits-tens-xs", "tens-xs",
// "xs-tens".
const char *tieBreakName(TieBreakRule rule);
std::optional<TieBreakRule> tieBreakRuleNamed(const QString &name);

// The rule stored as its number (0 to 2); any other number is the default rule.
TieBreakRule tieBreakRuleFromNumber(int number);

} // namespace velquon
