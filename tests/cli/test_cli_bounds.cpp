#include "cli_fixture.h"

#include <QDir>
#include <QFileInfo>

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
    QStringList arguments; // "IN" and "OUT" stand for the files
    int maxLines;          // the verb's line limit: grid tools 10000, sheet commands 1000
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
        {"print", {"print", "IN", "OUT"}, 10000},
};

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
        const bool listed = std::any_of(std::begin(kVerbs), std::end(kVerbs), [&](const Verb &v) {
            return command->name() == QLatin1String(v.name);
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
        QString message; // %1: the verb's line limit
    };
    const Sheet sheets[] = {
            {QByteArray(16 * 1024 * 1024 + 1, 'x'),
             QStringLiteral("シートファイルが大きすぎます（最大16MB）")},
            {kSheet + QByteArray(1024, ','),
             QStringLiteral("シートの列数が多すぎます（最大1024列）")},
            {repeatedLines(10001, "1,a,club,500"),
             QStringLiteral("シートの行数が多すぎます（最大%1行）")},
            {repeatedLines(1001, "1,a,club,500"),
             QStringLiteral("シートの行数が多すぎます（最大%1行）")},
    };
    for (const Sheet &sheet : sheets) {
        write(path("in.csv"), sheet.content);
        for (const Verb &verb : kVerbs) {
            SCOPED_TRACE(verb.name);
            const int lines = int(sheet.content.count('\n'));
            const int code = run(withFiles(verb.arguments, path("in.csv"), path("out.csv")));
            if (sheet.message.contains("%1") && lines <= verb.maxLines) {
                EXPECT_EQ(code, 0) << qPrintable(err);
                QFile::remove(path("out.csv"));
                continue;
            }
            EXPECT_EQ(code, 1);
            const QString message = sheet.message.contains("%1") ? sheet.message.arg(verb.maxLines)
                                                                 : sheet.message;
            EXPECT_EQ(err, message + '\n');
            EXPECT_EQ(files(), QStringList{"in.csv"});
        }
    }
}

// The atomic rename would put a regular file in place of a device or a pipe, also as root.
TEST_F(CliBounds, EveryVerbRefusesTargetsThatAreNoRegularFile)
{
    write(path("in.csv"), kSheet);
    const QString fifo = path("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString targets[] = {fifo, QStringLiteral("/dev/null"), dir.path()};
    for (const Verb &verb : kVerbs) {
        for (const QString &target : targets) {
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
    EXPECT_EQ(files(), (QStringList{"in.csv", "pipe"}));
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
};

// Runs the program with arguments given as raw bytes, which QProcess cannot pass.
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
    waitpid(child, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
