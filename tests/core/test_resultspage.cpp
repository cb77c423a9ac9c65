/*
 * Tests the results-page generator and the command that writes and opens the page. Golden tests
 * build a page for every layout from one fixture sheet, title and label set, and compare it byte
 * for byte with stored HTML files. Line-count tests check that each layout adds a fixed number of
 * CRLF lines per archer row. Smaller tests cover escapeHtml, the labels taken from the end grid,
 * and how an output path is put into the picked folder. The command fixture loads the same sheet
 * and checks that the page is written, opened through a recording shell only once complete,
 * rewritten in place behind hard links, and never opened when writing fails.
 */
#include "filehelpers.h"
#include "recordingshell.h"
#include "test_sheet_fixture.h"

#include "files/sheetloader.h"
#include "grid/sortgrid.h"
#include "publish/resultspage.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace velquon;
using velquon::test::readFile;
using velquon::test::sj;

namespace {

// The trailing slash lets the golden file names below be appended directly.
const QString kData = QStringLiteral(VELQUON_TEST_DATA "/resultspage/");

// The labels and title the golden pages were written with; each holds something to escape.
DistanceLabels goldenLabels()
{
    return {QByteArray("90m"), QByteArray("70m"), QByteArray("50<m>"), QByteArray("30m")};
}

QByteArray goldenTitle()
{
    return sj("<仮>大会 \"A&B\"");
}

// A full archer (a name with "&", Japanese whose second bytes are 0x5C), an archer with
// only a name that is markup, and an empty row.
SortGrid goldenTable()
{
    SortGrid table(TableCol::Count, 2, 0, 1);
    // The rows come from sheet.csv in the data folder, so the golden pages depend on that file as
    // much as on the generator.
    loadSheetTable(table, kData + QStringLiteral("sheet.csv"));
    return table;
}

// Checks that every line ends in CRLF and strips the CR. Splitting "a\r\nb\r\n" on '\n' gives
// "a\r", "b\r" and a trailing empty piece; that piece is dropped, which leaves ["a", "b"].
QList<QByteArray> pageLines(const QByteArray &page)
{
    EXPECT_TRUE(page.endsWith("\r\n"));
    QList<QByteArray> lines = page.split('\n');
    lines.removeLast();
    for (QByteArray &line : lines) {
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return lines;
}

class GoldenPage : public ::testing::TestWithParam<int>
{
};

TEST_P(GoldenPage, MatchesTheLayoutsPageByteForByte)
{
    const int layout = GetParam();
    // Any change to the output bytes, escaping or line endings fails against the stored
    // layoutN.html.
    const QByteArray page = buildResultsPage(goldenTable(), layout, goldenTitle(), goldenLabels());
    EXPECT_EQ(page, readFile(kData + QStringLiteral("layout%1.html").arg(layout)));
}

// Range excludes its upper bound, so ResultsPageLayoutCount itself is not tested here; the test
// below treats it as no layout.
INSTANTIATE_TEST_SUITE_P(EveryLayout, GoldenPage, ::testing::Range(0, ResultsPageLayoutCount));

struct LineCount
{
    int layout;
    int head;   // head, heading rows and closing lines
    int perRow; // lines of one body row
};

class PageLineCount : public ::testing::TestWithParam<LineCount>
{
};

TEST_P(PageLineCount, GrowsByOneBodyRowPerTableRow)
{
    const LineCount expected = GetParam();
    // The table gets one more row than there are archers, and that extra row adds no body lines.
    // For layout 4 with 999 archers the expected count is 64 + 38 × 999 = 38026 lines.
    for (int archers : {0, 1, 999}) {
        StringGrid table(TableCol::Count, archers + 1);
        const QList<QByteArray> lines
                = pageLines(buildResultsPage(table, expected.layout, {}, goldenLabels()));
        EXPECT_EQ(lines.size(), expected.head + expected.perRow * archers) << archers;
        // With an empty title, both the TITLE line and the H1 heading line are still emitted, only
        // empty.
        EXPECT_EQ(lines.at(2), "<TITLE></TITLE>");
        EXPECT_EQ(lines.at(4), "<H1><CENTER></CENTER></H1>");
        // The last six lines are the fixed closing lines: the same lines that make up a page
        // without a layout.
        EXPECT_EQ(
                lines.mid(lines.size() - 6),
                (QList<QByteArray>{"</Table>", "</CENTER>", "<BR>", "<BR>", "</BODY>", "</HTML>"}));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout,
                         PageLineCount,
                         ::testing::Values(LineCount{0, 26, 14},
                                           LineCount{1, 26, 14},
                                           LineCount{2, 24, 12},
                                           LineCount{3, 24, 12},
                                           LineCount{4, 64, 38},
                                           LineCount{5, 64, 38},
                                           LineCount{6, 48, 24},
                                           LineCount{7, 48, 24}));

TEST(ResultsPage, WithoutALayoutHoldsOnlyTheClosingLines)
{
    // -1 and ResultsPageLayoutCount lie just outside the valid layouts 0 to Count − 1.
    for (int layout : {-1, ResultsPageLayoutCount})
        EXPECT_EQ(buildResultsPage(goldenTable(), layout, goldenTitle(), goldenLabels()),
                  "</Table>\r\n</CENTER>\r\n<BR>\r\n<BR>\r\n</BODY>\r\n</HTML>\r\n");
}

TEST(ResultsPage, EscapesTheFourMarkupCharactersAndNothingElse)
{
    const struct
    {
        QByteArray text;
        QByteArray escaped;
    } cases[] = {
            {"", ""},
            {"A&B", "A&amp;B"},
            {sj("<仮>"), sj("&lt;仮&gt;")},
            {"<script>alert(\"x\")</script>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
            {"&nbsp;", "&amp;nbsp;"},
            {"it's", "it's"},
            // Second bytes 0x5C, 0x7C and 0x40 inside two-byte characters stay as they are.
            {sj("表ソ能－＠"), sj("表ソ能－＠")},
            // A broken lead byte before "<" does not hide the "<" from the escaping.
            {QByteArray("\x81<b>"), QByteArray("\x81&lt;b&gt;")},
    };
    // Only &, <, > and " are replaced. An apostrophe stays as it is, and an existing entity such
    // as &nbsp; has its & escaped again.
    for (const auto &c : cases)
        EXPECT_EQ(escapeHtml(c.text), c.escaped) << c.text.toStdString();
}

TEST(ResultsPage, LabelsAreTheEndGridsRowHeaders)
{
    ProgramSettings settings;
    settings.DistanceLabel = {sj("９０"), "70", "50", "30"};
    Sheet sheet(settings);
    EXPECT_EQ(pageDistanceLabels(sheet.endGrid), settings.DistanceLabel);
}

TEST(ResultsPage, OutputPathFollowsTheFolderPicker)
{
    const struct
    {
        QString folder;
        QString path;
        QString composed;
    } cases[] = {
            {"/home/u/Documents/Velquon",
             "/home/u/Documents/Velquon/kekka.html",
             "/home/u/Documents/Velquon/kekka.html"},
            {"/srv/www", "/home/u/Documents/Velquon/result 1.html", "/srv/www/result 1.html"},
            {"/", "/home/u/kekka.html", "/kekka.html"},
            {"/tmp", "page.html", "/tmp/page.html"},
            {"/tmp", "/home/u/", "/tmp/"},
            {"/a//b", "x//y.html", "/a/b/y.html"},
            {"/tmp", "", "/tmp/"},
    };
    // The cases keep only the file-name part of the path and place it in the folder, with doubled
    // slashes collapsed. For example, "/a//b" with "x//y.html" gives "/a/b/y.html", and a path
    // that is empty or ends in a slash leaves the folder with a trailing slash.
    for (const auto &c : cases)
        EXPECT_EQ(outputPathInFolder(c.folder, c.path), c.composed) << c.folder.toStdString();
    EXPECT_EQ(defaultResultsPagePath("/home/u/Documents/Velquon"),
              "/home/u/Documents/Velquon/kekka.html");
}

class ResultsPageCommand : public velquon::test::SheetFixture
{
protected:
    ResultsPageCommand()
    {
        loadSheetTable(sheet.scoreTable, kData + QStringLiteral("sheet.csv"));
        // Layout 4 and kekka.html in the temporary folder are the defaults each test starts from
        // and may change.
        settle();
        choice.title = goldenTitle();
        choice.layout = 4;
        choice.folder = dir.path();
        choice.path = dir.filePath(QStringLiteral("kekka.html"));
    }

    QByteArray expectedPage() const
    {
        // The labels come from sheet.endGrid, so the expected page follows the sheet's settings
        // and not goldenLabels().
        return buildResultsPage(
                sheet.scoreTable, choice.layout, choice.title, pageDistanceLabels(sheet.endGrid));
    }

    QTemporaryDir dir;
    ResultsPageChoice choice;
    velquon::test::RecordingShell shell;
};

TEST_F(ResultsPageCommand, WritesThePageAndOpensItOnlyOnceComplete)
{
    // writeResultsPage returns the path it wrote and opens nothing. Only showResultsPage hands the
    // page to the shell.
    EXPECT_EQ(writeResultsPage(sheet, choice), choice.path);
    EXPECT_EQ(readFile(choice.path), expectedPage());
    EXPECT_TRUE(shell.opened().isEmpty());

    // The labels come from the end grid: the sheet's settings, not the golden ones.
    choice.layout = 6;
    showResultsPage(sheet, choice, shell);
    ASSERT_EQ(shell.opened().size(), 1);
    EXPECT_EQ(shell.opened()[0].path, choice.path);
    EXPECT_EQ(shell.opened()[0].content, expectedPage());
    EXPECT_TRUE(shell.opened()[0].content.contains("<TD COLSPAN=7>A </TD>"));
}

// A page kept under a second name (a hard link, say in a folder the club's site serves) is
// rewritten in place, so both names show the new results.
TEST_F(ResultsPageCommand, APageWithAnotherNameKeepsIt)
{
    velquon::test::writeFile(choice.path, "old page");
    const QString other = dir.filePath(QStringLiteral("served.html"));
    // ::link makes a hard link and returns 0 on success, so both names share one file.
    ASSERT_EQ(::link(QFile::encodeName(choice.path).constData(),
                     QFile::encodeName(other).constData()),
              0);
    writeResultsPage(sheet, choice);
    // The second name shows the new page only if the existing file was rewritten in place and not
    // replaced by a new file under the first name.
    EXPECT_EQ(readFile(other), expectedPage());
}

TEST_F(ResultsPageCommand, ARelativePathIsTakenFromThePickedFolder)
{
    choice.path = QStringLiteral("sub/page.html");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    showResultsPage(sheet, choice, shell);
    const QString written = dir.filePath(QStringLiteral("sub/page.html"));
    EXPECT_EQ(readFile(written), expectedPage());
    ASSERT_EQ(shell.opened().size(), 1);
    EXPECT_EQ(shell.opened()[0].path, written);
}

TEST_F(ResultsPageCommand, AFileThatCannotBeCreatedOpensNothing)
{
    const QString old = dir.filePath(QStringLiteral("kekka.html"));
    velquon::test::writeFile(old, "old page");
    // One path lies in a folder that does not exist; the other is the temporary folder itself.
    // Each must throw a Failure naming the path. ADD_FAILURE is reached only if nothing was
    // thrown.
    for (const QString &path : {dir.filePath(QStringLiteral("missing/kekka.html")), dir.path()}) {
        choice.path = path;
        try {
            showResultsPage(sheet, choice, shell);
            ADD_FAILURE() << "written: " << path.toStdString();
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.message(), QStringLiteral("ファイル %1 を作成できません").arg(path));
        }
    }
    EXPECT_TRUE(shell.opened().isEmpty());
    // The failed attempts leave the earlier kekka.html untouched.
    EXPECT_EQ(readFile(old), "old page");
}

} // namespace
