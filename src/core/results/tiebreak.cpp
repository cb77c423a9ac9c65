/*
 * Maps each tie-break rule to the score columns it ranks by, its caption and its word, and turns a
 * stored word or number back into a rule.
 */
#include "tiebreak.h"

#include "sheet/layout.h"
#include "text/cp932.h"

namespace velquon {

namespace {

constexpr int kHitsTensXs[] = {TableCol::Total, TableCol::Hits, TableCol::Tens, TableCol::Xs};
constexpr int kTensXs[] = {TableCol::Total, TableCol::Tens, TableCol::Xs};
constexpr int kXsTens[] = {TableCol::Total, TableCol::Xs, TableCol::Tens};

struct RuleNames
{
    TieBreakRule rule;
    const char *name;
    const char16_t *caption;
};

// Indexed by the rule's number in namesOf, so the rows must stay in enum order.
constexpr RuleNames kRules[] = {
        {TieBreakRule::HitsTensXs, "hits-tens-xs", u"合計→的中数→10→X"},
        {TieBreakRule::TensXs, "tens-xs", u"合計→10（X含む）→X"},
        {TieBreakRule::XsTens, "xs-tens", u"合計→X→10"},
};

const RuleNames &namesOf(TieBreakRule rule)
{
    return kRules[int(rule)];
}

} // namespace

std::span<const int> rankingKeys(TieBreakRule rule)
{
    // HitsTensXs and any value outside the enum fall through to the default keys.
    switch (rule) {
    case TieBreakRule::TensXs:
        return kTensXs;
    case TieBreakRule::XsTens:
        return kXsTens;
    case TieBreakRule::HitsTensXs:
        break;
    }
    return kHitsTensXs;
}

QString tieBreakCaption(TieBreakRule rule)
{
    return QString::fromUtf16(namesOf(rule).caption);
}

QByteArray tieBreakCaptionCp932(TieBreakRule rule)
{
    return cp932(tieBreakCaption(rule));
}

const char *tieBreakName(TieBreakRule rule)
{
    return namesOf(rule).name;
}

std::optional<TieBreakRule> tieBreakRuleNamed(const QString &name)
{
    for (const RuleNames &names : kRules) {
        // Exact, case-sensitive match on the word; an unknown word gives nullopt rather than the
        // default rule.
        if (name == QLatin1String(names.name))
            return names.rule;
    }
    return std::nullopt;
}

TieBreakRule tieBreakRuleFromNumber(int number)
{
    // Example: 5 or -1 give HitsTensXs, so a damaged stored number never indexes kRules out of
    // range.
    return number >= 0 && number < TieBreakRuleCount ? TieBreakRule(number)
                                                     : TieBreakRule::HitsTensXs;
}

} // namespace velquon
