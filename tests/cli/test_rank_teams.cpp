/*
 * Runs the velquon-cli "rank" and "teams" commands, and "graph" once, on CSV sheets written into
 * the fixture's folder. It then checks the exit status, the captured err text and the bytes of the
 * output file. lines() builds each sheet by padding every row with commas to a column count and
 * ending it with CR LF, and RankCli::column() reads one field back from each archer row of
 * out.csv. The tests expect status 0 on success, 1 for a refused or failed file with no output
 * written, and 2 for a usage error.
 */
#include "cli_fixture.h"

#include "text/cp932.h"

#include <QByteArrayList>
#include <QProcess>

using namespace velquon;

namespace {

// The sheet format: CR LF lines; the loader gives the score table its 38 columns.
QByteArray lines(std::initializer_list<QByteArray> rows, int columns = 0)
{
    QByteArray bytes;
    // The row is taken by value, so the padding changes a copy. With columns 38, a row "h" with no
    // commas gets 37 of them. With the default 0 the test count < -1 is never true, so rows pass
    // unchanged, and a row already wider than the count is never cut.
    for (QByteArray row : rows) {
        while (row.count(',') < columns - 1)
            row += ',';
        bytes += row + "\r\n";
    }
    return bytes;
}

QByteArray sheetLines(std::initializer_list<QByteArray> rows)
{
    // Used wherever a file is compared byte for byte with program output, because the program
    // writes its rows out at the full 38 columns.
    return lines(rows, 38);
}

const QByteArray kHeader = "bib,name,aff,Total,A,B,C,D,Hits,10s,Xs";

// Three archers and a blank row; every ranking removes the blank row.
const QByteArray kSheet = sheetLines({kHeader,
                                      "2,b,A,500,100,400,200,300,70,1,1",
                                      "10,c,B,600,400,300,100,200,72,2,2",
                                      ",,,0",
                                      "1,a,C,400,200,100,400,100,71,3,3"});

class RankCli : public velquon::test::Cli
{
protected:
    // The cells of one column of OUT's archer rows, joined by '|'.
    QByteArray column(int col) const
    {
        QByteArrayList cells;
        const QByteArrayList rows = read(path("out.csv")).split('\n');
        for (int r = 1; r < rows.size() - 1; ++r) {
            const QByteArrayList fields = rows[r].chopped(1).split(',');
            cells << fields.value(col, "<none>");
        }
        return cells.join('|');
    }
};

QByteArray summaryHeader(int top)
{
    // The teams summary's header row as CP932 bytes, with an empty first cell and the top count
    // filled in, e.g. 6 for the default.
    return cp932(QStringLiteral(",上位%1名計,合計,平均").arg(top));
}

} // namespace

TEST_F(RankCli, EveryOrderRanksTheScoreTable)
{
    struct Case
    {
        const char *order;
        const char *names;
    };
    // The expected names follow from kSheet. distance-a sorts by column A: 400 (c), 200 (a), 100
    // (b). bib gives a|c|b because "1", "10" and "2" are ordered as text, not as numbers.
    const Case cases[] = {
            {"score", "c|b|a"},
            {"score-ranks", "c|b|a"},
            {"affiliation", "a|c|b"},
            {"bib", "a|c|b"},
            {"name", "a|b|c"},
            {"distance-a", "c|a|b"},
            {"distance-b", "b|c|a"},
            {"distance-c", "a|b|c"},
            {"distance-d", "b|c|a"},
    };
    write(path("in.csv"), kSheet);
    for (const Case &c : cases) {
        ASSERT_EQ(run({"rank", c.order, path("in.csv"), path("out.csv")}), 0) << qPrintable(err);
        EXPECT_EQ(column(1), QByteArray(c.names)) << c.order;
        // The header row stays first and comes out padded to 38 columns. column() seeing only
        // three names shows that the blank row ",,,0" is gone.
        EXPECT_TRUE(read(path("out.csv")).startsWith(sheetLines({kHeader}))) << c.order;
        EXPECT_TRUE(err.isEmpty());
    }
    // score-ranks also writes each archer's rank into column 35, with 1 for the highest total.
    ASSERT_EQ(run({"rank", "score-ranks", path("in.csv"), path("out.csv")}), 0);
    EXPECT_EQ(column(35), "1|2|3");
}

