#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace velquon {

class Sheet;
class StringGrid;
class UserDialogs;

// The archer rows whose bib is exactly `bib`, in table order.
std::vector<int> rowsWithBib(const StringGrid &table, const QByteArray &bib);

// Selects the archer in table row `row` with the end grid's cursor on his first empty end (on
// the first end when all are entered), ready for entry.
void selectArcherForEntry(Sheet &sheet, int row);

// A score card's code read by a scanner (or typed into the bib jump): selects that archer and
// puts the end grid's cursor on the first empty end, ready for the card's next end (on the
// first end when all are entered). Two or more rows with the bib: the question lists them all
// and offers them in turn. No row with it: a message says so. False when no archer was chosen.
bool jumpToScannedBib(Sheet &sheet, UserDialogs &dialogs, const QByteArray &bib);

// Tells a hand scanner's typing from a person's. A scanner types its whole code within a few
// milliseconds a character and ends it with Enter; a person's keystrokes come 60 ms and more
// apart. Times are in milliseconds from any start.
class ScanBurst
{
public:
    // The longest pause between two characters of one scan.
    static constexpr qint64 MaxGapMs = 35;
    // The fewest characters a scan has: a single quick key and Enter is a person.
    static constexpr int MinLength = 2;

    // A character typed at `ms`; a pause longer than MaxGapMs starts a new burst.
    void character(QChar c, qint64 ms);
    // Enter at `ms`: the characters typed since the last pause when they and the Enter came as
    // a scanner's burst, otherwise an empty text. Either way the burst ends.
    QString enter(qint64 ms);
    // True while the characters since the last pause may still be a scan.
    bool pending(qint64 ms) const;
    void clear();

private:
    QString m_text;
    qint64 m_last = 0;
};

} // namespace velquon
