/*
 * Holds the share and fetch verbs. ShareVerb::execute checks for exactly three non-empty
 * positionals (URL, tournament, file) and runs work() inside guarded. Share uploads the sheet's
 * archer rows, cut to TableCol::Count columns, each with a new archer id. Fetch downloads a
 * tournament and saves it as a sheet under the headers the program builds for its labels.
 */
#include "share.h"
#include "sheetio.h"

#include "grid/sortgrid.h"
#include "live/resultssnapshot.h"
#include "settings/programsettings.h"
#include "sharedatabase.h"
#include "sheet/layout.h"

#include <QCommandLineParser>

#include <algorithm>

namespace velquon::cli {

QString ShareVerb::synopsis() const
{
    // The third argument is read by share and written by fetch; name() picks the wording.
    return name() == QLatin1String("share") ? QStringLiteral("URL TOURNAMENT IN.csv")
                                            : QStringLiteral("URL TOURNAMENT OUT.csv");
}

int ShareVerb::execute(const QStringList &arguments, QTextStream &, QTextStream &err) const
{
    QCommandLineParser parser;
    if (!parser.parse(QStringList{QStringLiteral("velquon-cli")} + arguments))
        return usageError(parser.errorText(), err);
    const QStringList given = parser.positionalArguments();
    if (given.size() != 3)
        return usageError(
                QStringLiteral("%1 expects a URL, a tournament and a file name").arg(name()), err);
    // contains(QString()) matches any empty argument, and the verb gives its own message for it.
    if (given.contains(QString()))
        return usageError(QStringLiteral("an empty argument names nothing"), err);
    return guarded(err, [&] { work(given.at(0), given.at(1), given.at(2), err); });
}

void Share::work(const QString &url,
                 const QString &tournament,
                 const QString &file,
                 QTextStream &err) const
{
    const ShareAddress address = ShareAddress::fromUrl(url);
    SortGrid table(TableCol::Count, 2, 0, 1);
    loadTable(table, file, err);

    SharedSheet sheet;
    sheet.labels = labelsFromHeaders(table);
    bool wider = false;
    // Row 0 is skipped; the archers start at row 1.
    for (int row = 1; row < table.rowCount(); ++row) {
        QList<QByteArray> cells = table.rowTexts(row);
        // wider turns true once any row has a non-empty cell past TableCol::Count. After resize
        // every shared row has exactly TableCol::Count cells, padded or cut.
        wider = wider
                || std::any_of(cells.begin() + TableCol::Count,
                               cells.end(),
                               [](const QByteArray &c) { return !c.isEmpty(); });
        cells.resize(TableCol::Count);
        // Every upload gives each row a new id from newArcherId.
        sheet.ids.push_back(newArcherId());
        sheet.rows.push_back(std::move(cells));
    }
    // One warning covers the whole file, however many rows were wider.
    if (wider)
        err << QStringLiteral("velquon-cli: %1 の %2 列目より右は共有されません")
                        .arg(file)
                        .arg(TableCol::Count)
            << '\n';

    ShareDatabase db(address);
    // ensureSchema runs before every upload.
    db.ensureSchema();
    db.upload(tournament, sheet);
}

void Fetch::work(const QString &url,
                 const QString &tournament,
                 const QString &file,
                 QTextStream &) const
{
    const ShareAddress address = ShareAddress::fromUrl(url);
    ShareDatabase db(address);
    const SharedSheet sheet = db.download(tournament);

    // The table as a station holds it: the header row the program writes for these labels,
    // the archers in the database's order, and at least one (empty) archer row.
    const int archers = std::max<int>(1, int(sheet.rows.size()));
    SortGrid table(TableCol::Count, archers + 1, 0, 1);
    // endGrid and summary are filled by buildTableHeaders but never saved; only table goes to the
    // file.
    StringGrid endGrid(EndGrid::ColCount, EndGrid::RowCount);
    StringGrid summary(4, 2);
    buildTableHeaders(table, endGrid, summary, sheet.labels, ProgramSettings{}.TeamTopCount);
    // Downloaded row i becomes table row i + 1, below the header row.
    for (std::size_t i = 0; i < sheet.rows.size(); ++i)
        table.setRowTexts(int(i) + 1, sheet.rows[i]);
    table.saveToFile(file, ',');
}

} // namespace velquon::cli
