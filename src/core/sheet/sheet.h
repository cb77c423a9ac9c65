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
    QString caption;
    QString programsDir;      // where program shortcuts go; empty when unknown
    QString settingsFileName; // the settings file the settings dialog stores its pages in
    std::array<QByteArray, DistanceCount> rankingMenuCaptions; // the distance rankings
    QPoint endGridMousePos; // last mouse position over the end grid (client coordinates)

    const QString &positionText() const { return m_positionText; } // "選択位置　:　" + selected row
    bool loadingRecord() const { return m_loadingRecord; }
    bool advancePending() const { return m_advancePending; }

    // Header texts of the score table, the end grid and the summary grid.
    void buildTableHeaders(const DistanceLabels &labels, int teamTopCount);

    // Fills the panel from the row; empty Hits, 10s and Xs cells get DefaultHits, "0", "0"
    // first. A Hits, 10s or Xs cell that is not a whole number raises ConversionError and
    // leaves loadingRecord set, so nothing is written back until a later load succeeds.
    void loadArcher(int row);
    // The panel refresh after a sheet is loaded: the panel filled from the row as the row
    // selection fills it, but without defaults, position label or loadingRecord, so every
    // field whose text changes writes it back. A Hits, 10s or Xs cell that is not a whole
    // number raises ConversionError with the fields before it refreshed; loadingRecord is
    // then left set, as after a failed selection, so the fields still holding the earlier
    // archer are never stored into this row.
    void refreshPanel(int row);
    // Copies the panel into the current row: Hits, 10s, Xs, bib, name, affiliation, the
    // ends, the subtotals and the total (the remarks write themselves).
    void storeArcher();

    // A score button or popup item: the value into the end grid's current cell, then
    // recalculateEndTotals. Digits being typed are dropped.
    void enterScore(int value);

    // A score typed on the keyboard into the end grid's current cell, shown there until it
    // is committed through enterScore. It is dropped when the current cell or the archer
    // changes.
    const QByteArray &typedScore() const { return m_typedScore; }
    // Adds a digit; false, with nothing changed, for a third digit or a value above 60.
    bool typeDigit(int digit);
    void eraseTypedDigit();
    void cancelTypedScore();
    // The typed value, cleared; nullopt when nothing is typed. The caller enters it.
    std::optional<int> takeTypedScore();
    // Empties the current end and recalculates the subtotals and the total; the cursor
    // stays. A non-number end stops it with ConversionError, the end already empty.
    void clearEnd();
    // Subtotals and total from the ends, then the cursor moves by InputAssistMode (modes 2
    // and 3 leave a pending move to the next archer). A non-number end stops it with
    // ConversionError before anything is written.
    void recalculateEndTotals();
    void previousArcher(); // "↑": the archer above, if any
    void nextArcher();     // "↓": the archer below, if any
    // The bib jump: selects the first archer row whose bib is exactly this text; false,
    // with the selection unchanged, when no row has it (or the text is empty).
    bool selectArcherByBib(const QByteArray &bib);
    // Opening the score popup selects the end cell under endGridMousePos, if any.
    void scoreMenuOpened();

    // Writing end grid cells makes it dirty; onEndGridDirty is raised when it becomes so.
    bool endGridDirty() const { return m_endGridDirty; }
    // The end grid was drawn: stores the panel into the current row unless a row is being
    // loaded, then carries out a pending move to the next archer. The window calls it from
    // a queued call after each input event that dirtied the end grid and on a repaint.
    void endGridDrawn();
    // How the painter draws an end grid cell with the current thresholds and mode.
    EndCellLook endCellLook(int col, int row) const;

    // For the window.
    std::function<void()> onEndGridDirty;
    std::function<void()> onPositionTextChanged;

private:
    bool selectArcherRow(int row);
    void fillPanel(int row);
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
    bool m_advancePending = false;
    bool m_endGridDirty = false;
};

} // namespace velquon
