#include "sheet.h"

#include "text/cp932.h"
#include "text/failure.h"
#include "text/numbers.h"

#include <algorithm>

namespace velquon {

namespace {

const char16_t kLabel9Prefix[] = u"選択位置　:　";
const char16_t kProgramTitle[] = u"Velquon";

} // namespace

Sheet::Sheet(const ProgramSettings &settings, const QString &programsDir)
    : scoreTable(TableCol::Count, 20, 0, 1)
    , endGrid(EndGrid::ColCount, EndGrid::RowCount, 1, 1)
    , teamSummary(4, 5, 1, 1)
    , memberTable(101, 101, 1, 1)
    , sortedMembers(20, 101, 1, 1)
    , graphSeries(100, 100, 1, 1)
    , runningTotals(5, 5, 1, 1)
    , settings(settings)
    , caption(QString::fromUtf16(kProgramTitle))
    , programsDir(programsDir)
{
    setScoreTableSizes(scoreTable);
    scoreTable.setRowSelect(true);
    scoreTable.clickSorting = false;
    endGrid.setDefaultColWidth(36);
    endGrid.setDefaultRowHeight(28);
    teamSummary.setDefaultColWidth(98);
    teamSummary.setDefaultRowHeight(15);
    teamSummary.clickSorting = false;

    setPositionText(scoreTable.row());
    buildTableHeaders(settings.DistanceLabel, settings.TeamTopCount);
    for (int d = 0; d < DistanceCount; ++d)
        rankingMenuCaptions[d] = rankingMenuCaption(settings.DistanceLabel[d]);
    // Never drawn yet: the first drawing stores the initial panel into row 1.
    m_endGridDirty = true;

    scoreTable.onSelectCell = [this](int, int row) { return selectArcherRow(row); };
    endGrid.onCellWritten = [this](int, int) { endGridCellWritten(); };
    // Typed digits belong to the cell they were typed in.
    endGrid.onCurrentChanged = [this] { m_typedScore.clear(); };
    bibField.OnChange = [this] { textFieldChanged(bibField, TableCol::Bib); };
    nameField.OnChange = [this] { textFieldChanged(nameField, TableCol::Name); };
    affiliationField.OnChange
            = [this] { textFieldChanged(affiliationField, TableCol::Affiliation); };
    remark1Field.OnChange = [this] { textFieldChanged(remark1Field, TableCol::Remark1); };
    remark2Field.OnChange = [this] { textFieldChanged(remark2Field, TableCol::Remark2); };
    remark3Field.OnChange = [this] { textFieldChanged(remark3Field, TableCol::Remark3); };
    hitsField.OnChange = [this] { numberFieldChanged(hitsField, TableCol::Hits); };
    tensField.OnChange = [this] { numberFieldChanged(tensField, TableCol::Tens); };
    xsField.OnChange = [this] { numberFieldChanged(xsField, TableCol::Xs); };
    archerCountField.OnChange = [this] { archerCountChanged(); };
}

void Sheet::buildTableHeaders(const DistanceLabels &labels, int teamTopCount)
{
    velquon::buildTableHeaders(scoreTable, endGrid, teamSummary, labels, teamTopCount);
}

bool Sheet::selectArcherRow(int row)
{
    loadArcher(row);
    return true;
}

void Sheet::loadArcher(int row)
{
    SortGrid &table = scoreTable;
    m_loadingRecord = true;
    setPositionText(row);
    for (int col : {TableCol::Tens, TableCol::Xs}) {
        if (table.cell(col, row).isEmpty())
            table.setCell(col, row, "0");
    }
    if (table.cell(TableCol::Hits, row).isEmpty())
        table.setCell(TableCol::Hits, row, intToStr(settings.DefaultHits));
    fillPanel(row);
    m_loadingRecord = false;
}

void Sheet::refreshPanel(int row)
{
    m_loadingRecord = false;
    fillPanel(row);
}

void Sheet::showArcherAgain()
{
    const QByteArray typed = m_typedScore;
    refreshPanel(scoreTable.row());
    m_typedScore = typed;
}

void Sheet::setDistanceLabels(const DistanceLabels &labels)
{
    settings.DistanceLabel = labels;
    writeDistanceHeaders(scoreTable, labels);
    for (int d = 0; d < DistanceCount; ++d) {
        endGrid.setCell(0, d + 1, labels[d]);
        rankingMenuCaptions[d] = rankingMenuCaption(labels[d]);
    }
}

void Sheet::fillPanel(int row)
{
    const SortGrid &table = scoreTable;
    m_typedScore.clear(); // typed for the archer shown before
    showCount(hitsField, TableCol::Hits, row);
    showCount(tensField, TableCol::Tens, row);
    showCount(xsField, TableCol::Xs, row);
    nameField.setText(table.cell(TableCol::Name, row));
    bibField.setText(table.cell(TableCol::Bib, row));
    affiliationField.setText(table.cell(TableCol::Affiliation, row));
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e)
            endGrid.setCell(e, d, table.cell(TableCol::end(d, e), row));
    }
    for (int d = 1; d <= DistanceCount; ++d)
        endGrid.setCell(EndGrid::SubtotalCol, d, table.cell(TableCol::subtotal(d), row));
    totalField.setText(table.cell(TableCol::Total, row));
    remark1Field.setText(table.cell(TableCol::Remark1, row));
    remark2Field.setText(table.cell(TableCol::Remark2, row));
    remark3Field.setText(table.cell(TableCol::Remark3, row));
}

