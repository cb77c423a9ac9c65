/*
 * Checks one score table row for numbers that cannot be right and returns every problem found,
 * each with its kind, its columns and a Japanese message. RowChecker reads the row's cells and
 * keeps the list of problems: an empty cell reads as 0, and text that is not a whole number is
 * reported and gives no value. checkArcher reads each column once, through count for Hits, 10s and
 * Xs and through value for everything else, and adds problems for the count order, for end scores
 * out of range, and for subtotals and a total that do not match their parts.
 */
#include "archerchecks.h"

#include "grid/stringgrid.h"
#include "sheet/layout.h"
#include "text/cp932.h"
#include "text/numbers.h"

#include <optional>

namespace velquon {

namespace {

constexpr int kHighestEndScore = 60;

class RowChecker
{
public:
    RowChecker(const StringGrid &table, int row)
        : m_table(table)
        , m_row(row)
    {}

    // The header text is row 0 of the column, decoded from CP932.
    QString header(int col) const { return fromCp932(m_table.cell(col, 0)); }

    // The cell's value, an empty cell as 0; a text that is not a whole number is reported
    // once and gives no value.
    std::optional<qint64> value(int col)
    {
        const QByteArray text = m_table.cell(col, m_row);
        if (text.isEmpty())
            return 0;
        int number = 0;
        // A parsed number fits in an int and is widened to qint64.
        if (tryStrToInt(text, &number))
            return number;
        add(ArcherProblem::Kind::NotANumber,
            {col},
            QStringLiteral("%1 の「%2」は整数ではありません").arg(header(col), fromCp932(text)));
        return std::nullopt;
    }

    // Hits, 10s and Xs are compared only once they hold something.
    std::optional<qint64> count(int col)
    {
        // An empty count gives no value, so every comparison that uses it is skipped.
        if (m_table.cell(col, m_row).isEmpty())
            return std::nullopt;
        return value(col);
    }

    void add(ArcherProblem::Kind kind, QList<int> columns, QString message)
    {
        m_problems.append({kind, std::move(columns), std::move(message)});
    }

    QList<ArcherProblem> m_problems;

private:
    const StringGrid &m_table;
    int m_row;
};

} // namespace

QList<ArcherProblem> checkArcher(const StringGrid &table, int row, int defaultHits)
{
    using Kind = ArcherProblem::Kind;
    RowChecker check(table, row);

    const auto hits = check.count(TableCol::Hits);
    const auto tens = check.count(TableCol::Tens);
    const auto xs = check.count(TableCol::Xs);
    // A comparison is made only when both counts are known: 5 Xs against 3 tens gives XsAboveTens.
    if (xs && tens && *xs > *tens)
        check.add(Kind::XsAboveTens,
                  {TableCol::Xs, TableCol::Tens},
                  QStringLiteral("Ｘ数 %1 が１０金数 %2 より多い").arg(*xs).arg(*tens));
    if (tens && hits && *tens > *hits)
        check.add(Kind::TensAboveHits,
                  {TableCol::Tens, TableCol::Hits},
                  QStringLiteral("１０金数 %1 がヒット数 %2 より多い").arg(*tens).arg(*hits));
    if (hits && *hits > defaultHits)
        check.add(
                Kind::HitsAboveDefault,
                {TableCol::Hits},
                QStringLiteral("ヒット数 %1 が設定の本数 %2 より多い").arg(*hits).arg(defaultHits));

    // A sum that includes a cell which is not a whole number is not compared.
    qint64 subtotalSum = 0;
    bool subtotalsKnown = true;
    // Distances and ends are numbered from 1, as TableCol::end and TableCol::subtotal take them.
    for (int d = 1; d <= DistanceCount; ++d) {
        qint64 endSum = 0;
        bool endsKnown = true;
        for (int e = 1; e <= EndsPerDistance; ++e) {
            const int col = TableCol::end(d, e);
            const auto score = check.value(col);
            // An end that is not a number leaves the distance's sum unknown, but the other ends
            // are still checked for range.
            if (!score) {
                endsKnown = false;
                continue;
            }
            if (*score < 0 || *score > kHighestEndScore)
                check.add(Kind::EndOutOfRange,
                          {col},
                          QStringLiteral("%1 の %2 点は 0～60 の範囲外です")
                                  .arg(check.header(col))
                                  .arg(*score));
            endSum += *score;
        }
        const int subtotalCol = TableCol::subtotal(d);
        const auto subtotal = check.value(subtotalCol);
        // A subtotal that is not a number leaves the total unchecked, while the remaining
        // distances are still checked.
        if (!subtotal) {
            subtotalsKnown = false;
            continue;
        }
        // Six ends of 50 sum to 300, so a subtotal of 290 is reported as not matching.
        if (endsKnown && *subtotal != endSum)
            check.add(Kind::SubtotalMismatch,
                      {subtotalCol},
                      QStringLiteral("%1 %2 がエンドの合計 %3 と合わない")
                              .arg(check.header(subtotalCol))
                              .arg(*subtotal)
                              .arg(endSum));
        // An end out of range still counts in endSum, so the sums are compared as entered.
        subtotalSum += *subtotal;
    }
    const auto total = check.value(TableCol::Total);
    if (total && subtotalsKnown && *total != subtotalSum)
        check.add(Kind::TotalMismatch,
                  {TableCol::Total},
                  QStringLiteral("Total %1 が距離の計の合計 %2 と合わない")
                          .arg(*total)
                          .arg(subtotalSum));
    return check.m_problems;
}

QString problemsText(const QList<ArcherProblem> &problems)
{
    QStringList lines;
    for (const ArcherProblem &problem : problems)
        lines.append(problem.message);
    // An empty list gives an empty text.
    return lines.join(QLatin1Char('\n'));
}

} // namespace velquon
