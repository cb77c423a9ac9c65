/*
 * Reads sheet files for the command-line verbs and, after each load, writes the NUL warning to err
 * whenever the loaded grid reports that its file ended at a NUL.
 */
#include "sheetio.h"

#include "files/sheetloader.h"

namespace velquon::cli {

namespace {

void warnIfEndedAtNul(const SortGrid &grid, const QString &fileName, QTextStream &err)
{
    if (grid.lastLoadEndedAtNul())
        err << endedAtNulWarning(fileName) << '\n';
}

} // namespace

SortGrid loadSheet(const QString &fileName, QTextStream &err, int maxLines)
{
    SortGrid grid(1, 2, 0, 1);
    grid.loadFromFile(fileName, ',', maxLines);
    warnIfEndedAtNul(grid, fileName, err);
    return grid;
}

void loadTable(SortGrid &table, const QString &fileName, QTextStream &err)
{
    loadSheetTable(table, fileName);
    warnIfEndedAtNul(table, fileName, err);
}

} // namespace velquon::cli
