#include "cli_fixture.h"

#include "text/cp932.h"

#include <QProcess>
#include <QRegularExpression>

using namespace velquon;
using velquon::test::Cli;

namespace {

// Runs one of poppler's tools (installed by the set-up) and returns its output.
QString poppler(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, process.errorString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString &pdf)
{
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                               .match(poppler(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString pageText(const QString &pdf, int page)
{
    const QString number = QString::number(page);
    return poppler(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf, QStringLiteral("-")});
}

// A score table of `archers` rows under the header, with Japanese names and clubs.
QByteArray scoreSheet(int archers)
{
    QByteArray bytes = cp932(QStringLiteral("ゼッケン,氏名,所属,Total")) + "\r\n";
    for (int i = 1; i <= archers; ++i)
        bytes += QByteArray::number(i) + ',' + cp932(QStringLiteral("山田太郎")) + ','
                 + cp932(QStringLiteral("東京弓友会")) + ',' + QByteArray::number(600 + i) + "\r\n";
    return bytes;
}

} // namespace

// One sheet for a short table; a long one runs down as many sheets as its rows need, each
// starting with the header row, in row order.
TEST_F(Cli, PrintWritesOnePdfPagePerSheetWithTheHeaderOnEach)
{
    write(path("short.csv"), scoreSheet(3));
    ASSERT_EQ(run({"print", path("short.csv"), path("short.pdf")}), 0) << qPrintable(err);
    EXPECT_TRUE(read(path("short.pdf")).startsWith("%PDF-"));
    EXPECT_EQ(pageCount(path("short.pdf")), 1);
    const QString text = pageText(path("short.pdf"), 1);
    for (const QString &expected : {QStringLiteral("ゼッケン"),
                                    QStringLiteral("山田太郎"),
                                    QStringLiteral("東京弓友会"),
                                    QStringLiteral("603")})
        EXPECT_TRUE(text.contains(expected)) << qPrintable(expected) << " in " << qPrintable(text);

    // At 300 dpi an A4 sheet holds 70 rows of 15 screen pixels (46 printer pixels) below the
    // header.
    write(path("long.csv"), scoreSheet(150));
    ASSERT_EQ(run({"print", path("long.csv"), path("long.pdf")}), 0) << qPrintable(err);
    ASSERT_EQ(pageCount(path("long.pdf")), 3);
    const int firstBibs[] = {1, 71, 141};
    for (int page = 1; page <= 3; ++page) {
        const QStringList lines = pageText(path("long.pdf"), page).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("ゼッケン")) << "page " << page;
        EXPECT_EQ(lines[1], QString::number(firstBibs[page - 1])) << "page " << page;
    }
}

TEST_F(Cli, PrintReportsWhatItCannotDo)
{
    EXPECT_EQ(run({"print", path("missing.csv"), path("out.pdf")}), 1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFile::exists(path("out.pdf")));

    // A folder is never replaced by the PDF.
    write(path("in.csv"), scoreSheet(2));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.pdf")));
    EXPECT_EQ(run({"print", path("in.csv"), path("folder.pdf")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("を作成できません"))) << qPrintable(err);
    EXPECT_TRUE(QFileInfo(path("folder.pdf")).isDir());

    EXPECT_EQ(run({"print", path("in.csv")}), 2);
}
