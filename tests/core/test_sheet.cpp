/*
 * Tests a Sheet built from ProgramSettings: the designed shape of its grids and fields, the header
 * texts taken from the settings, and how selecting a scoreTable row loads that row into the fields
 * and the end grid. Most tests use SheetFixture, which keeps drawing the end grid after each input
 * while it stays dirty. That matters because some values reach the table only when the end grid is
 * drawn. Edits in the fields write into the selected row. Number fields show an out-of-range count
 * clamped at once, but the table gets the clamped value only at the next drawing or when the field
 * is left.
 */
#include "test_sheet_fixture.h"

using namespace velquon;
using namespace velquon::test;

// Each table-driven check streams the case name, so a failure says which grid or field broke.
TEST(SheetStartUp, GridsAndFieldsAsDesigned)
{
    const Sheet sheet{ProgramSettings{}};
    // The grid member is held by reference, so the cases borrow from sheet and must not outlive
    // it.
    struct GridCase
    {
        const char *name;
        const StringGrid &grid;
        int cols, rows, fixedCols, fixedRows, width, height;
    };
    // scoreTable has 38 columns, which is TableCol::Count, with no fixed column and one fixed
    // header row; every other grid has one fixed column and one fixed row.
    const GridCase grids[] = {
            {"scoreTable", sheet.scoreTable, 38, 20, 0, 1, 42, 15},
            {"endGrid", sheet.endGrid, 8, 5, 1, 1, 36, 28},
            {"teamSummary", sheet.teamSummary, 4, 5, 1, 1, 98, 15},
            {"memberTable", sheet.memberTable, 101, 101, 1, 1, 64, 24},
            {"sortedMembers", sheet.sortedMembers, 20, 101, 1, 1, 64, 24},
            {"graphSeries", sheet.graphSeries, 100, 100, 1, 1, 64, 24},
            {"runningTotals", sheet.runningTotals, 5, 5, 1, 1, 64, 24},
    };
    for (const GridCase &g : grids) {
        EXPECT_EQ(g.grid.colCount(), g.cols) << g.name;
        EXPECT_EQ(g.grid.rowCount(), g.rows) << g.name;
        EXPECT_EQ(g.grid.fixedCols(), g.fixedCols) << g.name;
        EXPECT_EQ(g.grid.fixedRows(), g.fixedRows) << g.name;
        EXPECT_EQ(g.grid.defaultColWidth(), g.width) << g.name;
        EXPECT_EQ(g.grid.defaultRowHeight(), g.height) << g.name;
    }
    // Columns 0 to 2 are set to 66; every later column keeps 42, the default width checked above.
    for (int col = 0; col < TableCol::Count; ++col)
        EXPECT_EQ(sheet.scoreTable.colWidth(col), col <= 2 ? 66 : 42) << col;
    EXPECT_TRUE(sheet.scoreTable.rowSelect());
    EXPECT_FALSE(sheet.scoreTable.clickSorting);
    EXPECT_FALSE(sheet.teamSummary.clickSorting);
    // The selection starts on row 1, the first row below the header; endGrid's cursor starts at
    // (1, 1), its first non-fixed cell.
    EXPECT_EQ(sheet.scoreTable.row(), 1);
    EXPECT_EQ(sheet.endGrid.col(), 1);
    EXPECT_EQ(sheet.endGrid.row(), 1);

    struct FieldCase
    {
        const char *name;
        const NumberField &field;
        int min, max;
        const char *text;
    };
    // Hits starts at its maximum of 144, while Tens and Xs start at their minimum of 0.
    const FieldCase fields[] = {
            {"hitsField", sheet.hitsField, 0, 144, "144"},
            {"tensField", sheet.tensField, 0, 144, "0"},
            {"xsField", sheet.xsField, 0, 144, "0"},
            {"archerCountField", sheet.archerCountField, 1, 999, "20"},
    };
    for (const FieldCase &f : fields) {
        EXPECT_EQ(f.field.minValue(), f.min) << f.name;
        EXPECT_EQ(f.field.maxValue(), f.max) << f.name;
        EXPECT_EQ(f.field.text(), QByteArray(f.text)) << f.name;
    }
    EXPECT_TRUE(sheet.totalField.readOnly());
    EXPECT_FALSE(sheet.nameField.readOnly());
}