// Without a panel no row is selected: only the sort keys are filled in, with "0".
TEST_F(RankCli, RankFillsNoDefaultsOfASelection)
{
    // An unpadded sheet. rank bib only reorders and pads the rows. rank score writes "0" into
    // Total (column 3) and into Hits, 10s and Xs (columns 8 to 10), leaving the A to D subtotals
    // empty; with both totals at 0 the rows keep their input order.
    write(path("in.csv"), lines({"h", "2,b", "1,a"}));
    ASSERT_EQ(run({"rank", "bib", path("in.csv"), path("out.csv")}), 0) << qPrintable(err);
    EXPECT_EQ(read(path("out.csv")), sheetLines({"h", "1,a", "2,b"}));
    ASSERT_EQ(run({"rank", "score", path("in.csv"), path("out.csv")}), 0) << qPrintable(err);
    EXPECT_EQ(read(path("out.csv")), sheetLines({"h", "2,b,,0,,,,,0,0,0", "1,a,,0,,,,,0,0,0"}));
}

// b and d tie on 10s and Xs; the default rule separates them by Hits.
TEST_F(RankCli, TieBreakRuleOrdersAndSharesRanks)
{
    // All four archers total 600. Default and hits-tens-xs: Hits 72 (a), then 71 (b), then c and d
    // tie at 70 and d's 22 tens beat c's 21. tens-xs: b and d tie on 22 tens and 4 Xs and share
    // rank 1, so c is ranked 3, not 2. xs-tens: c's 8 Xs come first, then a's 5, then b and d
    // share rank 3.
    write(path("in.csv"),
          sheetLines({kHeader,
                      "1,a,,600,,,,,72,20,5",
                      "2,b,,600,,,,,71,22,4",
                      "3,c,,600,,,,,70,21,8",
                      "4,d,,600,,,,,70,22,4"}));
    struct Case
    {
        QStringList options;
        const char *names;
        const char *ranks;
    };
    const Case cases[] = {
            {{}, "a|b|d|c", "1|2|3|4"},
            {{"--tie-break", "hits-tens-xs"}, "a|b|d|c", "1|2|3|4"},
            {{"--tie-break=tens-xs"}, "b|d|c|a", "1|1|3|4"},
            {{"--tie-break", "xs-tens"}, "c|a|b|d", "1|2|3|3"},
    };
    QByteArray defaultOutput;
    for (const Case &c : cases) {
        ASSERT_EQ(run(QStringList{"rank", "score-ranks", path("in.csv"), path("out.csv")}
                      + c.options),
                  0)
                << qPrintable(err);
        EXPECT_EQ(column(1), QByteArray(c.names)) << qPrintable(c.options.join(' '));
        EXPECT_EQ(column(35), QByteArray(c.ranks)) << qPrintable(c.options.join(' '));
        // The run with no option becomes the reference that the explicit default rule must match
        // byte for byte.
        if (c.options.isEmpty())
            defaultOutput = read(path("out.csv"));
    }
    ASSERT_EQ(run({"rank",
                   "score-ranks",
                   path("in.csv"),
                   path("out.csv"),
                   "--tie-break",
                   "hits-tens-xs"}),
              0);
    EXPECT_EQ(read(path("out.csv")), defaultOutput);
}

TEST_F(RankCli, TeamsWritesTheSummaryGrid)
{
    struct Case
    {
        const char *name;
        QStringList options;
        QByteArray sheet;
        QByteArray summary;
    };
    // Affiliation A holds a (600), c (500) and e, whose Total is empty. B holds only b, lower-case
    // b is a separate team holding f (700), and d has no affiliation and so appears in no summary
    // row. With top 6, A's top sum and total are 1100 and its average is 1100/3 = 366.7, so e
    // counts as a member. Rows are ordered by the top-N sum, which with --top 1 puts b (700) above
    // A (600).
    const QByteArray teams = sheetLines(
            {kHeader, "1,a,A,600", "2,b,B,550", "3,c,A,500", "4,d,,900", "5,e,A,", "6,f,b,700"});
    // A sheet with no affiliated archer, or only a header, still gets the header plus one row of
    // three commas.
    const Case cases[] = {
            {"DefaultTopSix",
             {},
             teams,
             lines({summaryHeader(6), "A,1100,1100,366.7", "b,700,700,700", "B,550,550,550"})},
            {"TopOne",
             {"--top", "1"},
             teams,
             lines({summaryHeader(1), "b,700,700,700", "A,600,1100,366.7", "B,550,550,550"})},
            {"NoTeams",
             {"--top=0"},
             sheetLines({kHeader, "1,a,,600"}),
             lines({summaryHeader(0), ",,,"})},
            {"HeaderOnlySheet", {}, lines({kHeader}), lines({summaryHeader(6), ",,,"})},
    };
    for (const Case &c : cases) {
        write(path("in.csv"), c.sheet);
        ASSERT_EQ(run(QStringList{"teams", path("in.csv"), path("out.csv")} + c.options), 0)
                << c.name << qPrintable(err);
        EXPECT_EQ(read(path("out.csv")), c.summary) << c.name;
    }
}

