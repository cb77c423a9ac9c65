#include "sheet.h"

#include "text/cp932.h"
#include "text/failure.h"
#include "text/numbers.h"

#include <algorithm>

namespace velquon {

namespace {

const char16_t kLabel9Prefix[] = u"選択位置　:　";
const char16_t kProgramTitle[] = u"Velquon";

// Searched character by character: the second byte of a two-byte character is not a comma.
bool containsComma(const QByteArray &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == ',')
            return true;
        if (isCp932LeadByte(text[i]))
            ++i;
    }
    return false;
}

} // namespace

Sheet::Sheet(const ProgramSettings &settings, const QString &programsDir)
    : StrSortGrid1(TableCol::Count, 20, 0, 1)
    , StringGrid1(EndGrid::ColCount, EndGrid::RowCount, 1, 1)
    , SortGrid4(4, 5, 1, 1)
    , SortGrid2(101, 101, 1, 1)
    , SortGrid3(20, 101, 1, 1)
    , SortGrid5(100, 100, 1, 1)
    , SortGrid6(5, 5, 1, 1)
    , Settings(settings)
    , Caption(QString::fromUtf16(kProgramTitle))
    , ProgramsDir(programsDir)
{
    StrSortGrid1.setDefaultColWidth(42);
    for (int col : {TableCol::Bib, TableCol::Name, TableCol::Affiliation})
        StrSortGrid1.setColWidth(col, 66);
    StrSortGrid1.setDefaultRowHeight(15);
    StrSortGrid1.setRowSelect(true);
    StrSortGrid1.ClickSorting = false;
    StringGrid1.setDefaultColWidth(36);
    StringGrid1.setDefaultRowHeight(28);
    SortGrid4.setDefaultColWidth(98);
    SortGrid4.setDefaultRowHeight(15);
    SortGrid4.ClickSorting = false;

    setLabel9(StrSortGrid1.row());
    BuildTableHeaders(Settings.DistanceLabel, Settings.TeamTopCount);
    for (int d = 0; d < DistanceCount; ++d)
        RankingMenuCaptions[d] = rankingMenuCaption(Settings.DistanceLabel[d]);
    // Never drawn yet: the first drawing stores the initial panel into row 1.
    m_endGridDirty = true;

    StrSortGrid1.onSelectCell = [this](int, int row) { return StrSortGrid1SelectCell(row); };
    StringGrid1.onCellWritten = [this](int, int) { endGridCellWritten(); };
    Edit2.OnChange = [this] { textFieldChanged(Edit2, TableCol::Bib); };
    Edit1.OnChange = [this] { textFieldChanged(Edit1, TableCol::Name); };
    Edit3.OnChange = [this] { textFieldChanged(Edit3, TableCol::Affiliation); };
    Edit5.OnChange = [this] { textFieldChanged(Edit5, TableCol::Remark1); };
    Edit6.OnChange = [this] { textFieldChanged(Edit6, TableCol::Remark2); };
    Edit7.OnChange = [this] { textFieldChanged(Edit7, TableCol::Remark3); };
    SpinEdit1.OnChange = [this] { numberFieldChanged(SpinEdit1, TableCol::Hits); };
    SpinEdit2.OnChange = [this] { numberFieldChanged(SpinEdit2, TableCol::Tens); };
    SpinEdit3.OnChange = [this] { numberFieldChanged(SpinEdit3, TableCol::Xs); };
    SpinEdit4.OnChange = [this] { SpinEdit4Change(); };
}

void Sheet::BuildTableHeaders(const DistanceLabels &labels, int teamTopCount)
{
    velquon::BuildTableHeaders(StrSortGrid1, StringGrid1, SortGrid4, labels, teamTopCount);
}

bool Sheet::StrSortGrid1SelectCell(int row)
{
    LoadSelectedRecord(row);
    return true;
}

void Sheet::LoadSelectedRecord(int row)
{
    TSortGrid &table = StrSortGrid1;
    m_loadingRecord = true;
    setLabel9(row);
    for (int col : {TableCol::Tens, TableCol::Xs}) {
        if (table.cell(col, row).isEmpty())
            table.setCell(col, row, "0");
    }
    if (table.cell(TableCol::Hits, row).isEmpty())
        table.setCell(TableCol::Hits, row, intToStr(Settings.DefaultHits));
    fillPanel(row);
    m_loadingRecord = false;
}

void Sheet::refreshPanel(int row)
{
    try {
        fillPanel(row);
    } catch (const Failure &) {
        m_loadingRecord = true;
        throw;
    }
}

void Sheet::fillPanel(int row)
{
    const TSortGrid &table = StrSortGrid1;
    SpinEdit1.setValue(strToInt(table.cell(TableCol::Hits, row)));
    SpinEdit2.setValue(strToInt(table.cell(TableCol::Tens, row)));
    SpinEdit3.setValue(strToInt(table.cell(TableCol::Xs, row)));
    Edit1.setText(table.cell(TableCol::Name, row));
    Edit2.setText(table.cell(TableCol::Bib, row));
    Edit3.setText(table.cell(TableCol::Affiliation, row));
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e)
            StringGrid1.setCell(e, d, table.cell(TableCol::end(d, e), row));
    }
    for (int d = 1; d <= DistanceCount; ++d)
        StringGrid1.setCell(EndGrid::SubtotalCol, d, table.cell(TableCol::subtotal(d), row));
    Edit4.setText(table.cell(TableCol::Total, row));
    Edit5.setText(table.cell(TableCol::Remark1, row));
    Edit6.setText(table.cell(TableCol::Remark2, row));
    Edit7.setText(table.cell(TableCol::Remark3, row));
}