// A count that does not convert would read as the field's lower bound; written back, it
// would replace what the sheet holds with a 0 nobody typed.
void Sheet::showCount(NumberField &field, int col, int row)
{
    const QByteArray text = scoreTable.cell(col, row);
    int value = 0;
    const bool number = tryStrToInt(text, &value);
    m_countUnread[col - TableCol::Hits] = !number;
    if (number)
        field.setValue(value);
    else
        field.setText(text);
}

void Sheet::storeArcher()
{
    const std::pair<const NumberField &, int> counts[]
            = {{hitsField, TableCol::Hits}, {tensField, TableCol::Tens}, {xsField, TableCol::Xs}};
    for (const auto &[field, col] : counts) {
        if (!countUnread(col))
            storeCell(col, intToStr(field.value()));
    }
    storeCell(TableCol::Name, nameField.text());
    storeCell(TableCol::Bib, bibField.text());
    storeCell(TableCol::Affiliation, affiliationField.text());
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e)
            storeCell(TableCol::end(d, e), endGrid.cell(e, d));
    }
    for (int d = 1; d <= DistanceCount; ++d)
        storeCell(TableCol::subtotal(d), endGrid.cell(EndGrid::SubtotalCol, d));
    storeCell(TableCol::Total, totalField.text());
}

// The copy runs after every drawing with mostly unchanged texts; skipping equal writes
// keeps the table view from repainting cells that did not change.
void Sheet::storeCell(int col, const QByteArray &text)
{
    const int row = scoreTable.row();
    if (scoreTable.cell(col, row) != text)
        scoreTable.setCell(col, row, text);
}

void Sheet::storePanel()
{
    if (!m_loadingRecord)
        storeArcher();
}

void Sheet::enterScore(int value)
{
    m_typedScore.clear();
    endGrid.setCell(endGrid.col(), endGrid.row(), intToStr(value));
    recalculateEndTotals();
}

bool Sheet::typedScoreValid() const
{
    constexpr int kMaxDigits = 2;
    constexpr int kHighestScore = 60;
    return m_typedScore.size() <= kMaxDigits && m_typedScore.toInt() <= kHighestScore;
}

bool Sheet::typeDigit(int digit)
{
    // One digit beyond a score still shows what went wrong; more would only pile up.
    constexpr int kShownDigits = 3;
    if (digit < 0 || digit > 9 || m_typedScore.size() >= kShownDigits)
        return false;
    m_typedScore += char('0' + digit);
    return typedScoreValid();
}

void Sheet::eraseTypedDigit()
{
    m_typedScore.chop(1);
}

void Sheet::cancelTypedScore()
{
    m_typedScore.clear();
}

std::optional<int> Sheet::takeTypedScore()
{
    if (m_typedScore.isEmpty() || !typedScoreValid())
        return std::nullopt;
    const int value = m_typedScore.toInt();
    m_typedScore.clear();
    return value;
}

void Sheet::clearEnd()
{
    m_typedScore.clear();
    endGrid.setCell(endGrid.col(), endGrid.row(), {});
    try {
        writeEndTotals();
    } catch (const Failure &) {
        storePanel(); // what the grid shows is what the table holds
        throw;
    }
    storePanel();
}

void Sheet::recalculateEndTotals()
{
    try {
        writeEndTotals();
    } catch (const Failure &) {
        storePanel();
        throw;
    }
    // Stored before the selection can move: the next archer's load replaces the panel.
    storePanel();
    moveByInputAssist();
}

void Sheet::moveByInputAssist()
{
    const int mode = settings.InputAssistMode;
    if (mode == 2) {
        // The cursor stays: the same end is typed for the next archer.
        if (scoreTable.row() <= scoreTable.rowCount() - 2)
            scoreTable.setRow(scoreTable.row() + 1);
        return;
    }
    if (mode != 1 && mode != 3)
        return;
    int col = endGrid.col();
    int row = endGrid.row();
    bool nextArcherDue = false;
    if (col >= 1 && col <= EndsPerDistance)
        ++col;
    if (col == EndGrid::SubtotalCol) {
        col = 1;
        if (row < DistanceCount) {
            ++row;
        } else if (mode == 1) {
            col = EndsPerDistance;
        } else {
            row = 1;
            nextArcherDue = true;
        }
    }
    endGrid.setCurrentCell(col, row);
    if (nextArcherDue && scoreTable.row() <= scoreTable.rowCount() - 2)
        scoreTable.setRow(scoreTable.row() + 1);
}