// Degenerate sheets the loader accepts: every command runs and writes its result.
TEST_F(RankCli, AnyLoadableSheetRanksAndTotals)
{
    // An empty file, a bare line break, a header alone, rows of empty cells, rows of 61 columns
    // (more than the table's 38) and a row of stray high bytes.
    const QByteArray sheets[] = {
            "",
            "\r\n",
            "h\r\n",
            ",\r\n,\r\n,\r\n",
            QByteArray(60, ',') + "\r\n" + QByteArray(60, ',') + "x\r\n",
            "h\r\n\x81,\x81,\x81,\x81\r\n",
    };
    const char *orders[] = {"score",
                            "score-ranks",
                            "affiliation",
                            "bib",
                            "name",
                            "distance-a",
                            "distance-b",
                            "distance-c",
                            "distance-d"};
    for (const QByteArray &sheet : sheets) {
        write(path("in.csv"), sheet);
        for (const char *order : orders)
            EXPECT_EQ(run({"rank", order, path("in.csv"), path("out.csv")}), 0)
                    << order << qPrintable(err);
        const int status = run({"teams", path("in.csv"), path("out.csv")});
        // teams reads Total as an integer, so a Total cell holding text may be refused with the
        // not-an-integer message; any other outcome must be success.
        EXPECT_TRUE(status == 0 || err.contains("は整数ではありません")) << qPrintable(err);
    }
}

TEST_F(RankCli, RefusalsAndFailuresExitWithOneAndWriteNothing)
{
    // 100 different affiliations are more teams than the program accepts, and 100 archers in A are
    // more than one team accepts. bigTeam's totals, 500 to 599, are all integers, so only the team
    // size is refused.
    QByteArray manyTeams = kHeader + "\r\n";
    QByteArray bigTeam = manyTeams;
    for (int i = 0; i < 100; ++i) {
        manyTeams += "1,a,T" + QByteArray::number(i) + ",500\r\n";
        bigTeam += "1,a,A," + QByteArray::number(500 + i) + "\r\n";
    }
    QByteArray tooLong;
    // 1001 lines with no header exceed the 1000-line limit named in the message, for rank as well
    // as for teams.
    for (int i = 0; i < 1001; ++i)
        tooLong += "1,a\r\n";
    write(path("teams.csv"), manyTeams);
    write(path("team.csv"), bigTeam);
    // Only teams refuses text.csv's "abc" total, since rank just sorts it. The rank case writes
    // below text.csv, which is a file, so the output cannot be created there.
    write(path("text.csv"), lines({kHeader, "1,a,A,600", "2,b,A,abc"}));
    write(path("long.csv"), tooLong);
    const QString outFile = path("out.csv");
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    const Case cases[] = {
            {{"teams", path("teams.csv"), outFile}, QStringLiteral("チームが多すぎます\n")},
            {{"teams", path("team.csv"), outFile}, QStringLiteral("チームに人が多すぎます\n")},
            {{"teams", path("text.csv"), outFile}, QStringLiteral("'abc' は整数ではありません\n")},
            {{"teams", path("long.csv"), outFile},
             QStringLiteral("シートの行数が多すぎます（最大1000行）\n")},
            {{"rank", "score", path("long.csv"), outFile},
             QStringLiteral("シートの行数が多すぎます（最大1000行）\n")},
            {{"rank", "bib", path("missing.csv"), outFile},
             QStringLiteral("ファイル %1 は開けません\n").arg(path("missing.csv"))},
            {{"rank", "bib", path("text.csv"), path("text.csv/out.csv")},
             QStringLiteral("ファイル %1 を作成できません\n").arg(path("text.csv/out.csv"))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.arguments), 1) << qPrintable(c.arguments.join(' '));
        EXPECT_EQ(err, c.message);
        // out.csv is never created in this test, so its absence shows that no failing run left a
        // partial file.
        EXPECT_FALSE(QFile::exists(outFile));
    }
}

