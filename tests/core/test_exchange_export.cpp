/*
 * Tests result export from the score table. ResultExport::fromTable turns rows into typed cells:
 * text, number or empty. resultsCsv writes them as UTF-8 CSV, writeResultFile writes a workbook or
 * JSON, and resultsJson gives the document the results server uses. The checks cover skipped blank
 * rows, leading zeros kept as text, formula-like text escaped for spreadsheets, team ranking and
 * averages, and a workbook read back through LibreOffice when it is installed. They also cover
 * refused unknown extensions, and an export command that picks the format from the save dialog's
 * name and orders ties by the sheet's rule.
 */
#include "exchange/entrylist.h"
#include "exchange/resultexport.h"
#include "filehelpers.h"
#include "grid/sortgrid.h"
#include "live/livepages.h"
#include "resultfiles.h"
#include "results/tiebreak.h"
#include "scripteddialogs.h"
#include "sheet/layout.h"
#include "test_sheet_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace velquon::test {
namespace {

// Three archers of two teams, a blank row between them, a hostile name and an end that is
// not a number.
class ResultExportTest : public ::testing::Test
{
protected:
    // Row 2 stays blank; the three archers total 27, 119 and 1, and row 4 also gets a non-numeric
    // end and a remark starting with '+'.
    ResultExportTest()
    {
        // The end grid and summary are local and dropped once buildTableHeaders has filled the
        // table's headers.
        SortGrid endGrid(EndGrid::ColCount, EndGrid::RowCount);
        SortGrid summary(4, 2);
        buildTableHeaders(table, endGrid, summary, {"A", "B", "C", "D"}, 6);
        archer(1, "007", "山田 太郎", "東京", {10, 9, 8});
        archer(3, "12", "=cmd|' /C calc'!A0", "@大阪", {60, 59});
        archer(4, "13", "佐藤, \"花子\"", "東京", {1});
        table.setCell(TableCol::end(4, 6), 4, "x");
        table.setCell(TableCol::Remark1, 4, sj("+初出場"));
    }

    // Puts the ends in distance 1 and writes their sum as both subtotal and total, with 144 hits;
    // e.g. {10, 9, 8} gives 27.
    void archer(int row, const char *bib, const char *name, const char *team, std::vector<int> ends)
    {
        table.setCell(TableCol::Bib, row, sj(bib));
        table.setCell(TableCol::Name, row, sj(name));
        table.setCell(TableCol::Affiliation, row, sj(team));
        int total = 0;
        for (size_t e = 0; e < ends.size(); ++e) {
            table.setCell(TableCol::end(1, int(e) + 1), row, QByteArray::number(ends[e]));
            total += ends[e];
        }
        table.setCell(TableCol::subtotal(1), row, QByteArray::number(total));
        table.setCell(TableCol::Total, row, QByteArray::number(total));
        table.setCell(TableCol::Hits, row, "144");
    }