// Only the settings and the second constructor argument differ from the default sheet, so every
// text below comes from them.
TEST(SheetStartUp, StateFromTheSettings)
{
    ProgramSettings settings;
    settings.DistanceLabel = {"90", "70", "50", "30"};
    settings.TeamTopCount = 4;
    settings.DefaultHits = 72;
    Sheet sheet(settings, "/home/a/.local/share/applications");

    // The position label names the selected row, which is 1 at start.
    EXPECT_EQ(sheet.positionText(), QStringLiteral("選択位置　:　1"));
    EXPECT_EQ(sheet.caption, QStringLiteral("Velquon"));
    EXPECT_TRUE(sheet.sheetFileName.isEmpty());
    EXPECT_TRUE(sheet.listSavePath.isEmpty());
    EXPECT_EQ(sheet.programsDir, QStringLiteral("/home/a/.local/share/applications"));
    EXPECT_FALSE(sheet.loadingRecord());
    // Column 4 is subtotal(1), so its header is the first label plus a suffix; endGrid's column 0
    // carries the labels bare, one per distance row. sj turns a UTF-8 literal into the CP932 bytes
    // that the cells hold.
    EXPECT_EQ(sheet.scoreTable.cell(4, 0), sj("90計"));
    EXPECT_EQ(sheet.endGrid.cell(0, 4), QByteArray("30"));
    // The TeamTopCount of 4 appears inside the summary header.
    EXPECT_EQ(sheet.teamSummary.cell(1, 0), sj("上位4名計"));
    EXPECT_EQ(sheet.rankingMenuCaptions[0], sj("個人90点数順"));
    EXPECT_EQ(sheet.rankingMenuCaptions[3], sj("個人30点数順"));
}

// The first drawing copies the panel as designed into row 1: Hits 144 and not DefaultHits 72, Tens
// and Xs 0, and empty text for every other column.
TEST(SheetStartUp, FirstDrawingStoresTheInitialPanelIntoRowOne)
{
    ProgramSettings settings;
    settings.DefaultHits = 72; // the Hits field keeps its designed 144
    Sheet sheet(settings);
    // A new sheet starts with its end grid dirty; endGridDrawn is the call the window makes after
    // drawing, and it stores the panel.
    ASSERT_TRUE(sheet.endGridDirty());
    sheet.endGridDrawn();

    for (int col = 0; col < TableCol::Count; ++col) {
        const char *expected = col == TableCol::Hits                          ? "144"
                               : col == TableCol::Tens || col == TableCol::Xs ? "0"
                                                                              : "";
        EXPECT_EQ(sheet.scoreTable.cell(col, 1), QByteArray(expected)) << col;
    }
    // Row 2 stays untouched, because only the selected row is written.
    EXPECT_EQ(sheet.scoreTable.cell(TableCol::Hits, 2), QByteArray());
}

class SheetSelection : public SheetFixture
{
};

