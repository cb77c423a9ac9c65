#include "cli_fixture.h"
#include "sharedserver.h"
#include "sheet999.h"

#include "text/cp932.h"

namespace velquon::test {

namespace {

// A score sheet file as the program saves it, written out by hand: the header row for the
// labels, then the rows (38 fields each).
QByteArray sheetFile(const DistanceLabels &labels, const std::vector<QList<QByteArray>> &rows)
{
    QList<QByteArray> header(TableCol::Count);
    const char16_t *fixed[] = {u"ゼッケン", u"氏　名", u"所　属", u"Total"};
    for (int col = 0; col < 4; ++col)
        header[col] = cp932(QString::fromUtf16(fixed[col]));
    header[TableCol::Hits] = "Hits";
    header[TableCol::Tens] = cp932(u"１０"_qs);
    header[TableCol::Xs] = cp932(u"Ｘ"_qs);
    for (int d = 1; d <= DistanceCount; ++d) {
        header[TableCol::subtotal(d)] = labels[d - 1] + cp932(u"計"_qs);
        for (int e = 1; e <= EndsPerDistance; ++e)
            header[TableCol::end(d, e)] = labels[d - 1] + '-' + QByteArray::number(e);
    }
    QByteArray bytes = header.join(',') + "\r\n";
    for (QList<QByteArray> row : rows) {
        row.resize(TableCol::Count);
        bytes += row.join(',') + "\r\n";
    }
    return bytes;
}

class CliShare : public Cli
{
protected:
    void SetUp() override { requireSharedServer(); }

