#include "cli_fixture.h"

#include "text/cp932.h"

#include <QImage>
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

// A sheet without archers, even an empty file, prints what it has (the header) on one page.
TEST_F(Cli, PrintsASheetWithoutArchersAsItsHeader)
{
    const struct
    {
        const char *name;
        QByteArray sheet;
        QString text;
    } cases[] = {
            {"empty", QByteArray(), QString()},
            {"header only",
             cp932(QStringLiteral("ゼッケン,氏名")) + "\r\n",
             QStringLiteral("ゼッケン")},
            {"one short line", "1,2\r\n", QStringLiteral("1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(path("in.csv"), c.sheet);
        ASSERT_EQ(run({"print", path("in.csv"), path("out.pdf")}), 0) << qPrintable(err);
        EXPECT_EQ(pageCount(path("out.pdf")), 1);
        const QString text = pageText(path("out.pdf"), 1).trimmed();
        EXPECT_TRUE(c.text.isEmpty() ? text.isEmpty() : text.startsWith(c.text))
                << qPrintable(text);
    }
}

// Names whose characters the window's font lacks need a fallback font; the tool prints and
// draws them like any other, also in the sanitizer build (which checks the tool for leaks).
TEST_F(Cli, PrintsAndDrawsNamesThatNeedAFallbackFont)
{
    QByteArray sheet = cp932(QStringLiteral("ゼッケン,氏名,所属,Total")) + "\r\n";
    for (const QString &name : {QStringLiteral("表"), QStringLiteral("ソ"), QStringLiteral("噂")}) {
        QByteArray line = "1," + cp932(name) + ',' + cp932(name) + ",0";
        line += QByteArray(",").repeated(7) + QByteArray(",9").repeated(24);
        sheet += line + "\r\n";
    }
    write(path("in.csv"), sheet);
    for (const QStringList &arguments :
         {QStringList{"print", path("in.csv"), path("out.pdf")},
          QStringList{"graph", "end-total", path("in.csv"), path("out.png")}}) {
        QProcess tool;
        tool.start(VELQUON_CLI, arguments);
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << qPrintable(arguments.first());
        EXPECT_EQ(tool.readAllStandardError(), QByteArray()) << qPrintable(arguments.first());
    }
    const QString text = pageText(path("out.pdf"), 1);
    for (const QString &name : {QStringLiteral("表"), QStringLiteral("ソ"), QStringLiteral("噂")})
        EXPECT_TRUE(text.contains(name)) << qPrintable(text);
    EXPECT_FALSE(QImage(path("out.png"), "PNG").isNull());
}

// --repeat-names starts every sheet with the bib and name columns, so the sheets of the
// second and third column bands tell their rows apart; without it they carry neither.
TEST_F(Cli, RepeatNamesPutsBibAndNameOnEverySheet)
{
    QByteArray sheet = cp932(QStringLiteral("ゼッケン,氏名,所属,Total")) + "\r\n";
    sheet += "7," + cp932(QStringLiteral("山田太郎")) + QByteArray(",x").repeated(36) + "\r\n";
    write(path("in.csv"), sheet);
    for (const bool repeat : {false, true}) {
        QStringList arguments{"print", path("in.csv"), path("out.pdf")};
        if (repeat)
            arguments << "--repeat-names";
        ASSERT_EQ(run(arguments), 0) << qPrintable(err);
        const int pages = pageCount(path("out.pdf"));
        ASSERT_GE(pages, 2);
        for (int page = 1; page <= pages; ++page) {
            const QString text = pageText(path("out.pdf"), page);
            const bool names = text.contains(QStringLiteral("山田太郎"))
                               && text.contains(QStringLiteral("ゼッケン"));
            EXPECT_EQ(names, repeat || page == 1) << "page " << page << ": " << qPrintable(text);
        }
    }
    EXPECT_EQ(run({"print", path("in.csv"), path("out.pdf"), "--repeat-names=yes"}), 2);
}
