#include "cli_fixture.h"

#include "exchange/entrylist.h"
#include "files/rowoperations.h"
#include "grid/sortgrid.h"
#include "text/cp932.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <functional>
#include <iostream>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velquon;
using velquon::test::Cli;

namespace {

const QByteArray kSheet = "bib,name,affiliation,Total\r\n"
                          "1,a,club,500\r\n"
                          "2,b,club,600\r\n";

// Every verb, called on one sheet file IN and one output file OUT.
struct Verb
{
    const char *name;
    QStringList arguments;       // "IN" and "OUT" stand for the files
    int maxLines;                // the verb's line limit: grid tools 10000, sheet commands 1000
    bool readsEntryList = false; // IN is a registration list, with that reader's limits
    const char *outSuffix = "";  // what OUT's name must end in, when the verb asks one
};

// A verb's arguments: IN and OUT placed where the verb takes them.
QStringList withFiles(QStringList arguments, const QString &in, const QString &out)
{
    arguments.replace(arguments.indexOf("IN"), in);
    arguments.replace(arguments.indexOf("OUT"), out);
    return arguments;
}

const Verb kVerbs[] = {
        {"resave", {"resave", "IN", "OUT"}, 10000},
        {"sort", {"sort", "IN", "OUT", "--column", "0"}, 10000},
        {"rank", {"rank", "score", "IN", "OUT"}, 1000},
        {"teams", {"teams", "IN", "OUT"}, 1000},
        {"html", {"html", "IN", "OUT"}, 1000},
        {"graph", {"graph", "end-total", "IN", "OUT"}, 1000},
        {"print", {"print", "IN", "OUT"}, 1000},
        {"scorecards", {"scorecards", "IN", "OUT"}, 10000},
        {"import", {"import", "IN", "OUT"}, MaxEntryRows, true},
        {"export", {"export", "IN", "OUT"}, 1000, false, ".json"},
};

// Verbs tested with a server of their own: the live results server reads its sheet and
// serves it until stopped (its bounds are tested with it, tests/serve); share and fetch
// work on a database server (tests/share, the sheet file's limits included).
const char *const kServingVerbs[] = {"serve", "share", "fetch"};

QByteArray repeatedLines(int count, const QByteArray &line)
{
    QByteArray content;
    for (int i = 0; i < count; ++i)
        content += line + "\r\n";
    return content;
}

class CliBounds : public Cli
{
protected:
    // The files in the test folder, so a test sees that nothing was written beside IN.
    QStringList files() const
    {
        return QDir(dir.path())
                .entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST_F(CliBounds, TheListAboveHasEveryVerb)
{
    for (const auto &command : cli::commands()) {
        const bool listed = std::any_of(std::begin(kVerbs),
                                        std::end(kVerbs),
                                        [&](const Verb &v) {
                                            return command->name() == QLatin1String(v.name);
                                        })
                            || std::any_of(std::begin(kServingVerbs),
                                           std::end(kServingVerbs),
                                           [&](const char *name) {
                                               return command->name() == QLatin1String(name);
                                           });
        EXPECT_TRUE(listed) << "add '" << qPrintable(command->name())
                            << "' to kVerbs: every verb must keep the rules tested here";
    }
}

TEST_F(CliBounds, EveryVerbRefusesSheetsBeyondTheLimitsAndWritesNothing)
{
    struct Sheet
    {
        QByteArray content;
        QString message;     // %1: the verb's line limit
        QString listMessage; // the same for a verb reading a registration list
    };
    const QString tooManyLines = QStringLiteral("シートの行数が多すぎます（最大%1行）");
    const QString tooManyRows = QStringLiteral("参加者リストの行数が多すぎます（最大%1行）");
    const Sheet sheets[] = {
            {QByteArray(16 * 1024 * 1024 + 1, 'x'),
             QStringLiteral("シートファイルが大きすぎます（最大16MB）"),
             QStringLiteral("参加者リストが大きすぎます（最大10MB）")},
            {kSheet + QByteArray(1024, ','),
             QStringLiteral("シートの列数が多すぎます（最大1024列）"),
             QStringLiteral("参加者リストの列数が多すぎます（最大1000列）")},
            {repeatedLines(10001, "1,a,club,500"), tooManyLines, tooManyRows},
            {repeatedLines(1001, "1,a,club,500"), tooManyLines, tooManyRows},
    };
    for (const Sheet &sheet : sheets) {
        write(path("in.csv"), sheet.content);
        for (const Verb &verb : kVerbs) {
            SCOPED_TRACE(verb.name);
            const int lines = int(sheet.content.count('\n'));
            const QString out = path("out.csv") + verb.outSuffix;
            const int code = run(withFiles(verb.arguments, path("in.csv"), out));
            const QString &refusal = verb.readsEntryList ? sheet.listMessage : sheet.message;
            if (refusal.contains("%1") && lines <= verb.maxLines) {
                EXPECT_EQ(code, 0) << qPrintable(err);
                QFile::remove(out);
                continue;
            }
            EXPECT_EQ(code, 1);
            const QString message = refusal.contains("%1") ? refusal.arg(verb.maxLines) : refusal;
            EXPECT_EQ(err, message + '\n');
            EXPECT_EQ(files(), QStringList{"in.csv"});
        }
    }
}

// What a verb writes it can read again: a sheet within the limits whose lines all grow to
// the widest line's fields would pass 16 MB once written, so it is refused with the reader's
// message and nothing is written.
TEST_F(CliBounds, AVerbNeverWritesASheetItWouldRefuseToRead)
{
    const QByteArray wide = QByteArray(MaxSheetFields - 1, ',') + "\r\n";
    write(path("in.csv"), wide + repeatedLines(2000, QByteArray(8000, 'x')));
    ASSERT_LT(QFileInfo(path("in.csv")).size(), MaxSheetFileBytes);
    for (const char *verb : {"resave", "sort"}) {
        SCOPED_TRACE(verb);
        const Verb &found = *std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const Verb &v) {
            return qstrcmp(v.name, verb) == 0;
        });
        EXPECT_EQ(run(withFiles(found.arguments, path("in.csv"), path("out.csv"))), 1);
        EXPECT_EQ(err, QStringLiteral("シートファイルが大きすぎます（最大16MB）\n"));
        EXPECT_EQ(files(), QStringList{"in.csv"});
    }
}

// A sheet is read up to a NUL byte; every verb says so on standard error, and goes on.
TEST_F(CliBounds, EveryVerbSaysASheetEndedAtANul)
{
    write(path("in.csv"), kSheet + QByteArray("\0", 1) + "3,c,club,700\r\n");
    const QString warning
            = QStringLiteral("ファイル %1 は途中で終わっています（NUL 以降を読み込みませんでした）")
                      .arg(path("in.csv"));
    for (const Verb &verb : kVerbs) {
        if (verb.readsEntryList)
            continue; // a registration list is not a sheet file
        SCOPED_TRACE(verb.name);
        const QString out = path(QStringLiteral("out.csv") + QLatin1String(verb.outSuffix));
        EXPECT_EQ(run(withFiles(verb.arguments, path("in.csv"), out)), 0) << qPrintable(err);
        EXPECT_EQ(err, warning + '\n');
        QFile::remove(out);
    }
}

// The atomic rename would put a regular file in place of a device or a pipe, also as root.
TEST_F(CliBounds, EveryVerbRefusesTargetsThatAreNoRegularFile)
{
    write(path("in.csv"), kSheet);
    const QString fifo = path("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A verb that takes OUT's format from its name gets a pipe and a folder so named.
    const QString namedFifo = path("pipe.json");
    ASSERT_EQ(mkfifo(QFile::encodeName(namedFifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.json"));
    const QStringList targets{fifo, QStringLiteral("/dev/null"), dir.path()};
    const QStringList namedTargets{namedFifo, path("folder.json")};
    for (const Verb &verb : kVerbs) {
        for (const QString &target : *verb.outSuffix ? namedTargets : targets) {
            SCOPED_TRACE(std::string(verb.name) + " " + qPrintable(target));
            EXPECT_EQ(run(withFiles(verb.arguments, path("in.csv"), target)), 1);
            EXPECT_EQ(err, QStringLiteral("ファイル %1 を作成できません\n").arg(target));
        }
    }
    struct stat info
    {
    };
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(files(), (QStringList{"in.csv", "pipe", "pipe.json"}));
}

TEST_F(CliBounds, EveryVerbTakesAnEmptyFileNameAsAUsageError)
{
    write(path("in.csv"), kSheet);
    for (const Verb &verb : kVerbs) {
        for (const QStringList &arguments : {withFiles(verb.arguments, path("in.csv"), ""),
                                             withFiles(verb.arguments, "", path("out.csv"))}) {
            SCOPED_TRACE(qPrintable(arguments.join(' ')));
            EXPECT_EQ(run(arguments), 2);
            EXPECT_TRUE(err.startsWith("velquon-cli: an empty argument names no file\nusage:"))
                    << qPrintable(err);
        }
    }
    EXPECT_EQ(files(), QStringList{"in.csv"});
}

namespace {

struct Outcome
{
    int exitCode = -1;
    QByteArray err;
    double cpuSeconds = 0; // user and system time
    long peakKiB = 0;      // the largest resident size
};

// Runs the program with arguments given as raw bytes, which QProcess cannot pass, and takes
// its time and memory from the kernel. The child starts as a copy of this test, whose
// resident size counts into the peak too: the peak is a maximum, not a sum, so that can
// only make a bound stricter.
Outcome runWithBytes(const QList<QByteArray> &arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    std::vector<char *> argv{const_cast<char *>(VELQUON_CLI)};
    for (const QByteArray &a : arguments)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // As a batch job's environment may be: the drawing verbs must not complain of it.
        unsetenv("XDG_RUNTIME_DIR");
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        execv(VELQUON_CLI, argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    Outcome outcome;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        outcome.err.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    outcome.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    outcome.peakKiB = usage.ru_maxrss;
    return outcome;
}

} // namespace

// A file name that is not UTF-8 (a Shift-JIS name from an old disk) was written under a
// mangled name with exit 0; a Japanese UTF-8 name is written exactly as given.
TEST_F(CliBounds, FileNamesAreTheExactBytesGivenOrRefused)
{
    write(path("in.csv"), kSheet);
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const QByteArray in = folder + "in.csv";

    const Outcome refused = runWithBytes({"resave", in, folder + "\x83\x65\x83\x58\x83\x67.csv"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("/\\x83e\\x83X\\x83g.csv' is not a valid file name"))
            << refused.err.constData();
    EXPECT_EQ(files(), QStringList{"in.csv"});

    const QByteArray japanese = "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.csv"; // "テスト.csv"
    const Outcome written = runWithBytes({"resave", in, folder + japanese});
    EXPECT_EQ(written.exitCode, 0) << written.err.constData();
    struct stat info
    {
    };
    EXPECT_EQ(stat((folder + japanese).constData(), &info), 0);
    EXPECT_EQ(files().size(), 2);
}

namespace {

// Time and memory are bounded for the optimised program; sanitizers and debug builds take
// several times both, so there only the results are checked.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELQUON_SANITIZED 1
#endif
#endif
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(VELQUON_SANITIZED)
constexpr bool kBounded = true;
#else
constexpr bool kBounded = false;
#endif

// CPU time rather than wall time: a loaded machine stretches the one but hardly the other.
// A refusal is bounded beyond the program's start, which alone takes 40-50 ms of CPU where
// memory is slow to map (10-20 ms elsewhere).
constexpr double kMaxSeconds = 1.0;
constexpr double kMaxRefusalSeconds = 0.1;
constexpr long kMaxPeakKiB = 200'000'000 / 1024;

// McIlroy's adversary ("A Killer Adversary for Quicksort", 1999) played against the grid's
// ordering procedure: a key is fixed only when the procedure compares it with another
// unfixed one, and then as low as possible, which makes it split off one row at a time.
// The last row's key equals every key, as a blank does in a numeric column: that is when
// a numeric sort uses the procedure. Returns each row's place among the rows sorted (the
// blank last), in the order that makes the procedure do the most comparisons.
std::vector<int> adversarialPlaces(int rows)
{
    SortGrid grid(1, rows + 1, 0, 1);
    for (int r = 0; r < rows; ++r)
        grid.setCell(0, r + 1, QByteArray::number(r));
    const int blank = rows - 1;
    const int unfixed = rows; // above every fixed key
    std::vector<int> key(size_t(rows), unfixed);
    int nextKey = 0;
    int candidate = -1;
    long comparisons = 0;
    const auto rowOf = [](const QByteArray &text) {
        int row = 0;
        for (const char c : text)
            row = row * 10 + (c - '0');
        return row;
    };
    SortOptions options;
    options.style = SortStyle::Custom;
    options.compare = [&](const QByteArray &a, const QByteArray &b) {
        ++comparisons;
        const int x = rowOf(a);
        const int y = rowOf(b);
        if (x == blank || y == blank)
            return 0;
        if (key[x] == unfixed && key[y] == unfixed)
            key[x == candidate ? x : y] = nextKey++;
        if (key[x] == unfixed)
            candidate = x;
        else if (key[y] == unfixed)
            candidate = y;
        return key[x] - key[y];
    };
    grid.sortByColumn(0, options);
    for (int &k : key) {
        if (k == unfixed)
            k = nextKey++;
    }
    std::cout << "adversary: " << comparisons << " comparisons for " << rows << " rows\n";
    return key;
}

// Keys ordered by their place, as long as 16 MiB allows for 10,000 lines, each the
// longest to compare or convert for its style: a text whose start all share, a number of
// many digits, a date padded with spaces.
QByteArray textKey(int place, int width)
{
    return QByteArray(width - 5, 'a') + QByteArray::number(place).rightJustified(5, '0');
}

QByteArray numberKey(int place, int width)
{
    return QByteArray::number(place).rightJustified(5, '0') + QByteArray(width - 5, '7');
}

QByteArray dateKey(int place, int width)
{
    const QDate date = QDate(2000, 1, 1).addDays(place);
    return cp932(QLocale::system().toString(date, QLocale::ShortFormat)).rightJustified(width, ' ');
}

// A sheet of one key a line with the rows in that order, the last place blank when asked;
// with `sorted`, the rows by place, which is what a sort writes.
QByteArray adversarialSheet(const std::vector<int> &places,
                            QByteArray (*key)(int place, int width),
                            bool blankLast,
                            bool sorted)
{
    const int width = int(MaxSheetFileBytes / MaxGridLines) - 2;
    const int last = int(places.size()) - 1;
    QByteArray sheet = "key\r\n";
    sheet.reserve(qsizetype(MaxSheetFileBytes));
    for (int row = 0; row <= last; ++row) {
        const int place = sorted ? row : places[row];
        sheet += (blankLast && place == last ? QByteArray() : key(place, width)) + "\r\n";
    }
    return sheet;
}

QByteArray mostCells()
{
    const QByteArray line = QByteArray("1,").repeated(MaxSheetFields - 1) + "1\r\n";
    return line.repeated(MaxSheetFileBytes / line.size());
}

QByteArray lines(int count, const QByteArray &line)
{
    return (line + "\r\n").repeated(count);
}

} // namespace

// The inputs within the limits that cost the most: the most cells a sheet can hold, and
// the most comparisons the sort can be made to do, on the costliest keys of each style.
// Sheets are made when needed and dropped, so this test stays small beside the program.
TEST_F(CliBounds, WorstCasesWithinTheLimitsTakeUnderASecondAnd200MB)
{
    const QByteArray in = QFile::encodeName(path("in.csv"));
    const QByteArray out = QFile::encodeName(path("out.csv"));
    const auto sort = [&](const QList<QByteArray> &options, const auto &expected) {
        const Outcome outcome = runWithBytes(QList<QByteArray>{"sort", in, out} + options);
        SCOPED_TRACE(options.join(' ').constData());
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        EXPECT_TRUE(read(path("out.csv")) == expected());
        if (kBounded) {
            EXPECT_LT(outcome.cpuSeconds, kMaxSeconds);
            EXPECT_LT(outcome.peakKiB, kMaxPeakKiB);
        }
        std::cout << "sort " << options.join(' ').constData() << ": " << outcome.cpuSeconds
                  << " s, " << outcome.peakKiB / 1024 << " MiB\n";
    };

    write(path("in.csv"), mostCells());
    sort({"--column", "0"}, mostCells);

    // The drawing verbs on the largest texts and tables they take, and on a team name that
    // would make markup read a file without end. Nothing but the tool's own messages (none
    // here) may appear on standard error.
    const QByteArray tableLine = QByteArray("12345,").repeated(37) + "12345";
    const QByteArray hugeCell = "bib\r\n1,a," + QByteArray(MaxSheetFileBytes - 16, 'y') + "\r\n";
    const QByteArray ends = QByteArray(",50").repeated(24);
    const struct
    {
        const char *name;
        QByteArray sheet;
        QByteArray verb;
        QByteArray out;
    } drawings[] = {
            {"print: one 16 MiB cell", hugeCell, "print", "out.pdf"},
            {"print: 1000 full lines of the score table",
             lines(1000, tableLine),
             "print",
             "out.pdf"},
            {"graph: a team name of 16 MiB",
             "h\r\n1,a," + QByteArray(MaxSheetFileBytes - 200, 'n') + ",,,,,,,," + ends + "\r\n",
             "graph",
             "out.png"},
            {"graph: a team name that is markup",
             "h\r\n1,a,<img src=\"/dev/zero\"><h1>x</h1>,,,,,,,," + ends + "\r\n",
             "graph",
             "out.png"},
    };
    for (const auto &drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        write(path("in.csv"), drawing.sheet);
        const QByteArray target = QFile::encodeName(path(drawing.out));
        const QList<QByteArray> arguments
                = drawing.verb == "graph" ? QList<QByteArray>{"graph", "end-total", in, target}
                                          : QList<QByteArray>{"print", in, target};
        const Outcome outcome = runWithBytes(arguments);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.err, QByteArray());
        EXPECT_TRUE(QFileInfo(path(drawing.out)).size() > 0);
        if (kBounded) {
            EXPECT_LT(outcome.cpuSeconds, kMaxSeconds);
            EXPECT_LT(outcome.peakKiB, kMaxPeakKiB);
        }
        std::cout << drawing.name << ": " << outcome.cpuSeconds << " s, " << outcome.peakKiB / 1024
                  << " MiB\n";
    }

    const std::vector<int> places = adversarialPlaces(MaxGridLines - 1);
    const struct
    {
        const char *style;
        QByteArray (*key)(int, int);
        bool blankLast;
    } styles[] = {{"--alphabetic", textKey, false},
                  {"--numeric", numberKey, true},
                  {"--automatic", dateKey, false}};
    for (const auto &style : styles) {
        write(path("in.csv"), adversarialSheet(places, style.key, style.blankLast, false));
        sort({"--column", "0", style.style},
             [&] { return adversarialSheet(places, style.key, style.blankLast, true); });
    }
}

// Registration lists at the reader's limits, as a hostile form or file would make them:
// each is taken, cut or refused row by row with every reason said, within the same bounds.
TEST_F(CliBounds, HostileListsWithinTheLimitsTakeUnderASecondAnd200MB)
{
    const auto rows = [](int count, const char *pattern) {
        QByteArray list;
        for (int i = 1; i <= count; ++i)
            list += QByteArray(pattern).replace("%1", QByteArray::number(i));
        return list;
    };
    const QByteArray wideLine = QByteArray("x,").repeated(MaxEntryColumns - 1) + "x\n";
    const struct
    {
        const char *name;
        QByteArray list;
        QList<QByteArray> options;
        int exitCode;
        qsizetype refusals; // the rows listed on standard error
    } lists[] = {
            {"1000 columns, 10 MB",
             wideLine.repeated(MaxEntryListBytes / wideLine.size()),
             {},
             0,
             MaxEntryListBytes / wideLine.size() - 1},
            {"100,000 rows of formulas",
             rows(MaxEntryRows, "%1,=cmd|' /C calc'!A0,Tokyo\n"),
             {},
             1,
             MaxEntryRows},
            {"100,000 rows of bytes that are no UTF-8",
             rows(MaxEntryRows, "%1,\xff\xfe\n"),
             {"--encoding", "UTF-8"},
             1,
             MaxEntryRows},
            {"100,000 rows, 999 taken",
             rows(MaxEntryRows, "%1,N%1,Tokyo\n"),
             {},
             0,
             MaxEntryRows - MaxArchers},
    };
    const QByteArray in = QFile::encodeName(path("list.csv"));
    const QByteArray out = QFile::encodeName(path("out.csv"));
    for (const auto &list : lists) {
        SCOPED_TRACE(list.name);
        ASSERT_LE(list.list.size(), MaxEntryListBytes);
        write(path("list.csv"), list.list);
        const Outcome outcome = runWithBytes(QList<QByteArray>{"import", in, out} + list.options);
        EXPECT_EQ(outcome.exitCode, list.exitCode) << outcome.err.right(200).constData();
        EXPECT_EQ(outcome.err.count(" 行目: "), list.refusals);
        EXPECT_EQ(QFile::exists(path("out.csv")), list.exitCode == 0);
        QFile::remove(path("out.csv"));
        if (kBounded) {
            EXPECT_LT(outcome.cpuSeconds, kMaxSeconds);
            EXPECT_LT(outcome.peakKiB, kMaxPeakKiB);
        }
        std::cout << "import: " << list.name << ": " << outcome.cpuSeconds << " s, "
                  << outcome.peakKiB / 1024 << " MiB\n";
    }
}

// Files just beyond a limit, each refused only once most of 16 MiB has been looked at.
TEST_F(CliBounds, WorstCasesBeyondTheLimitsAreRefusedInUnder100ms)
{
    const QByteArray longLine(int(MaxSheetFileBytes / (MaxGridLines + 1)) - 2, 'x');
    const struct
    {
        std::function<QByteArray()> sheet;
        QString message;
    } sheets[] = {
            {[] { return QByteArray(MaxSheetFileBytes + 1, 'x'); },
             QStringLiteral("シートファイルが大きすぎます（最大16MB）")},
            {[&] { return lines(MaxGridLines + 1, longLine); },
             QStringLiteral("シートの行数が多すぎます（最大10000行）")},
            {[] { return QByteArray(MaxSheetFileBytes, '\r'); },
             QStringLiteral("シートの行数が多すぎます（最大10000行）")},
            {[&] {
                 return lines(MaxGridLines - 1, longLine)
                        + lines(1, QByteArray(MaxSheetFields, ','));
             },
             QStringLiteral("シートの列数が多すぎます（最大1024列）")},
    };
    const QByteArray in = QFile::encodeName(path("in.csv"));
    const QByteArray out = QFile::encodeName(path("out.csv"));
    // The start: the same command on a file that is not there.
    const Outcome start = runWithBytes({"sort", in, out, "--column", "0"});
    ASSERT_EQ(start.exitCode, 1);
    for (const auto &sheet : sheets) {
        write(path("in.csv"), sheet.sheet());
        const Outcome outcome = runWithBytes({"sort", in, out, "--column", "0"});
        SCOPED_TRACE(qPrintable(sheet.message));
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(outcome.err), sheet.message + '\n');
        if (kBounded)
            EXPECT_LT(outcome.cpuSeconds - start.cpuSeconds, kMaxRefusalSeconds);
        std::cout << "refused: " << outcome.cpuSeconds << " s (start " << start.cpuSeconds
                  << " s), " << outcome.peakKiB / 1024 << " MiB\n";
    }
    EXPECT_EQ(files(), QStringList{"in.csv"});
}
