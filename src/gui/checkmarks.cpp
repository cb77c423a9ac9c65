/*
 * Computes the check marks through checkArcher and spreads them over the window. The score table's
 * rows get their notes through a callback on GridModel. The current archer's problems go either to
 * the four panel fields or to end-grid cells. Each field's own tooltip is saved once, so marks can
 * be added and taken off again. Running the settings command refreshes both sets, because the
 * checks depend on DefaultHits.
 */
#include "checkmarks.h"

#include "endgridwidget.h"
#include "gridmodel.h"
#include "mainwindow.h"
#include "plaintext.h"
#include "windowtexts.h"

#include "sheet/archerchecks.h"
#include "sheet/sheet.h"

#include <QAction>

namespace velquon {

CheckMarks::CheckMarks(MainWindow &window,
                       Sheet &sheet,
                       GridModel *tableModel,
                       EndGridWidget *endGrid)
    : QObject(&window)
    , m_sheet(sheet)
    , endGrid(endGrid)
{
    // Each table row's note is the text of that row's problems, computed on demand with the
    // current DefaultHits.
    tableModel->setRowNotes([this](int row) {
        return problemsText(checkArcher(m_sheet.scoreTable, row, m_sheet.settings.DefaultHits));
    });
    const std::pair<int, const char *> checkedFields[] = {{TableCol::Hits, "hitsField"},
                                                          {TableCol::Tens, "tensField"},
                                                          {TableCol::Xs, "xsField"},
                                                          {TableCol::Total, "totalField"}};
    for (const auto &[col, name] : checkedFields) {
        // Each name must be a child widget of the window, because its tooltip is read at once.
        auto *field = window.findChild<QWidget *>(QString::fromLatin1(name));
        m_checkedFields.insert(col, field);
        m_plainTips.insert(field, field->toolTip());
    }
    // The checks compare Hits with DefaultHits, which the settings dialog can change.
    connect(window.action("actionSettings"), &QAction::triggered, this, [this, tableModel] {
        tableModel->refreshRowNotes();
        showPanelChecks();
    });
}

// Problems of the current row are split by column. Panel-field columns collect messages per field,
// and subtotal and end columns become end-grid cells. Every field is then retipped and recoloured,
// and the grid gets the full cell map.
void CheckMarks::showPanelChecks()
{
    const QList<ArcherProblem> problems = checkArcher(
            m_sheet.scoreTable, m_sheet.scoreTable.row(), m_sheet.settings.DefaultHits);
    QHash<QWidget *, QStringList> fieldNotes;
    QMap<std::pair<int, int>, QString> cellNotes;
    for (const ArcherProblem &problem : problems) {
        for (const int col : problem.columns) {
            if (QWidget *field = m_checkedFields.value(col)) {
                fieldNotes[field].append(problem.message);
                continue;
            }
            // Cells are keyed (column, row) with the row being the distance. For example,
            // TableCol::end(2, 3) maps to cell (3, 2), and subtotal(2) maps to (SubtotalCol, 2).
            // Columns matching neither keep first == 0 and are skipped.
            for (int d = 1; d <= DistanceCount; ++d) {
                std::pair<int, int> cell{0, 0};
                if (col == TableCol::subtotal(d))
                    cell = {EndGrid::SubtotalCol, d};
                for (int e = 1; e <= EndsPerDistance; ++e)
                    if (col == TableCol::end(d, e))
                        cell = {e, d};
                if (cell.first == 0)
                    continue;
                QString &note = cellNotes[cell];
                // Several problems in one cell are joined with newlines into a single tooltip.
                note += (note.isEmpty() ? QString() : QStringLiteral("\n")) + problem.message;
            }
        }
    }
    // The tooltip is the field's own tip, dropped when empty, followed by its notes. A field whose
    // tooltip is already the same is left untouched.
    for (QWidget *field : std::as_const(m_checkedFields)) {
        const QStringList notes = fieldNotes.value(field);
        QStringList tip{m_plainTips.value(field)};
        tip.removeAll(QString());
        const QString newTip = plainToolTip((tip + notes).join(QLatin1Char('\n')));
        if (field->toolTip() == newTip)
            continue;
        field->setToolTip(newTip);
        // A default palette clears an earlier mark; the marked background is set only when there
        // are notes.
        QPalette palette;
        if (!notes.isEmpty())
            palette.setColor(QPalette::Base, texts::kMarkedBackground);
        field->setPalette(palette);
    }
    endGrid->setMarkedCells(cellNotes);
}

} // namespace velquon
