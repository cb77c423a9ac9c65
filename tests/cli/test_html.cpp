/*
 * Tests the html command of velquon-cli against pages stored with the test data: one shared sheet
 * is turned into each of the eight layouts and compared byte for byte with layout0.html to
 * layout7.html. The other tests check the defaults, that failures exit 1 with a Japanese message
 * and keep any existing page, that argument errors exit 2 with the usage text and write nothing,
 * and that a Japanese title survives being passed to the real program on its command line.
 */
#include "cli_fixture.h"

#include "text/cp932.h"

#include <QProcess>

using namespace velquon;

namespace {

const QString kData = QStringLiteral(VELQUON_TEST_DATA "/resultspage/");
// The title and labels hold characters that are special in HTML, so the golden pages fix exactly
// how they are written out.
const QString kGoldenTitle = QStringLiteral("<仮>大会 \"A&B\"");
const QString kGoldenLabels = QStringLiteral("90m,70m,50<m>,30m");

class HtmlCli : public velquon::test::Cli
{
protected:
    QString in() const { return kData + QStringLiteral("sheet.csv"); }
    static QByteArray golden(int layout)
    {
        return read(kData + QStringLiteral("layout%1.html").arg(layout));
    }
};

TEST_F(HtmlCli, WritesEveryLayoutAsTheWindowDoes)
{
    // Layouts run from 0 to 7; 8 and -1 are usage errors below.
    for (int layout = 0; layout < 8; ++layout) {
        const QString outFile = path(QStringLiteral("page%1.html").arg(layout));
        EXPECT_EQ(run({"html",
                       in(),
                       outFile,
                       "--layout",
                       QString::number(layout),
                       "--title",
                       kGoldenTitle,
                       "--labels",
                       kGoldenLabels}),
                  0)
                << qPrintable(err);
        EXPECT_EQ(read(outFile), golden(layout)) << layout;
    }
}

TEST_F(HtmlCli, DefaultsToTheFirstLayoutNoTitleAndLabelsAToD)
{
    ASSERT_EQ(run({"html", in(), path("out.html")}), 0) << qPrintable(err);
    const QByteArrayList lines = read(path("out.html")).split('\n');
    // split leaves an empty element after the final newline, hence the minus one: 26 + 14 * 3 = 68
    // lines. Each line keeps a trailing carriage return, so the page has CRLF line ends.
    EXPECT_EQ(lines.size() - 1, 26 + 14 * 3);
    EXPECT_EQ(lines.at(2), "<TITLE></TITLE>\r");
    EXPECT_EQ(lines.mid(11, 4),
              (QByteArrayList{"<TD ALIGN=\"center\"> A </TD>\r",
                              "<TD ALIGN=\"center\"> B </TD>\r",
                              "<TD ALIGN=\"center\"> C </TD>\r",
                              "<TD ALIGN=\"center\"> D </TD>\r"}));
    // Non-ASCII header text is compared as CP932 bytes, the encoding the page is written in.
    EXPECT_EQ(lines.at(9), cp932(QStringLiteral("<TD ALIGN=\"center\"> 所属 </TD>\r")));
}

TEST_F(HtmlCli, FailuresExitWithOneAndLeaveTheOldPage)
{
    // 1001 rows, one more than the 1000-row limit the message names.
    write(path("long.csv"), QByteArray("1,a\r\n").repeated(1001));
    write(path("out.html"), "old page");
    const struct
    {
        QStringList arguments;
        QString message;
    } cases[] = {
            {{"html", path("missing.csv"), path("out.html")},
             QStringLiteral("ファイル %1 は開けません\n").arg(path("missing.csv"))},
            {{"html", path("long.csv"), path("out.html")},
             QStringLiteral("シートの行数が多すぎます（最大1000行）\n")},
            {{"html", in(), path("no/out.html")},
             QStringLiteral("ファイル %1 を作成できません\n").arg(path("no/out.html"))},
            {{"html", in(), dir.path()},
             QStringLiteral("ファイル %1 を作成できません\n").arg(dir.path())},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(c.arguments), 1) << qPrintable(c.arguments.join(' '));
        EXPECT_EQ(err, c.message);
    }
    // After all four failures the earlier page is unchanged, and no folder was made for the
    // missing directory of no/out.html.
    EXPECT_EQ(read(path("out.html")), "old page");
    EXPECT_FALSE(QFile::exists(path("no")));
}

TEST_F(HtmlCli, UsageErrorsExitWithTwo)
{
    const QString outFile = path("out.html");
    // A layout out of range, not a number or given twice; three or five labels instead of four, or
    // one with an accented letter; a title with an emoji; and --top, which html does not take.
    const QStringList cases[] = {
            {"html", in()},
            {"html", in(), outFile, "extra"},
            {"html", in(), outFile, "--layout", "8"},
            {"html", in(), outFile, "--layout", "-1"},
            {"html", in(), outFile, "--layout", "x"},
            {"html", in(), outFile, "--layout", "1", "--layout", "2"},
            {"html", in(), outFile, "--labels", "90,70,50"},
            {"html", in(), outFile, "--labels", "90,70,50,30,20"},
            {"html", in(), outFile, "--labels", QStringLiteral("90,70,50,\u00e9")},
            {"html", in(), outFile, "--title", QStringLiteral("大会 \U0001F3F9")},
            {"html", in(), outFile, "--top", "3"},
    };
    for (const QStringList &arguments : cases) {
        EXPECT_EQ(run(arguments), 2) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(err.contains("usage: velquon-cli html")) << qPrintable(err);
        EXPECT_FALSE(QFile::exists(outFile));
    }
}

TEST_F(HtmlCli, TheProgramTakesAJapaneseTitleFromItsArguments)
{
    // Runs the built binary rather than the in-process run(), so the Japanese title passes through
    // the operating system's argument handling.
    QProcess process;
    process.start(VELQUON_CLI,
                  {"html",
                   in(),
                   path("page.html"),
                   "--layout",
                   "5",
                   "--title",
                   kGoldenTitle,
                   "--labels",
                   kGoldenLabels});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_EQ(read(path("page.html")), golden(5));
}

} // namespace
