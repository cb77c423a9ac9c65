/*
 * Checks exportPdf, which asks for a save file through the dialogs, runs the page renderer only
 * after a file is chosen, and writes the rendered bytes there. ScriptedDialogs supplies the chosen
 * path or a cancel, and records each request. The tests cover the extension added to a bare name,
 * cancelling, a renderer that throws and a folder in the way.
 */
#include "scripteddialogs.h"

#include "publish/pdfexport.h"
#include "text/failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velquon;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as a marker that no expected PDF content equals.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(ExportPdf, WritesTheRenderedPagesToTheChosenFile)
{
    QTemporaryDir dir;
    struct Case
    {
        QString chosen;
        QString written;
    };
    for (const Case &c : {Case{QStringLiteral("table.pdf"), QStringLiteral("table.pdf")},
                          Case{QStringLiteral("table"), QStringLiteral("table.pdf")},
                          Case{QStringLiteral("table.PDF"), QStringLiteral("table.PDF")}}) {
        ScriptedDialogs dialogs;
        dialogs.file(dir.filePath(c.chosen));
        exportPdf(dialogs, [] { return QByteArray("%PDF-1.4 pages"); });
        EXPECT_EQ(readFile(dir.filePath(c.written)), "%PDF-1.4 pages") << qPrintable(c.chosen);
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked()[0].kind, DialogRequest::Kind::SaveFile);
    }
}

TEST(ExportPdf, CancelRendersNothingAndAFailureKeepsTheOldFile)
{
    QTemporaryDir dir;
    ScriptedDialogs cancelled;
    // A cancelled dialog: the renderer must not run and no file may appear.
    cancelled.file(std::nullopt);
    bool rendered = false;
    exportPdf(cancelled, [&] {
        rendered = true;
        return QByteArray();
    });
    EXPECT_FALSE(rendered);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    const QString old = dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old pages");
    }
    ScriptedDialogs dialogs;
    dialogs.file(old);
    // The renderer throws after the file was chosen. The Failure propagates and the old file keeps
    // its bytes.
    EXPECT_THROW(exportPdf(dialogs, []() -> QByteArray { throw Failure(QStringLiteral("page")); }),
                 Failure);
    EXPECT_EQ(readFile(old), "old pages");

    // A folder named like the chosen PDF must not be replaced. exportPdf reports a Failure saying
    // the file cannot be created.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.pdf")));
    ScriptedDialogs toFolder;
    toFolder.file(dir.filePath(QStringLiteral("folder.pdf")));
    try {
        exportPdf(toFolder, [] { return QByteArray("%PDF"); });
        FAIL() << "a folder was replaced";
    } catch (const Failure &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("を作成できません"))) << e.what();
    }
}
