#pragma once

#include "grid/sortgrid.h"
#include "settings/programsettings.h"
#include "sheet/endcell.h"
#include "sheet/layout.h"
#include "sheet/panelfields.h"
#include "sheet/textlist.h"

#include <QPoint>
#include <QString>

#include <array>
#include <functional>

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
    TSortGrid StrSortGrid1;  // the score table; moving its current row loads the archer
    TStringGrid StringGrid1; // the end grid of the selected archer
    TSortGrid SortGrid4;     // team summary
    TSortGrid SortGrid2;     // hidden work grids and team list (team totals, graphs)
    TSortGrid SortGrid3;
    TSortGrid SortGrid5;
    TSortGrid SortGrid6;
    TextList ListBox1;

    // The entry panel. Each text and number field writes its column of the current row as
    // soon as it changes, except while a row is being loaded; a comma empties a text field.
    TextField Edit2;                      // bib, column 0
    TextField Edit1;                      // name, column 1
    TextField Edit3;                      // affiliation, column 2
    TextField Edit4{TextField::ReadOnly}; // total; reaches column 3 with the panel copy
    NumberField SpinEdit1{0, 144, 144};   // Hits, column 8
    NumberField SpinEdit2{0, 144, 0};     // 10s, column 9
    NumberField SpinEdit3{0, 144, 0};     // Xs, column 10
    TextField Edit5;                      // remarks, columns 35 to 37
    TextField Edit6;
    TextField Edit7;
    NumberField SpinEdit4{1, 999, 20}; // number of archers: the table gets value + 1 rows

    ProgramSettings Settings;
    QString SheetFileName;
    QString ListSavePath; // the hidden field Edit8: where a click in the file list saves
    QString Caption;
    QString ProgramsDir; // where program shortcuts go; empty when unknown
    std::array<QByteArray, DistanceCount> RankingMenuCaptions; // N20 to N23
    QPoint EndGridMousePos; // last mouse position over the end grid (client coordinates)

    const QString &Label9() const { return m_label9; } // "選択位置　:　" + selected row
    bool LoadingRecord() const { return m_loadingRecord; }
    bool AdvancePending() const { return m_advancePending; }

    // Header texts of the score table, the end grid and the summary grid.
    void BuildTableHeaders(const DistanceLabels &labels, int teamTopCount);

    // Fills the panel from the row; empty Hits, 10s and Xs cells get DefaultHits, "0", "0"
    // first. A Hits, 10s or Xs cell that is not a whole number raises ConversionError and
    // leaves LoadingRecord set, so nothing is written back until a later load succeeds.
    void LoadSelectedRecord(int row);
    // The panel refresh after a sheet is loaded: the panel filled from the row as the row
    // selection fills it, but without defaults, position label or LoadingRecord, so every
    // field whose text changes writes it back. A Hits, 10s or Xs cell that is not a whole
    // number raises ConversionError with the fields before it refreshed; LoadingRecord is
    // then left set, as after a failed selection, so the fields still holding the earlier
    // archer are never stored into this row.
    void refreshPanel(int row);
    // Copies the panel into the current row: Hits, 10s, Xs, bib, name, affiliation, the
    // ends, the subtotals and the total (the remarks write themselves).
    void StoreSelectedRecord();

    // A score button or popup item: the value into the end grid's current cell, then
    // RecalculateEndTotals.
    void enterScore(int value);
    // Subtotals and total from the ends, then the cursor moves by InputAssistMode (modes 2
    // and 3 leave a pending move to the next archer). A non-number end stops it with
    // ConversionError before anything is written.
    void RecalculateEndTotals();
    void SpeedButton62Click(); // "↑": the archer above, if any
    void SpeedButton63Click(); // "↓": the archer below, if any
    // Opening the score popup selects the end cell under EndGridMousePos, if any.
    void PopupMenu1Popup();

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
    std::function<void()> onLabel9Changed;

private:
    bool StrSortGrid1SelectCell(int row);
    void fillPanel(int row);
    void textFieldChanged(TextField &field, int col);
    void numberFieldChanged(const NumberField &field, int col);
    void SpinEdit4Change();
    void endGridCellWritten();
    void setLabel9(int row);
    void storeCell(int col, const QByteArray &text);

    QString m_label9;
    bool m_loadingRecord = false;
    bool m_advancePending = false;
    bool m_endGridDirty = false;
};

} // namespace velquon
