#pragma once

#include "grid/sortgrid.h"
#include "results/shootoff.h"
#include "settings/programsettings.h"
#include "sheet/endcell.h"
#include "sheet/layout.h"
#include "sheet/panelfields.h"
#include "sheet/textlist.h"

#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace velquon {

// The main window's data and entry-panel logic, without widgets: every grid of the sheet,
// the entry panel, the program settings and state. The window shows these and forwards
// the user's input; commands of other modules work on them directly and end by selecting
// a row anew, so that the panel holds that row's archer.
class Sheet
{
public:
    // Start-up on settings already read and the shortcut folder found (programsDir() of
    // platform/locations.h): grids laid out, headers built, current row 1, the panel at
    // its initial values without a selection event. The end grid starts dirty, so its
    // first drawing stores that panel into row 1.
    explicit Sheet(const ProgramSettings &settings, const QString &programsDir = {});
    Sheet(const Sheet &) = delete;
    Sheet &operator=(const Sheet &) = delete;

    // Grids; their columns and rows are in sheet/layout.h.
    SortGrid scoreTable;  // the score table; moving its current row loads the archer
    StringGrid endGrid;   // the end grid of the selected archer
    SortGrid teamSummary; // team summary
    SortGrid memberTable; // hidden work grids and team list (team totals, graphs)
    SortGrid sortedMembers;
    SortGrid graphSeries;
    SortGrid runningTotals;
    TextList teamList;

    // The entry panel. Each text and number field writes its column of the current row as
    // soon as it changes, except while a row is being loaded; a comma empties a text field.
    TextField bibField;                        // bib, column 0
    TextField nameField;                       // name, column 1
    TextField affiliationField;                // affiliation, column 2
    TextField totalField{TextField::ReadOnly}; // total; reaches column 3 with the panel copy
    NumberField hitsField{0, 144, 144};        // Hits, column 8
    NumberField tensField{0, 144, 0};          // 10s, column 9
    NumberField xsField{0, 144, 0};            // Xs, column 10
    TextField remark1Field;                    // remarks, columns 35 to 37
    TextField remark2Field;
    TextField remark3Field;
    NumberField archerCountField{1, 999, 20}; // number of archers: the table gets value + 1 rows

    ProgramSettings settings;
    ShootOffs shootOffs; // kept beside the sheet file, in its sidecar
    QString sheetFileName;
    QString listSavePath; // the hidden path field: where a click in the file list saves
    // The name the next save dialog shows filled in (a restored sheet's file); empty after a
    // save.
    QString suggestedSaveName;
    QString caption;
    QString programsDir;      // where program shortcuts go; empty when unknown
    QString settingsFileName; // the settings file the settings dialog stores its pages in
    std::array<QByteArray, DistanceCount> rankingMenuCaptions; // the distance rankings
    QPoint endGridMousePos; // last mouse position over the end grid (client coordinates)

    const QString &positionText() const { return m_positionText; } // "選択位置　:　" + selected row
    bool loadingRecord() const { return m_loadingRecord; }

    // Header texts of the score table, the end grid and the summary grid.
    void buildTableHeaders(const DistanceLabels &labels, int teamTopCount);

    // Fills the panel from the row; empty Hits, 10s and Xs cells get DefaultHits, "0", "0"
    // first. A Hits, 10s or Xs cell that is not a whole number is shown as it is and kept
    // as it is in the table until the operator types a number into its field, so such an
    // archer can still be selected, scored and repaired (the checks mark the cell).
    void loadArcher(int row);
    // The panel refresh after a sheet is loaded: the panel filled from the row as the row
    // selection fills it, but without defaults, position label or loadingRecord, so every
    // field whose text changes writes it back; a count that is not a whole number (an
    // empty one included) is shown and kept as it is, as by loadArcher.
    void refreshPanel(int row);
    // The current archer's row was changed from outside (another station): the panel and the
    // end grid show it again; digits being typed and the end cursor stay.
    void showArcherAgain();
    // New distance labels: the settings, the score table's and end grid's headers and the
    // ranking menu captions.
    void setDistanceLabels(const DistanceLabels &labels);
    // Copies the panel into the current row: Hits, 10s, Xs, bib, name, affiliation, the
    // ends, the subtotals and the total (the remarks write themselves).
    void storeArcher();