TEST_F(SheetSelection, LoadsTheRowAndFillsEmptyCountsWithDefaults)
{
    sheet.settings.DefaultHits = 72;
    auto &table = sheet.scoreTable;
    // row5 fills columns 0 to 7: bib, name, affiliation, Total 98 and the four subtotals 50, 48, 0
    // and 0. Hits, Tens and Xs stay empty so that selecting the row has to fill them.
    const QList<QByteArray> row5{"17", sj("山田"), sj("弓道部"), "98", "50", "48", "0", "0"};
    table.setRowTexts(5, row5);
    // TableCol::end takes the distance and then the end, while the end-grid helper below takes the
    // column (the end) and then the row (the distance): end(6, 2) reads the 48 written here.
    table.setCell(TableCol::end(1, 1), 5, "50");
    table.setCell(TableCol::end(2, 6), 5, "48");
    table.setCell(TableCol::Remark1, 5, "1");
    table.setCell(TableCol::Remark3, 5, sj("備考"));
    // The end-grid cursor is placed before the selection to show that loading a row does not move
    // it.
    setCursor(4, 3);

    QStringList labels;
    // One label change is expected, for row 5; a second would mean the position text was set
    // twice.
    sheet.onPositionTextChanged = [&] { labels.append(sheet.positionText()); };
    select(5);

    EXPECT_EQ(labels, QStringList{QStringLiteral("選択位置　:　5")});
    // The empty counts become DefaultHits 72 and zero, in the table as well as in the fields.
    EXPECT_EQ(cell(TableCol::Hits, 5), QByteArray("72"));
    EXPECT_EQ(cell(TableCol::Tens, 5), QByteArray("0"));
    EXPECT_EQ(cell(TableCol::Xs, 5), QByteArray("0"));
    EXPECT_EQ(sheet.hitsField.text(), QByteArray("72"));
    EXPECT_EQ(sheet.tensField.text(), QByteArray("0"));
    EXPECT_EQ(sheet.bibField.text(), QByteArray("17"));
    EXPECT_EQ(sheet.nameField.text(), sj("山田"));
    EXPECT_EQ(sheet.affiliationField.text(), sj("弓道部"));
    EXPECT_EQ(sheet.totalField.text(), QByteArray("98"));
    EXPECT_EQ(sheet.remark1Field.text(), QByteArray("1"));
    EXPECT_EQ(sheet.remark2Field.text(), QByteArray());
    EXPECT_EQ(sheet.remark3Field.text(), sj("備考"));
    EXPECT_EQ(end(1, 1), QByteArray("50"));
    EXPECT_EQ(end(6, 2), QByteArray("48"));
    EXPECT_EQ(end(2, 1), QByteArray());
    // The end grid's subtotal column mirrors the row's subtotals for distances 1 to 4.
    const char *subtotals[] = {"50", "48", "0", "0"};
    for (int d = 1; d <= 4; ++d)
        EXPECT_EQ(end(EndGrid::SubtotalCol, d), QByteArray(subtotals[d - 1])) << d;
    // The cursor keeps its place, and the drawing after the load leaves the row as it was.
    EXPECT_EQ(sheet.endGrid.col(), 4);
    EXPECT_EQ(sheet.endGrid.row(), 3);
    // The first eight columns are compared with what was written, so neither the load nor the
    // drawing after it rewrote them.
    EXPECT_EQ(table.rowTexts(5).mid(0, 8), row5);
    EXPECT_FALSE(sheet.loadingRecord());
}

// 200 is above the maximum of 144 and -4 is below the minimum of 0: the fields show 144 and 0 at
// once, but the table keeps 200 until settle runs the drawing.
TEST_F(SheetSelection, OutOfBoundsCountIsShownClampedAndStoredAtTheNextDrawing)
{
    sheet.scoreTable.setCell(TableCol::Hits, 3, "200");
    sheet.scoreTable.setCell(TableCol::Tens, 3, "-4");
    // setRow is called on the table directly, so no drawing follows until settle.
    sheet.scoreTable.setRow(3);
    EXPECT_EQ(sheet.hitsField.text(), QByteArray("144"));
    EXPECT_EQ(sheet.tensField.text(), QByteArray("0"));
    EXPECT_EQ(cell(TableCol::Hits, 3), QByteArray("200"));
    settle();
    EXPECT_EQ(cell(TableCol::Hits, 3), QByteArray("144"));
    EXPECT_EQ(cell(TableCol::Tens, 3), QByteArray("0"));
}

