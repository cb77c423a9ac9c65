#include "cli_fixture.h"

#include "text/cp932.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

using namespace velquon;
using velquon::test::Cli;

namespace {

// Standard output of a tool the set-up installs (poppler-utils, zbar-tools), or a note of
// its failure that no test expects.
QString toolOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<%1 did not finish>").arg(tool);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A sheet whose header carries the distance labels 90, 70, 50, 30, then `archers` rows
// with bibs 1001, 1002, …
QByteArray cardSheet(int archers)
{
    QByteArray bytes
            = cp932(QStringLiteral("ゼッケン,氏　名,所　属,Total,90計,70計,50計,30計")) + "\r\n";
    for (int i = 1; i <= archers; ++i)
        bytes += QByteArray::number(1000 + i) + ',' + cp932(QStringLiteral("射手%1").arg(i)) + ','
                 + cp932(QStringLiteral("弓道部%1").arg(i)) + "\r\n";
    return bytes;
}

} // namespace

class ScoreCardsCli : public Cli
{
protected:
    void SetUp() override
    {
        for (const char *tool : {"pdftoppm", "pdftotext", "zbarimg"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
        }
    }

    QString pageText(const QString &pdf, int page) const
    {
        const QString number = QString::number(page);
        return toolOutput(QStringLiteral("pdftotext"),
                          {QStringLiteral("-f"),
                           number,
                           QStringLiteral("-l"),
                           number,
                           pdf,
                           QStringLiteral("-")});
    }

    // The codes a scanner reads on each page, as pdftoppm renders it at 150 dpi; a page's codes
    // in the order of their data, for zbarimg reports them in an order of its own.
    std::vector<QStringList> pageCodes(const QString &pdf) const
    {
        const QString prefix = path(QStringLiteral("page"));
        toolOutput(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"),
                    QStringLiteral("150"),
                    QStringLiteral("-gray"),
                    pdf,
                    prefix});
        std::vector<QStringList> pages;
        const QStringList images
                = QDir(dir.path())
                          .entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
        for (const QString &image : images) {
            QStringList codes = toolOutput(QStringLiteral("zbarimg"),
                                           {QStringLiteral("--quiet"),
                                            QStringLiteral("--raw"),
                                            QStringLiteral("--nodbus"),
                                            QStringLiteral("-Sdisable"),
                                            QStringLiteral("-Sqrcode.enable"),
                                            path(image)})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            codes.sort();
            pages.push_back(codes);
            QFile::remove(path(image));
        }
        return pages;
    }
};

// Four cards to a page: each page shows its archers and the card's captions, and its codes
// read back as the bibs of those archers.
TEST_F(ScoreCardsCli, PrintsACardPerArcherWhoseCodeReadsBackAsTheBib)
{
    write(path("in.csv"), cardSheet(6));
    ASSERT_EQ(run({"scorecards", path("in.csv"), path("cards.pdf"), "--per-page", "4"}), 0)
            << qPrintable(err);
    EXPECT_EQ(pageCodes(path("cards.pdf")),
              (std::vector<QStringList>{{"1001", "1002", "1003", "1004"}, {"1005", "1006"}}));
    const QString first = pageText(path("cards.pdf"), 1);
    for (const QString &expected : {QStringLiteral("射手1"),
                                    QStringLiteral("弓道部4"),
                                    QStringLiteral("ゼッケン"),
                                    QStringLiteral("90"),
                                    QStringLiteral("30"),
                                    QStringLiteral("累計"),
                                    QStringLiteral("小計"),
                                    QStringLiteral("Hits"),
                                    QStringLiteral("選手署名"),
                                    QStringLiteral("記録係署名")})
        EXPECT_TRUE(first.contains(expected))
                << qPrintable(expected) << " in " << qPrintable(first);
    EXPECT_FALSE(first.contains(QStringLiteral("射手5")));
    EXPECT_TRUE(pageText(path("cards.pdf"), 2).contains(QStringLiteral("射手6")));

    // One card to a page, for the rows asked only: the pages come in table order.
    ASSERT_EQ(run({"scorecards", path("in.csv"), path("some.pdf"), "--rows", "2-4"}), 0)
            << qPrintable(err);
    EXPECT_EQ(pageCodes(path("some.pdf")),
              (std::vector<QStringList>{{"1002"}, {"1003"}, {"1004"}}));
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(
                pageText(path("some.pdf"), page).contains(QStringLiteral("射手%1").arg(page + 1)));
}

TEST_F(ScoreCardsCli, RefusesWhatItCannotPrint)
{
    write(path("in.csv"), cardSheet(2));
    struct Case
    {
        QStringList options;
        int status;
    };
    const Case cases[] = {
            {{"--per-page", "3"}, 2},
            {{"--per-page", "x"}, 2},
            {{"--rows", "4-2"}, 2},
            {{"--rows", "0-2"}, 2},
            {{"--rows", "2"}, 2},
            {{"--rows", "5-9"}, 1}, // no archer there: nothing to print
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(QStringList{"scorecards", path("in.csv"), path("out.pdf")} + c.options),
                  c.status)
                << qPrintable(c.options.join(' '));
        EXPECT_FALSE(err.isEmpty());
        EXPECT_FALSE(QFile::exists(path("out.pdf")));
    }
    EXPECT_EQ(run({"scorecards", path("missing.csv"), path("out.pdf")}), 1);
    EXPECT_FALSE(QFile::exists(path("out.pdf")));
}