    static QString url(const QString &password)
    {
        const ShareAddress address = sharedServerAddress();
        return QStringLiteral("postgresql://%1%2@127.0.0.1:%3/%4?sslmode=disable")
                .arg(address.user, password.isEmpty() ? QString() : u':' + password)
                .arg(address.port)
                .arg(address.database);
    }
    static QString url() { return url(sharedServerAddress().password); }
};

TEST_F(CliShare, FetchWritesTheBytesOfTheSheetShared)
{
    const struct
    {
        const char *what;
        QByteArray sheet;
    } sheets[] = {
            {"999 archers", bench::sheet999Bytes()},
            {"labels of their own, bytes that are no Shift-JIS, empty rows",
             sheetFile({cp932(u"９０ｍ"_qs), "70m", QByteArray("\x81", 1), "30m"},
                       {{"1", cp932(u"髙橋"_qs), QByteArray("\xFF\x80", 2), "10"},
                        {},
                        {"3", "\"q\"", " x ", "", "", "", "", "", "", "", "", "9"},
                        {}})},
            {"no archer yet", sheetFile({"A", "B", "C", "D"}, {{}})},
    };
    int n = 0;
    for (const auto &[what, sheet] : sheets) {
        SCOPED_TRACE(what);
        const QString name = testTournament(QString::number(++n));
        write(path("in.csv"), sheet);
        // The program saves these bytes for the table it loads from them.
        ASSERT_EQ(run({"resave", path("in.csv"), path("resaved.csv")}), 0);
        ASSERT_EQ(read(path("resaved.csv")), sheet);

        EXPECT_EQ(run({"share", url(), name, path("in.csv")}), 0) << qPrintable(err);
        EXPECT_EQ(out + err, QString());
        EXPECT_EQ(run({"fetch", url(), name, path("out.csv")}), 0) << qPrintable(err);
        EXPECT_EQ(out + err, QString());
        EXPECT_EQ(read(path("out.csv")), sheet);
    }

    // The archers a station changes come back in the database's order.
    const QString name = testTournament(QStringLiteral("2"));
    ShareDatabase db(sharedServerAddress());
    const SharedSheet shared = db.download(name);
    ASSERT_EQ(shared.ids.size(), 4u);
    ShareChange change;
    change.kind = ShareChange::Kind::Delete;
    change.archer = shared.ids[1];
    db.write(name, std::vector{change}, QStringLiteral("s"));
    EXPECT_EQ(run({"fetch", url(), name, path("out.csv")}), 0) << qPrintable(err);
    const QList<QByteArray> lines = read(path("out.csv")).split('\n');
    ASSERT_EQ(lines.size(), 5); // header, three archers, the end
    EXPECT_TRUE(lines[1].startsWith("1,"));
    EXPECT_TRUE(lines[2].startsWith("3,"));
}

TEST_F(CliShare, OnlyTheScoreTablesColumnsAreShared)
{
    const QString name = testTournament();
    QByteArray sheet = sheetFile({"A", "B", "C", "D"}, {{"1", "a"}, {"2", "b"}});
    sheet.replace("\r\n", ",\r\n"); // a 39th column, empty everywhere: nothing to say
    write(path("empty39.csv"), sheet);
    EXPECT_EQ(run({"share", url(), name + u'1', path("empty39.csv")}), 0) << qPrintable(err);
    EXPECT_EQ(err, QString());
    sheet.insert(sheet.size() - 2, "x"); // now one cell in it
    write(path("wide.csv"), sheet);
    EXPECT_EQ(run({"share", url(), name + u'2', path("wide.csv")}), 0) << qPrintable(err);
    EXPECT_EQ(err,
              QStringLiteral("velquon-cli: %1 の 38 列目より右は共有されません\n")
                      .arg(path("wide.csv")));
    const SharedSheet shared = ShareDatabase(sharedServerAddress()).download(name + u'2');
    ASSERT_EQ(shared.rows.size(), 2u);
    EXPECT_EQ(shared.rows[1].size(), TableCol::Count);
}

TEST_F(CliShare, ThePasswordMayComeFromTheEnvironment)
{
    const QString name = testTournament();
    write(path("in.csv"), sheetFile({"A", "B", "C", "D"}, {{"7", "x"}}));
    qputenv("PGPASSWORD", sharedServerAddress().password.toUtf8());
    const int shared = run({"share", url(QString()), name, path("in.csv")});
    qunsetenv("PGPASSWORD");
    EXPECT_EQ(shared, 0) << qPrintable(err);
    EXPECT_EQ(ShareDatabase(sharedServerAddress()).download(name).rows.at(0).at(0), "7");
}

TEST_F(CliShare, FailuresExitWithOneAndAMessageWithoutThePassword)
{
    const QString name = testTournament();
    const QString password = sharedServerAddress().password;
    write(path("in.csv"), sheetFile({"A", "B", "C", "D"}, {{"1"}}));
    write(path("long.csv"), QByteArray(1001 * 3, '\n'));
    ASSERT_EQ(run({"share", url(), name, path("in.csv")}), 0) << qPrintable(err);

    const QString wrong = QStringLiteral("not-the-Password");
    const struct
    {
        QStringList arguments;
        QString message;
    } cases[] = {
            {{"fetch", url(), name + u'x', path("out.csv")},
             QStringLiteral("共有大会「%1x」はサーバーにありません").arg(name)},
            {{"share", url(), name, path("in.csv")},
             QStringLiteral("共有大会「%1」はすでにサーバーにあります").arg(name)},
            {{"share", url(), name + u'y', path("long.csv")},
             QStringLiteral("シートの行数が多すぎます（最大1000行）")},
            {{"share", url(), name + u'z', path("missing.csv")},
             QStringLiteral("ファイル %1 は開けません").arg(path("missing.csv"))},
            {{"fetch", url(wrong), name, path("out.csv")},
             QStringLiteral("共有サーバー %1 に接続できません: ")
                     .arg(sharedServerAddress().displayText())},
            {{"fetch",
              QStringLiteral("http://velquon:%1@127.0.0.1/velquon").arg(password),
              name,
              path("out.csv")},
             QStringLiteral(
                     "共有サーバーのアドレスを読めません（postgresql:// で始まっていません）")},
    };
    for (const auto &[arguments, message] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(run(arguments), 1);
        EXPECT_TRUE(err.startsWith(message)) << qPrintable(err);
        EXPECT_FALSE(err.contains(password));
        EXPECT_FALSE(err.contains(wrong));
        EXPECT_EQ(out, QString());
        EXPECT_FALSE(QFile::exists(path("out.csv")));
    }
    const QStringList names = ShareDatabase(sharedServerAddress()).tournaments();
    EXPECT_FALSE(names.contains(name + u'y'));
    EXPECT_FALSE(names.contains(name + u'z'));

    EXPECT_EQ(run({"fetch", url(), name}), 2);
    EXPECT_EQ(err,
              QStringLiteral("velquon-cli: fetch expects a URL, a tournament and a file name\n"
                             "usage: velquon-cli fetch URL TOURNAMENT OUT.csv\n"));
}

} // namespace

} // namespace velquon::test