// A count that does not convert (typed into the file by hand) must not make its archer
// unselectable nor swallow what is entered for it: it is shown and kept as it is until
// the operator types a number over it.
TEST_F(SheetSelection, NonNumberCountIsShownKeptAndRepairable)
{
    sheet.settings.InputAssistMode = 0;
    // Each count field is paired with its column; SCOPED_TRACE tags the failures of each round
    // with that column.
    const std::pair<NumberField &, int> counts[] = {{sheet.hitsField, TableCol::Hits},
                                                    {sheet.tensField, TableCol::Tens},
                                                    {sheet.xsField, TableCol::Xs}};
    for (const auto &[field, col] : counts) {
        SCOPED_TRACE(col);
        // Each round starts on row 2, so select(4) is a real change of archer.
        select(2);
        setCursor(1, 1);
        sheet.scoreTable.setCell(col, 4, "x1");
        sheet.scoreTable.setCell(TableCol::Name, 4, "four");
        select(4);
        EXPECT_EQ(archerRow(), 4);
        EXPECT_FALSE(sheet.loadingRecord());
        EXPECT_EQ(field.text(), QByteArray("x1"));
        EXPECT_EQ(sheet.nameField.text(), QByteArray("four"));

        sheet.enterScore(30); // stored at once, the drawing not awaited
        // The score lands in distance 1, end 1 of row 4, and Total becomes 30 before any drawing.
        EXPECT_EQ(cell(TableCol::end(1, 1), 4), QByteArray("30"));
        EXPECT_EQ(cell(TableCol::Total, 4), QByteArray("30"));
        settle();
        EXPECT_EQ(cell(col, 4), QByteArray("x1")) << "never replaced by a value nobody typed";
        EXPECT_EQ(cell(TableCol::end(1, 1), 2), QByteArray()) << "the archer shown before";

        // A typed number is stored directly. An emptied field stores the lower bound, 0, only
        // after the drawing.
        field.setText("7");
        EXPECT_EQ(cell(col, 4), QByteArray("7"));
        field.setText("");
        settle();
        EXPECT_EQ(cell(col, 4), QByteArray("0")) << "an emptied field stores its lower bound";
        // Row 4's count is reset so that the next round's row holds only that round's bad value.
        sheet.scoreTable.setCell(col, 4, "0");
    }
}

// Each of the six text fields writes its column of row 6 on every setText. An ASCII comma that
// stands as a character empties both field and cell, while a comma that is the second byte of a
// two-byte character is kept.
TEST_F(SheetSelection, TextFieldsWriteTheirColumnAndACommaEmptiesFieldAndCell)
{
    select(6);
    struct FieldCase
    {
        TextField &field;
        int col;
    };
    const FieldCase fields[] = {
            {sheet.bibField, TableCol::Bib},
            {sheet.nameField, TableCol::Name},
            {sheet.affiliationField, TableCol::Affiliation},
            {sheet.remark1Field, TableCol::Remark1},
            {sheet.remark2Field, TableCol::Remark2},
            {sheet.remark3Field, TableCol::Remark3},
    };
    struct TextCase
    {
        QByteArray typed;
        QByteArray stored;
    };
    const TextCase texts[] = {
            {sj("山田　太郎"), sj("山田　太郎")},
            {sj("山田，太郎"), sj("山田，太郎")}, // a full-width comma is accepted
            {"a,b", ""},
            {",", ""},
            {sj("部,"), ""},
            {QByteArray("\x81,x"), QByteArray("\x81,x")}, // the second byte of a character
    };
    for (const FieldCase &f : fields) {
        for (const TextCase &t : texts) {
            // Writing "before" first proves that each case changes the cell, including the cases
            // that empty it.
            f.field.setText("before");
            ASSERT_EQ(cell(f.col, 6), QByteArray("before"));
            f.field.setText(t.typed);
            // The typed bytes are printed in hex, so a failure shows the exact CP932 bytes.
            EXPECT_EQ(f.field.text(), t.stored) << f.col << " " << t.typed.toHex().constData();
            EXPECT_EQ(cell(f.col, 6), t.stored) << f.col << " " << t.typed.toHex().constData();
        }
    }
}