    // A score button or popup item: the value into the end grid's current cell, then
    // recalculateEndTotals. Digits being typed are dropped. The entry is in the table when
    // this returns (also when the recalculation fails), and a move to the next archer that
    // the mode asks for has happened: nothing waits for the end grid's drawing, so keys
    // that follow at once go to the archer and end they were typed for.
    void enterScore(int value);

    // A score typed on the keyboard into the end grid's current cell, shown there until it
    // is committed through enterScore. It is dropped when the current cell or the archer
    // changes.
    const QByteArray &typedScore() const { return m_typedScore; }
    // False while the typed text is no score (above 60, or three digits): it stays shown,
    // marked, and takeTypedScore enters nothing until it is corrected or cancelled.
    bool typedScoreValid() const;
    // Adds a digit; true while the typed text is still a score. A digit beyond three is
    // refused, with nothing changed.
    bool typeDigit(int digit);
    void eraseTypedDigit();
    void cancelTypedScore();
    // The typed value, cleared; nullopt when nothing is typed, or when the typed text is
    // no score (it then stays as it is). The caller enters it.
    std::optional<int> takeTypedScore();
    // Empties the current end and recalculates the subtotals and the total; the cursor
    // stays. A non-number end stops it with ConversionError, the end already empty (and
    // stored).
    void clearEnd();
    // Subtotals and total from the ends and the panel stored into the current row; then
    // the cursor moves by InputAssistMode, and in modes 2 and 3 the next archer is
    // selected (mode 3 only after the last end). A non-number end stops it with
    // ConversionError before anything is written.
    void recalculateEndTotals();
    // The operator's jumps to another archer ("↑", "↓", Page Up/Down, the bib jump, a
    // click in the table): the end cursor goes to that archer's first empty end, or to
    // the last end when every end is entered.
    void previousArcher(); // "↑": the archer above, if any
    void nextArcher();     // "↓": the archer below, if any
    // Selects the row as a jump does.
    void selectArcher(int row);
    // The bib jump: selects the first archer row whose bib is exactly this text; false,
    // with the selection unchanged, when no row has it (or the text is empty).
    bool selectArcherByBib(const QByteArray &bib);
    // Puts the end cursor on the first empty end of the archer shown (after a jump, an
    // Open, a restore): the last end when all are entered.
    void moveToFirstEmptyEnd();
    // Opening the score popup selects the end cell under endGridMousePos, if any.
    void scoreMenuOpened();

    // Writing end grid cells makes it dirty; onEndGridDirty is raised when it becomes so.
    bool endGridDirty() const { return m_endGridDirty; }
    // The end grid was drawn: stores the panel into the current row unless a row is being
    // loaded (a clamped count then reaches the table). The window calls it from a queued
    // call after each input event that dirtied the end grid and on a repaint.
    void endGridDrawn();
    // How the painter draws an end grid cell with the current thresholds and mode.
    EndCellLook endCellLook(int col, int row) const;

    // For the window.
    std::function<void()> onEndGridDirty;
    std::function<void()> onPositionTextChanged;

private:
    bool selectArcherRow(int row);
    void fillPanel(int row);
    void showCount(NumberField &field, int col, int row);
    bool countUnread(int col) const { return m_countUnread[col - TableCol::Hits]; }
    void storePanel();
    void moveByInputAssist();
    void textFieldChanged(TextField &field, int col);
    void numberFieldChanged(const NumberField &field, int col);
    void archerCountChanged();
    void endGridCellWritten();
    void setPositionText(int row);
    void storeCell(int col, const QByteArray &text);
    void writeEndTotals();

    QString m_positionText;
    QByteArray m_typedScore;
    bool m_loadingRecord = false;
    // Per count field (Hits, 10s, Xs): it shows a cell that is no whole number, kept as it
    // is in the table until the operator types into the field.
    std::array<bool, 3> m_countUnread{};
    bool m_endGridDirty = false;
};

} // namespace velquon