    SortGrid table{TableCol::Count, 5, 0, 1};
};

// A cell as a spreadsheet shows it.
QString shown(const ExportCell &cell)
{
    // An empty cell reads back from a spreadsheet as no text, so it compares as a null QString
    // whatever text it carries.
    return cell.kind == ExportCell::Kind::Empty ? QString() : cell.text;
}

TEST_F(ResultExportTest, TablesHoldNumbersAsNumbersAndSkipBlankRows)
{
    const ResultExport results = ResultExport::fromTable(table, 4, 6);
    ASSERT_EQ(results.archers.rows.size(), 4u); // the header and three archers
    const auto &header = results.archers.rows[0];
    EXPECT_EQ(header[TableCol::Name].text, QString::fromUtf8("氏　名"));
    EXPECT_EQ(header[TableCol::end(2, 3)].text, QStringLiteral("B-3"));
    EXPECT_EQ(header[TableCol::Remark3].text, QString::fromUtf8("備考3"));

    const auto &first = results.archers.rows[1];
    EXPECT_EQ(first[TableCol::Bib].kind, ExportCell::Kind::Text); // "007" keeps its zeros
    EXPECT_EQ(first[TableCol::Bib].text, QStringLiteral("007"));
    EXPECT_EQ(first[TableCol::end(1, 2)].kind, ExportCell::Kind::Number);
    EXPECT_EQ(first[TableCol::end(1, 2)].number, 9);
    // End 4 of distance 1 was never written, so it is Empty, not 0.
    EXPECT_EQ(first[TableCol::end(1, 4)].kind, ExportCell::Kind::Empty);
    EXPECT_EQ(first[TableCol::Total].number, 27);
    const auto &third = results.archers.rows[3];
    // "x" is not a number, so it stays Text.
    EXPECT_EQ(third[TableCol::end(4, 6)].kind, ExportCell::Kind::Text);
    EXPECT_EQ(third[TableCol::Remark1].text, QString::fromUtf8("+初出場"));

    // Teams best first; the average is a number.
    ASSERT_EQ(results.teams.rows.size(), 3u);
    // After the team header come @大阪 with 119 and then 東京, whose two archers sum to 27 + 1 = 28
    // with an average of 14.
    EXPECT_EQ(results.teams.rows[0][1].text, QString::fromUtf8("上位6名計"));
    EXPECT_EQ(results.teams.rows[1][0].text, QString::fromUtf8("@大阪"));
    EXPECT_EQ(results.teams.rows[1][1].number, 119);
    EXPECT_EQ(results.teams.rows[2][0].text, QString::fromUtf8("東京"));
    EXPECT_EQ(results.teams.rows[2][2].number, 28);
    EXPECT_EQ(results.teams.rows[2][3].number, 14);
    // Wide characters count two.
    EXPECT_EQ(results.archers.widths[TableCol::Name], 20);
    // The table itself is only read.
    EXPECT_EQ(table.cell(TableCol::Total, 2), QByteArray());
}

TEST_F(ResultExportTest, CsvIsUtf8WithBomAndShowsFormulasAsText)
{
    const QByteArray csv = resultsCsv(ResultExport::fromTable(table, 4, 6));
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // The three BOM bytes are cut before splitting; every row ends in CR LF, so after splitting on
    // LF each line keeps a trailing CR.
    const QList<QByteArray> lines = csv.mid(3).split('\n');
    ASSERT_EQ(lines.size(), 5); // four lines and the empty text after the last line end
    EXPECT_TRUE(
            lines[0].startsWith(QString::fromUtf8("ゼッケン,氏　名,所　属,Total,A計").toUtf8()));
    EXPECT_TRUE(lines[1].startsWith(
            QString::fromUtf8("007,山田 太郎,東京,27,27,,,,144,,,10,9,8,,").toUtf8()));
    // Text starting with '=', '@' or '+' gets a leading apostrophe, while the bib 12 and total 119
    // stay bare numbers.
    EXPECT_TRUE(
            lines[2].startsWith(QString::fromUtf8("12,'=cmd|' /C calc'!A0,'@大阪,119,").toUtf8()));
    // A name with a comma and quotes is quoted as a whole, with its inner quotes doubled.
    EXPECT_TRUE(
            lines[3].startsWith(QString::fromUtf8("13,\"佐藤, \"\"花子\"\"\",東京,1,").toUtf8()));
    EXPECT_TRUE(lines[3].endsWith(QString::fromUtf8(",x,'+初出場,,\r").toUtf8()));
    // A lone minus and a negative number stay as they are; only a minus followed by something
    // other than a number is escaped.
    EXPECT_EQ(spreadsheetText(QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(spreadsheetText(QStringLiteral("-12.5")), QStringLiteral("-12.5"));
    EXPECT_EQ(spreadsheetText(QStringLiteral("-A1")), QStringLiteral("'-A1"));
}

// The results server's own document: what reads the one reads the other.
TEST_F(ResultExportTest, JsonIsTheResultsServersDocument)
{
    const SnapshotSource source{table, 4, labelsFromHeaders(table), 6, QString()};
    const QByteArray json = resultsJson(source);
    // Writing the source directly and writing the snapshot built from it must give identical
    // bytes.
    EXPECT_EQ(json, resultsJson(buildResultsSnapshot(source, 0)));
    const QJsonObject doc = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(doc.value("teamTopCount").toInt(), 6);
    EXPECT_EQ(doc.value("distances").toArray().toVariantList(), QVariantList({"A", "B", "C", "D"}));
    const QJsonArray archers = doc.value("archers").toArray();
    ASSERT_EQ(archers.size(), 3);
    // In ranking order, the hostile name as a plain string.
    const QJsonObject first = archers[0].toObject();
    // Ranked by total: 119, then 27, then 1; JSON keeps the name without the apostrophe CSV adds.
    EXPECT_EQ(first.value("rank").toInt(), 1);
    EXPECT_EQ(first.value("name").toString(), QStringLiteral("=cmd|' /C calc'!A0"));
    EXPECT_EQ(first.value("total").toInt(), 119);
    const QJsonObject second = archers[1].toObject();
    EXPECT_EQ(second.value("bib").toString(), QStringLiteral("007"));
    // Ends are nested per distance. For the second archer, end 3 of distance 1 holds 8 and end 4
    // is null because it was never entered. The third archer's "x" stays a string.
    EXPECT_EQ(second.value("ends").toArray()[0].toArray()[2].toInt(), 8);
    EXPECT_TRUE(second.value("ends").toArray()[0].toArray()[3].isNull());
    EXPECT_EQ(archers[2].toObject().value("ends").toArray()[3].toArray()[5].toString(),
              QStringLiteral("x"));
    const QJsonArray teams = doc.value("teams").toArray();
    ASSERT_EQ(teams.size(), 2);
    // The second team averages (27 + 1) / 2 = 14, and with no refusal of the team ranking that
    // field is null.
    EXPECT_EQ(teams[1].toObject().value("average").toDouble(), 14);
    EXPECT_TRUE(doc.value("teamsRefusal").isNull());
}

// LibreOffice's own reading of the workbook: every sheet converted to UTF-8 CSV with a
// private profile, so a user's settings neither change nor slow the result.
std::optional<QMap<QString, EntryList>> convertWithLibreOffice(const QString &workbook,
                                                               const QString &folder)
{
    // Returns nullopt only when soffice is not found on the path, so the caller can skip; any
    // other failure returns a map that fails the later checks.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return std::nullopt;
    // The profile folder is removed when profile goes out of scope, after the process has ended.
    QTemporaryDir profile;
    QProcess process;
    // Merged channels let the exit-code message print all of LibreOffice's output in one read.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice,
                  {QStringLiteral("-env:UserInstallation=")
                           + QUrl::fromLocalFile(profile.path()).toString(),
                   QStringLiteral("--headless"),
                   QStringLiteral("--norestore"),
                   QStringLiteral("--convert-to"),
                   // comma, quote, UTF-8, from line 1, ..., values as shown, every sheet
                   QStringLiteral("csv:Text - txt - csv "
                                  "(StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1"),
                   QStringLiteral("--outdir"),
                   folder,
                   workbook});
    // After 120000 ms the process is killed and waited for, so no conversion outlives the test.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "LibreOffice did not finish within two minutes";
        return QMap<QString, EntryList>{};
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    QMap<QString, EntryList> sheets;
    for (const QFileInfo &info :
         QDir(folder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
        // The text after the last hyphen of the base name is the key, e.g. a file
        // "results-Teams.csv" is stored under "Teams".
        const QString name = info.completeBaseName().section(u'-', -1);
        sheets.insert(name,
                      EntryList::fromBytes(readFile(info.filePath()), QStringLiteral("UTF-8")));
    }
    return sheets;
}

TEST_F(ResultExportTest, WorkbookReadsBackInLibreOfficeCellForCell)
{
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("results.xlsx"));
    const ResultExport results = ResultExport::fromTable(table, 4, 6);
    writeResultFile(workbook, SnapshotSource{table, 4, labelsFromHeaders(table), 6, QString()});
    // An xlsx workbook is a zip archive, and zip archives start with the bytes "PK".
    ASSERT_TRUE(readFile(workbook).startsWith("PK"));

    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const auto sheets = convertWithLibreOffice(workbook, out);
    if (!sheets)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // QMap keys come sorted, so this also shows there are exactly these two sheets.
    ASSERT_EQ(sheets->keys(),
              (QStringList{QString::fromUtf8("個人成績"), QString::fromUtf8("団体成績")}));
    for (const ExportTable *expected : {&results.archers, &results.teams}) {
        const EntryList &read = sheets->value(expected->name);
        ASSERT_EQ(read.rowCount(), int(expected->rows.size())) << expected->name.toStdString();
        for (int r = 0; r < read.rowCount(); ++r) {
            const std::vector<ExportCell> &row = expected->rows[r];
            // Columns up to the longer of the two rows are compared, so both extra fields read
            // back and cells missing from the read row count, the missing ones as empty.
            for (int c = 0; c < std::max(read.fieldCount(r), int(row.size())); ++c) {
                const QString want = c < int(row.size()) ? shown(row[c]) : QString();
                EXPECT_EQ(read.field(r, c).toString(), want)
                        << expected->name.toStdString() << " row " << r << " column " << c;
            }
        }
    }
}

TEST_F(ResultExportTest, UnknownFormatIsRefusedAndNothingWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results.ods"));
    // .ods is no result format: writeResultFile throws Failure and leaves no file behind.
    EXPECT_THROW(
            writeResultFile(path, SnapshotSource{table, 4, labelsFromHeaders(table), 6, QString()}),
            Failure);
    EXPECT_FALSE(QFileInfo::exists(path));
    // The extension is matched without regard to case.
    EXPECT_EQ(resultFormatFor(QStringLiteral("a.XLSX")), ResultFormat::Xlsx);
    EXPECT_EQ(resultFormatFor(QStringLiteral("a.Json")), ResultFormat::Json);
}

// 「結果の書き出し…」: the save dialog's answer names the file and its format; a name
// without an extension is a workbook; a cancelled dialog writes nothing.
class ExportCommandTest : public SheetFixture
{
};

TEST_F(ExportCommandTest, WritesTheFormatTheChosenNameAsks)
{
    QTemporaryDir dir;
    sheet.scoreTable.setCell(TableCol::Bib, 1, "7");
    sheet.scoreTable.setCell(TableCol::Name, 1, sj("山田"));
    ScriptedDialogs dialogs;
    // Three queued answers for three exports: a name without an extension, an upper-case CSV name,
    // and a cancel.
    dialogs.file(dir.filePath("r")).file(dir.filePath("r.CSV")).file(std::nullopt);
    // The bare name gains .xlsx; the upper-case .CSV is kept as given and written as CSV; the
    // cancel returns nullopt and writes nothing, leaving two files.
    EXPECT_EQ(exportResults(sheet, dialogs), dir.filePath("r.xlsx"));
    EXPECT_EQ(exportResults(sheet, dialogs), dir.filePath("r.CSV"));
    EXPECT_EQ(exportResults(sheet, dialogs), std::nullopt);
    EXPECT_EQ(dialogs.asked().at(0).kind, DialogRequest::Kind::SaveFile);
    EXPECT_EQ(dialogs.asked().at(0).caption, QString::fromUtf8("結果の書き出し"));
    EXPECT_TRUE(readFile(dir.filePath("r.xlsx")).startsWith("PK"));
    // The header row ends in CR LF before the archer's row.
    EXPECT_TRUE(
            readFile(dir.filePath("r.CSV")).contains(QString::fromUtf8("\r\n7,山田,").toUtf8()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// The window's JSON is what its results server shows of the sheet: ranked under the sheet's
// tie-break rule, titled after the sheet file.
TEST_F(ExportCommandTest, JsonRanksAsTheSheetsResultsServer)
{
    QTemporaryDir dir;
    // Both archers tie on total 300 and hits 36; archer 7 has more tens (5 to 3) and archer 8 more
    // Xs (4 to 1), so the rule alone decides who is first.
    const struct
    {
        const char *bib, *tens, *xs;
    } archers[] = {{"7", "5", "1"}, {"8", "3", "4"}};
    for (int row = 1; row <= 2; ++row) {
        sheet.scoreTable.setCell(TableCol::Bib, row, archers[row - 1].bib);
        sheet.scoreTable.setCell(TableCol::Total, row, "300");
        sheet.scoreTable.setCell(TableCol::Hits, row, "36");
        sheet.scoreTable.setCell(TableCol::Tens, row, archers[row - 1].tens);
        sheet.scoreTable.setCell(TableCol::Xs, row, archers[row - 1].xs);
    }
    // The JSON title is this file's base name without its extension.
    sheet.sheetFileName = dir.filePath("大会.csv");
    const struct
    {
        TieBreakRule rule;
        const char *first;
    } rules[] = {{TieBreakRule::HitsTensXs, "7"}, {TieBreakRule::XsTens, "8"}};
    for (const auto &rule : rules) {
        sheet.settings.TieBreak = rule.rule;
        // A fresh dialog script for each rule; each export overwrites r.json.
        ScriptedDialogs dialogs;
        dialogs.file(dir.filePath("r.json"));
        ASSERT_TRUE(exportResults(sheet, dialogs));
        const QJsonObject doc = QJsonDocument::fromJson(readFile(dir.filePath("r.json"))).object();
        EXPECT_EQ(doc.value("title").toString(), QString::fromUtf8("大会"));
        EXPECT_EQ(doc.value("archers").toArray()[0].toObject().value("bib").toString(),
                  QString::fromLatin1(rule.first));
    }
}

} // namespace
} // namespace velquon::test