TEST_F(RankCli, UsageErrorsExitWithTwo)
{
    write(path("in.csv"), kSheet);
    const QString in = path("in.csv"), outFile = path("out.csv");
    // The usage errors cover a missing or unknown order ("Score" fails because order names are
    // case sensitive), an extra argument, and --top given to rank. They also cover an option with
    // no value, an unknown tie-break rule, a repeated option, and --top values teams rejects: -1
    // and 16 fail here, while 0 and 1 pass in other tests.
    const QStringList cases[] = {
            {"rank"},
            {"rank", "score", in},
            {"rank", in, outFile},
            {"rank", "points", in, outFile},
            {"rank", "Score", in, outFile},
            {"rank", "score", in, outFile, "extra"},
            {"rank", "score", in, outFile, "--top", "3"},
            {"rank", "score", in, outFile, "--tie-break"},
            {"rank", "score", in, outFile, "--tie-break", "wa"},
            {"rank", "score", in, outFile, "--tie-break", "tens-xs", "--tie-break", "xs-tens"},
            {"teams", in},
            {"teams", in, outFile, "extra"},
            {"teams", in, outFile, "--top"},
            {"teams", in, outFile, "--top", "x"},
            {"teams", in, outFile, "--top", "-1"},
            {"teams", in, outFile, "--top", "16"},
            {"teams", in, outFile, "--top", "1", "--top", "2"},
    };
    for (const QStringList &arguments : cases) {
        EXPECT_EQ(run(arguments), 2) << qPrintable(arguments.join(' '));
        // The usage text names the command given as the first argument.
        EXPECT_TRUE(err.contains("usage: velquon-cli " + arguments.first())) << qPrintable(err);
        EXPECT_FALSE(QFile::exists(outFile));
    }
}

TEST_F(RankCli, TheProgramRanksAndReportsRefusalsInUtf8)
{
    write(path("in.csv"), kSheet);
    QProcess process;
    // The built program runs as its own process rather than through the fixture. Its standard
    // error is read as UTF-8, and it must finish within 30 s.
    process.start(VELQUON_CLI, {"rank", "score-ranks", path("in.csv"), path("out.csv")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_EQ(column(1), "c|b|a");
    EXPECT_EQ(column(35), "1|2|3");

    QByteArray manyTeams = kHeader + "\r\n";
    for (int i = 0; i < 100; ++i)
        manyTeams += "1,a,T" + QByteArray::number(i) + ",500\r\n";
    write(path("teams.csv"), manyTeams);
    process.start(VELQUON_CLI, {"teams", path("teams.csv"), path("summary.csv")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("チームが多すぎます\n"));
    EXPECT_FALSE(QFile::exists(path("summary.csv")));
}

// Numbers written into files use "." whatever the locale: under a decimal-comma locale an
// average written with "," would add a field to its row.
TEST_F(RankCli, NumbersInFilesUseAPointUnderADecimalCommaLocale)
{
    // The locale is compiled into the test folder, so the machine needs none installed.
    QProcess localedef;
    // localedef compiles de_DE with UTF-8 into the test folder. When the tool cannot start, the
    // test is skipped instead of failed.
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", path("de_DE.UTF-8")});
    if (!localedef.waitForStarted(10000))
        GTEST_SKIP() << "localedef is not installed";
    ASSERT_TRUE(localedef.waitForFinished(120000));

    // Team A's average is (600 + 500 + 401) / 3 = 500.33, written as 500.3. Under the comma
    // locale, "500,3" would split into two fields.
    write(path("in.csv"),
          sheetLines({kHeader,
                      "1,a,A,600,150,150,150,150",
                      "2,b,A,500,125,125,125,125",
                      "3,c,A,401,101,100,100,100"}));
    // Both commands first run through the fixture, and their files are kept as the reference that
    // the separate process must reproduce.
    const QList<QStringList> verbs{{"teams", path("in.csv"), path("out.csv")},
                                   {"graph", "end-average", path("in.csv"), path("out.csv")}};
    QList<QByteArray> written;
    for (const QStringList &verb : verbs) {
        ASSERT_EQ(run(verb), 0) << qPrintable(err);
        written << read(path("out.csv"));
    }
    ASSERT_TRUE(written.at(0).contains("500.3")) << written.at(0).constData();

    // The program as its own process, started under the locale.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LOCPATH makes the C library look for locales in the test folder, where de_DE.UTF-8 was
    // compiled.
    environment.insert("LOCPATH", dir.path());
    environment.insert("LC_ALL", "de_DE.UTF-8");
    QProcess check;
    check.setProcessEnvironment(environment);
    // locale decimal_point must print ",". Otherwise the locale did not load, and the comparison
    // below would prove nothing.
    check.start("locale", {"decimal_point"});
    ASSERT_TRUE(check.waitForFinished(10000));
    ASSERT_EQ(check.readAllStandardOutput().trimmed(), ",")
            << "the decimal-comma locale did not load";
    for (qsizetype i = 0; i < verbs.size(); ++i) {
        // Removing the reference run's file keeps a stale out.csv from matching when the process
        // writes nothing.
        QFile::remove(path("out.csv"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(VELQUON_CLI, verbs.at(i));
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
        EXPECT_EQ(read(path("out.csv")), written.at(i)) << qPrintable(verbs.at(i).first());
    }
}