void Sheet::StoreSelectedRecord()
{
    storeCell(TableCol::Hits, intToStr(SpinEdit1.value()));
    storeCell(TableCol::Tens, intToStr(SpinEdit2.value()));
    storeCell(TableCol::Xs, intToStr(SpinEdit3.value()));
    storeCell(TableCol::Name, Edit1.text());
    storeCell(TableCol::Bib, Edit2.text());
    storeCell(TableCol::Affiliation, Edit3.text());
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e)
            storeCell(TableCol::end(d, e), StringGrid1.cell(e, d));
    }
    for (int d = 1; d <= DistanceCount; ++d)
        storeCell(TableCol::subtotal(d), StringGrid1.cell(EndGrid::SubtotalCol, d));
    storeCell(TableCol::Total, Edit4.text());
}

// The copy runs after every drawing with mostly unchanged texts; skipping equal writes
// keeps the table view from repainting cells that did not change.
void Sheet::storeCell(int col, const QByteArray &text)
{
    const int row = StrSortGrid1.row();
    if (StrSortGrid1.cell(col, row) != text)
        StrSortGrid1.setCell(col, row, text);
}

void Sheet::enterScore(int value)
{
    StringGrid1.setCell(StringGrid1.col(), StringGrid1.row(), intToStr(value));
    RecalculateEndTotals();
}

void Sheet::RecalculateEndTotals()
{
    // Cells from a file may hold numbers whose sum overflows an int.
    qint64 subtotals[DistanceCount] = {};
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e)
            subtotals[d - 1] += scoreValue(StringGrid1.cell(e, d));
    }
    for (int d = 1; d <= DistanceCount; ++d)
        StringGrid1.setCell(EndGrid::SubtotalCol, d, QByteArray::number(subtotals[d - 1]));

    // The subtotal cells hold exactly these sums now.
    qint64 total = 0;
    for (qint64 subtotal : subtotals)
        total += subtotal;
    Edit4.setText(QByteArray::number(total));

    // Rewriting the ends with their own texts has them drawn again (and so stored).
    for (int d = 1; d <= DistanceCount; ++d) {
        for (int e = 1; e <= EndsPerDistance; ++e)
            StringGrid1.setCell(e, d, StringGrid1.cell(e, d));
    }

    const int mode = Settings.InputAssistMode;
    if (mode == 2) {
        m_advancePending = true;
        return;
    }
    if (mode != 1 && mode != 3)
        return;
    int col = StringGrid1.col();
    int row = StringGrid1.row();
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
            m_advancePending = true;
        }
    }
    StringGrid1.setCurrentCell(col, row);
}

void Sheet::SpeedButton62Click()
{
    if (StrSortGrid1.row() > 1)
        StrSortGrid1.setRow(StrSortGrid1.row() - 1);
}

void Sheet::SpeedButton63Click()
{
    if (StrSortGrid1.row() <= StrSortGrid1.rowCount() - 2)
        StrSortGrid1.setRow(StrSortGrid1.row() + 1);
}

void Sheet::PopupMenu1Popup()
{
    const int w = StringGrid1.defaultColWidth();
    const int h = StringGrid1.defaultRowHeight();
    const int x = EndGridMousePos.x();
    const int y = EndGridMousePos.y();
    for (int i = 1; i <= EndsPerDistance; ++i) {
        for (int j = 1; j <= DistanceCount; ++j) {
            // Grid lines are not allowed for, so the last pixels of a cell choose the next.
            if (i * w < x && x < (i + 1) * w && j * h < y && y < (j + 1) * h)
                StringGrid1.setCurrentCell(i, j);
        }
    }
}

void Sheet::endGridDrawn()
{
    m_endGridDirty = false;
    if (!m_loadingRecord)
        StoreSelectedRecord();
    if (m_advancePending) {
        // Cleared first: a next archer that fails to load is reported once, not at every
        // later drawing.
        m_advancePending = false;
        SpeedButton63Click();
    }
}

EndCellLook Sheet::endCellLook(int col, int row) const
{
    return velquon::endCellLook(
            StringGrid1, col, row, Settings.RedThreshold, Settings.TotalDisplayMode);
}

void Sheet::textFieldChanged(TextField &field, int col)
{
    if (m_loadingRecord)
        return;
    // Emptying the field raises this handler again, which writes the empty text.
    if (containsComma(field.text()))
        field.setText({});
    else
        StrSortGrid1.setCell(col, StrSortGrid1.row(), field.text());
}

void Sheet::numberFieldChanged(const NumberField &field, int col)
{
    if (!m_loadingRecord)
        StrSortGrid1.setCell(col, StrSortGrid1.row(), intToStr(field.value()));
}

// A typed value is not clamped until the field is left; the table still never drops its
// header row or grows past the largest sheet while the number is being typed.
void Sheet::SpinEdit4Change()
{
    const int archers = std::clamp(SpinEdit4.value(), SpinEdit4.minValue(), SpinEdit4.maxValue());
    StrSortGrid1.setRowCount(archers + 1);
}

void Sheet::endGridCellWritten()
{
    if (m_endGridDirty)
        return;
    m_endGridDirty = true;
    if (onEndGridDirty)
        onEndGridDirty();
}

void Sheet::setLabel9(int row)
{
    m_label9 = QString::fromUtf16(kLabel9Prefix) + QString::number(row);
    if (onLabel9Changed)
        onLabel9Changed();
}

} // namespace velquon