void Sheet::writeEndTotals()
{
    // Cells from a file may hold numbers whose sum overflows an int.
    qint64 subtotals[DistanceCount] = {};
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e)
            subtotals[d - 1] += scoreValue(endGrid.cell(e, d));
    }
    // Every sum is checked before any is written: one that would not read back leaves
    // the subtotals and the total as they were.
    QByteArray subtotalTexts[DistanceCount];
    qint64 total = 0;
    for (int d = 1; d <= DistanceCount; ++d) {
        subtotalTexts[d - 1] = sumToStr(subtotals[d - 1]);
        total += subtotals[d - 1];
    }
    const QByteArray totalText = sumToStr(total);
    for (int d = 1; d <= DistanceCount; ++d)
        endGrid.setCell(EndGrid::SubtotalCol, d, subtotalTexts[d - 1]);
    totalField.setText(totalText);

    // Rewriting the ends with their own texts has them drawn again (and so stored).
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e)
            endGrid.setCell(e, d, endGrid.cell(e, d));
    }
}

void Sheet::previousArcher()
{
    if (scoreTable.row() > 1)
        selectArcher(scoreTable.row() - 1);
}

void Sheet::nextArcher()
{
    if (scoreTable.row() <= scoreTable.rowCount() - 2)
        selectArcher(scoreTable.row() + 1);
}

void Sheet::selectArcher(int row)
{
    scoreTable.setRow(row);
    // A refused or failed move leaves the cursor where the shown archer has it.
    if (scoreTable.row() == row)
        moveToFirstEmptyEnd();
}

bool Sheet::selectArcherByBib(const QByteArray &bib)
{
    if (bib.isEmpty())
        return false;
    for (int row = scoreTable.fixedRows(); row < scoreTable.rowCount(); ++row) {
        if (scoreTable.cellView(TableCol::Bib, row) == bib) {
            selectArcher(row);
            return true;
        }
    }
    return false;
}

void Sheet::moveToFirstEmptyEnd()
{
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e) {
            if (endGrid.cell(e, d).isEmpty()) {
                endGrid.setCurrentCell(e, d);
                return;
            }
        }
    }
    endGrid.setCurrentCell(EndsPerDistance, DistanceCount);
}

void Sheet::scoreMenuOpened()
{
    const int w = endGrid.defaultColWidth();
    const int h = endGrid.defaultRowHeight();
    const int x = endGridMousePos.x();
    const int y = endGridMousePos.y();
    for (int i = 1; i <= EndsPerDistance; ++i) {
        for (int j = 1; j <= DistanceCount; ++j) {
            // Grid lines are not allowed for, so the last pixels of a cell choose the next.
            if (i * w < x && x < (i + 1) * w && j * h < y && y < (j + 1) * h)
                endGrid.setCurrentCell(i, j);
        }
    }
}

void Sheet::endGridDrawn()
{
    m_endGridDirty = false;
    storePanel();
}

EndCellLook Sheet::endCellLook(int col, int row) const
{
    return velquon::endCellLook(
            endGrid, col, row, settings.RedThreshold, settings.TotalDisplayMode);
}

void Sheet::textFieldChanged(TextField &field, int col)
{
    if (m_loadingRecord)
        return;
    // Emptying the field raises this handler again, which writes the empty text.
    if (containsCp932Comma(field.text()))
        field.setText({});
    else
        scoreTable.setCell(col, scoreTable.row(), field.text());
}

void Sheet::numberFieldChanged(const NumberField &field, int col)
{
    if (m_loadingRecord)
        return;
    // The panel refresh shows a count that does not convert without writing it over.
    if (countUnread(col) && field.text() == scoreTable.cell(col, scoreTable.row()))
        return;
    m_countUnread[col - TableCol::Hits] = false;
    scoreTable.setCell(col, scoreTable.row(), intToStr(field.value()));
}

// A typed value is not clamped until the field is left; the table still never drops its
// header row or grows past the largest sheet while the number is being typed.
void Sheet::archerCountChanged()
{
    const int archers = std::clamp(
            archerCountField.value(), archerCountField.minValue(), archerCountField.maxValue());
    scoreTable.setRowCount(archers + 1);
}

void Sheet::endGridCellWritten()
{
    if (m_endGridDirty)
        return;
    m_endGridDirty = true;
    if (onEndGridDirty)
        onEndGridDirty();
}

void Sheet::setPositionText(int row)
{
    m_positionText = QString::fromUtf16(kLabel9Prefix) + QString::number(row);
    if (onPositionTextChanged)
        onPositionTextChanged();
}

} // namespace velquon