// For each count: 12 is stored as typed, clearing stores the lower bound 0, and 200 is stored raw
// until leave clamps it to 144.
TEST_F(SheetSelection, NumberFieldsWriteTheirValue)
{
    select(6);
    struct FieldCase
    {
        NumberField &field;
        int col;
    };
    const FieldCase fields[] = {
            {sheet.hitsField, TableCol::Hits},
            {sheet.tensField, TableCol::Tens},
            {sheet.xsField, TableCol::Xs},
    };
    for (const FieldCase &f : fields) {
        f.field.setText("12");
        EXPECT_EQ(cell(f.col, 6), QByteArray("12")) << f.col;
        f.field.setText(""); // cleared by hand: the value of a non-number is the lower bound
        EXPECT_EQ(cell(f.col, 6), QByteArray("0")) << f.col;
        f.field.setText("200"); // typed: written as typed until the field is left
        EXPECT_EQ(cell(f.col, 6), QByteArray("200")) << f.col;
        f.field.leave();
        EXPECT_EQ(cell(f.col, 6), QByteArray("144")) << f.col;
    }
}

// At row 1, previous stays put; at row 19, the last row of the fixture's table, next stays put.
TEST_F(SheetSelection, ArrowButtonsStopAtTheFirstAndLastArcher)
{
    sheet.previousArcher();
    EXPECT_EQ(archerRow(), 1);
    sheet.scoreTable.setCell(TableCol::Name, 2, "next");
    sheet.nextArcher();
    EXPECT_EQ(archerRow(), 2);
    EXPECT_EQ(sheet.nameField.text(), QByteArray("next"));
    sheet.previousArcher();
    EXPECT_EQ(archerRow(), 1);

    select(19);
    sheet.nextArcher();
    EXPECT_EQ(archerRow(), 19);
}

// A count of N gives N + 1 rows, one of them the header: 10 gives 11. A selection past the new end
// moves to the last remaining row and loads it. Raising the count again shows the old names in
// rows 11 to 20, so the cut rows were hidden, not cleared.
TEST_F(SheetSelection, ArcherCountSetsTheRowCountAndHiddenRowsComeBack)
{
    for (int row = 1; row <= 20; ++row)
        sheet.scoreTable.setCell(TableCol::Name, row, "archer " + QByteArray::number(row));
    select(15);

    sheet.archerCountField.setValue(10);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 11);
    EXPECT_EQ(archerRow(), 10);
    EXPECT_EQ(sheet.nameField.text(), QByteArray("archer 10"));
    settle();

    sheet.archerCountField.setValue(20);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 21);
    for (int row = 11; row <= 20; ++row)
        EXPECT_EQ(cell(TableCol::Name, row), "archer " + QByteArray::number(row));

    // Lowering the count onto a row whose Hits is no number selects and shows that row.
    select(15);
    // Row 7's Hits does not convert, to show that the forced reselection still loads such a row
    // and leaves the record loading finished.
    sheet.scoreTable.setCell(TableCol::Hits, 7, "abc");
    sheet.archerCountField.setValue(7);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 8);
    EXPECT_EQ(archerRow(), 7);
    EXPECT_EQ(sheet.nameField.text(), QByteArray("archer 7"));
    EXPECT_EQ(sheet.hitsField.text(), QByteArray("abc"));
    EXPECT_FALSE(sheet.loadingRecord());
    sheet.previousArcher();
    EXPECT_EQ(archerRow(), 6);
    EXPECT_EQ(sheet.nameField.text(), QByteArray("archer 6"));
    sheet.archerCountField.setValue(20);

    // Typed values are held within the field's bounds until it is left.
    struct TypedCase
    {
        const char *typed;
        int rows;
    };
    // "5" gives 6 rows. "0" and "" take the lower bound 1, which gives 2 rows. "5000" is held at
    // the maximum 999, which gives 1000 rows. The header stays fixed throughout.
    const TypedCase typed[] = {{"5", 6}, {"0", 2}, {"", 2}, {"5000", 1000}, {"999", 1000}};
    for (const TypedCase &t : typed) {
        sheet.archerCountField.setText(t.typed);
        EXPECT_EQ(sheet.scoreTable.rowCount(), t.rows) << t.typed;
        EXPECT_EQ(sheet.scoreTable.fixedRows(), 1) << t.typed;
    }
}
