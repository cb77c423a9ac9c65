/*
 * Tests how shortcuts to the program are made and removed. createShortcut holds one conversation
 * with a ProgramManagerLink: connect, CreateGroup, ShowGroup, AddItem, then disconnect. It reports
 * the outcome in one "Velquon" message box. RecordingLink records that conversation, and
 * DesktopProgramManager carries it out by writing a desktop entry and an icon under an
 * applications folder. removeShortcut deletes one entry from the direvo folder per call. The
 * quoting done by desktopExecArgument is checked in three ways: by literal cases, by
 * launcherArguments (which reads an Exec value the way a launcher does), and by running
 * desktop-file-validate and gio on a real entry.
 */
#include "filehelpers.h"
#include "scripteddialogs.h"

#include "platform/desktopprogrammanager.h"
#include "publish/shortcuts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <optional>

using namespace velquon;

namespace {

// These message texts are compared verbatim, so any change in wording must be made here too.
const QString kCreated = QStringLiteral("ショートカットを作成しました。");
const QString kCreateFailed = QStringLiteral("ショートカットの制作に失敗しました。");
const QString kRemoveFailed = QStringLiteral("ショートカットを削除することに失敗しました");

// Records the conversation; refuses to connect, or fails one command, when told to.
class RecordingLink : public ProgramManagerLink
{
public:
    bool connects = true;
    // execute fails for this exact command. It is empty by default, and no command sent here is
    // empty.
    QString failing; // a command the program manager cannot carry out
    // Every call is recorded in order: "connect", the command text, or "disconnect".
    QStringList events;

    bool connect() override
    {
        events << QStringLiteral("connect");
        return connects;
    }
    bool execute(const QString &command) override
    {
        events << command;
        return command != failing;
    }
    void disconnect() override { events << QStringLiteral("disconnect"); }
};

// The messages shown, each checked to be the "Velquon" message box with an OK button.
QStringList messages(const ScriptedDialogs &dialogs)
{
    QStringList texts;
    // The EXPECTs also fail the calling test if any request was not the expected message box.
    for (const auto &asked : dialogs.asked()) {
        EXPECT_EQ(asked.kind, DialogRequest::Kind::Message);
        EXPECT_EQ(asked.caption, QStringLiteral("Velquon"));
        EXPECT_EQ(asked.buttons, QStringList{QStringLiteral("OK")});
        texts << asked.text;
    }
    return texts;
}

TEST(CreateShortcut, SendsTheThreeCommandsEachTimeWithTheProgramPathUnchanged)
{
    const QString program = QStringLiteral("/opt/My Tools (x86), \"v2\"/velquon");
    // The program path goes between the quotes exactly as given: spaces, parentheses, a comma and
    // inner double quotes are not escaped.
    const QString addItem
            = QStringLiteral("[AddItem(\"/opt/My Tools (x86), \"v2\"/velquon\",\"Velquon\")]");
    const QStringList conversation{QStringLiteral("connect"),
                                   QStringLiteral("[CreateGroup(direvo)]"),
                                   QStringLiteral("[ShowGroup(direvo,1)]"),
                                   addItem,
                                   QStringLiteral("disconnect")};
    RecordingLink link;
    ScriptedDialogs dialogs;
    // One Ok for each call's message.
    dialogs.answer(DialogButton::Ok).answer(DialogButton::Ok);
    createShortcut(link, program, dialogs);
    createShortcut(link, program, dialogs);
    // Creating again sends the whole conversation again, CreateGroup included.
    EXPECT_EQ(link.events, conversation + conversation);
    EXPECT_EQ(messages(dialogs), QStringList({kCreated, kCreated}));
}

TEST(CreateShortcut, WithoutAProgramManagerSendsNothing)
{
    RecordingLink link;
    link.connects = false;
    ScriptedDialogs dialogs;
    dialogs.answer(DialogButton::Ok);
    createShortcut(link, QStringLiteral("/usr/bin/velquon"), dialogs);
    // When connect fails, no command is sent and no disconnect follows.
    EXPECT_EQ(link.events, QStringList{QStringLiteral("connect")});
    EXPECT_EQ(messages(dialogs), QStringList{kCreateFailed});
}

TEST(CreateShortcut, ACommandNotCarriedOutIsAFailureNotASuccess)
{
    RecordingLink link;
    link.failing = QStringLiteral("[ShowGroup(direvo,1)]");
    ScriptedDialogs dialogs;
    dialogs.answer(DialogButton::Ok);
    createShortcut(link, QStringLiteral("/usr/bin/velquon"), dialogs);
    // After ShowGroup fails, AddItem is never sent, but the link is still disconnected.
    EXPECT_EQ(link.events,
              QStringList({QStringLiteral("connect"),
                           QStringLiteral("[CreateGroup(direvo)]"),
                           QStringLiteral("[ShowGroup(direvo,1)]"),
                           QStringLiteral("disconnect")}));
    EXPECT_EQ(messages(dialogs), QStringList{kCreateFailed});
}

TEST(RemoveShortcut, DeletesOneShortcutPerCommandAndKeepsTheFolder)
{
    QTemporaryDir home;
    const QString group = home.filePath(QStringLiteral("applications/direvo"));
    // A folder named like an entry, which must never be taken for a shortcut.
    ASSERT_TRUE(QDir().mkpath(group + QStringLiteral("/sub.desktop")));
    // A plain entry, a hidden entry, another suffix, and an upper-case suffix.
    for (const char *name : {"b.desktop", ".hidden.desktop", "notes.txt", "a.DESKTOP"})
        velquon::test::writeFile(group + '/' + QLatin1String(name), "x");
    ScriptedDialogs dialogs;
    const auto remaining = [&] {
        return QDir(group).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                     QDir::Name);
    };
    // The first call removes only .hidden.desktop. The second removes only b.desktop. a.DESKTOP is
    // never matched, because the suffix is compared by case.
    removeShortcut(home.filePath(QStringLiteral("applications")), dialogs);
    EXPECT_EQ(remaining(), QStringList({"a.DESKTOP", "b.desktop", "notes.txt", "sub.desktop"}));
    removeShortcut(home.filePath(QStringLiteral("applications")), dialogs);
    EXPECT_EQ(remaining(), QStringList({"a.DESKTOP", "notes.txt", "sub.desktop"}));
    // A removal that succeeds shows no message.
    EXPECT_TRUE(dialogs.asked().isEmpty());

    // Nothing left to delete (a folder is no shortcut), and no programs folder known.
    dialogs.answer(DialogButton::Ok).answer(DialogButton::Ok);
    removeShortcut(home.filePath(QStringLiteral("applications")), dialogs);
    // An empty programs folder also counts as a failure.
    removeShortcut(QString(), dialogs);
    EXPECT_EQ(remaining(), QStringList({"a.DESKTOP", "notes.txt", "sub.desktop"}));
    EXPECT_EQ(messages(dialogs), QStringList({kRemoveFailed, kRemoveFailed}));
}

TEST(RemoveShortcut, AFileThatCannotBeDeletedIsReported)
{
    // Root can delete from a read-only folder, so the refusal could not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root deletes from a read-only folder";
    QTemporaryDir home;
    const QString group = home.filePath(QStringLiteral("applications/direvo"));
    ASSERT_TRUE(QDir().mkpath(group));
    velquon::test::writeFile(group + QStringLiteral("/Velquon.desktop"), "x");
    // Taking write permission off the folder stops the entry from being deleted. The permission is
    // given back before the checks, so the temporary folder can still be removed.
    QFile::setPermissions(group, QFile::ReadOwner | QFile::ExeOwner);
    ScriptedDialogs dialogs;
    dialogs.answer(DialogButton::Ok);
    removeShortcut(home.filePath(QStringLiteral("applications")), dialogs);
    QFile::setPermissions(group, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QFile::exists(group + QStringLiteral("/Velquon.desktop")));
    EXPECT_EQ(messages(dialogs), QStringList{kRemoveFailed});
}

TEST(DesktopEntry, ExecQuotingAndStringEscapes)
{
    const struct
    {
        QString path;
        QString exec;
    } cases[] = {
            {"/usr/bin/velquon", R"("/usr/bin/velquon")"},
            {"/opt/my prog/velquon", R"("/opt/my prog/velquon")"},
            {R"(/opt/a "b"/v)", R"("/opt/a \\"b\\"/v")"},
            {"/opt/$HOME/`id`/v", R"("/opt/\\$HOME/\\`id\\`/v")"},
            {"/opt/100%/%f", R"("/opt/100%%/%%f")"},
            {R"(/opt/back\slash/v)", R"("/opt/back\\\\slash/v")"},
            {"/opt/it's;&|<>*?/v", R"("/opt/it's;&|<>*?/v")"},
            {"/opt/tab\there/v", R"("/opt/tab\there/v")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(desktopExecArgument(c.path), c.exec) << c.path.toStdString();
    // A space becomes \s, a backslash becomes \\, and a newline becomes \n.
    EXPECT_EQ(desktopStringValue(QStringLiteral(" a\\b\nc")), QStringLiteral("\\sa\\\\b\\nc"));
}

// The desktop's own program manager in a temporary data home.
class DesktopLink : public ::testing::Test
{
protected:
    QString applications() const { return home.filePath(QStringLiteral("share/applications")); }
    // The entry is named Velquon.desktop inside the direvo group folder.
    QString entryFile() const { return applications() + QStringLiteral("/direvo/Velquon.desktop"); }

    // Creates the shortcut for `program` through the real link; the message it gave.
    QString create(const QString &programsDir, const QString &program)
    {
        // "PNG icon" is used as the icon's bytes. The icon file must later hold exactly these
        // bytes.
        DesktopProgramManager link(programsDir, "PNG icon");
        ScriptedDialogs dialogs;
        dialogs.answer(DialogButton::Ok);
        createShortcut(link, program, dialogs);
        const QStringList shown = messages(dialogs);
        // The first message shown, or an empty string if none was shown.
        return shown.value(0);
    }

    QTemporaryDir home;
};

TEST_F(DesktopLink, TheEntryIsValidAndStartsTheProgramAtAnOddPath)
{
    // Every character a launcher or a shell could take for something else. GLib looks for
    // the program in the Exec line before it undoes "%%", so "%" is checked by the rules
    // below (ExecLineReadByTheRules) rather than through gio.
    const QString folder = home.filePath(QStringLiteral("my \"odd\" 'dir' $HOME `id` a\\b"));
    // A folder name that holds quotes, a dollar sign, backticks and a backslash.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/run me;.sh");
    const QString marker = home.filePath(QStringLiteral("started"));
    // The script writes $0 and $# to a temporary file and then renames it, so the marker only
    // appears once it is complete.
    velquon::test::writeFile(program,
                             "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$#\" > \"$VELQUON_MARK.tmp\""
                             " && mv \"$VELQUON_MARK.tmp\" \"$VELQUON_MARK\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(create(applications(), program), kCreated);
    const QByteArray entry = velquon::test::readFile(entryFile());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\nName=Velquon\nExec=\""));
    // The icon goes in a velquon folder next to the applications folder, both under share.
    const QString icon = home.filePath(QStringLiteral("share/velquon/velquon.png"));
    EXPECT_TRUE(entry.contains("\nIcon=" + icon.toUtf8() + '\n'));
    EXPECT_TRUE(entry.endsWith("\nCategories=Office;\nTerminal=false\n"));
    EXPECT_EQ(velquon::test::readFile(icon), "PNG icon");

    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entryFile()});
    ASSERT_TRUE(validate.waitForFinished(30000)) << "desktop-file-validate (desktop-file-utils)";
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().constData();
    // Any output from the validator, even a warning, fails the test.
    EXPECT_EQ(validate.readAllStandardOutput(), "");

    // A launcher reads the entry by the Desktop Entry rules and starts the program.
    QProcess launch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The marker path reaches the script through the environment.
    environment.insert(QStringLiteral("VELQUON_MARK"), marker);
    launch.setProcessEnvironment(environment);
    launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entryFile()});
    ASSERT_TRUE(launch.waitForFinished(30000)) << "gio (libglib2.0-bin)";
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().constData()
                                    << velquon::test::readFile(entryFile()).constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 30000));
    // $0 must be the program's own path and $# must be 0, so the launcher added no arguments.
    EXPECT_EQ(QString::fromUtf8(velquon::test::readFile(marker)),
              program + QStringLiteral("\n0\n"));
}

// The program's arguments as the Desktop Entry rules read an Exec value: string escapes
// first, then "%%", then the quoting. Nothing when the value breaks a rule.
std::optional<QStringList> launcherArguments(const QString &exec)
{
    // First pass: undo the string escapes. A backslash at the end, or one before a letter outside
    // "sntr\\", breaks a rule. The escape letter's index in "sntr\\" picks its meaning, so "\\s"
    // becomes a space.
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] != QLatin1Char('\\')) {
            unescaped += exec[i];
            continue;
        }
        if (++i == exec.size())
            return std::nullopt;
        const QString meanings = QStringLiteral(" \n\t\r\\");
        const qsizetype at = QStringLiteral("sntr\\").indexOf(exec[i]);
        if (at < 0)
            return std::nullopt;
        unescaped += meanings[at];
    }
    QStringList arguments;
    QString argument;
    bool quoted = false, inArgument = false;
    // Second pass: quoting. For example, "a b" c gives ["a b", "c"]. A lone "%" is a field code,
    // and "%%" gives "%" even inside quotes. Inside quotes, a backslash may only come before one
    // of the four characters listed. A quote sign opens or closes quoting and starts an argument,
    // so "" gives one empty argument. Outside quotes, a space ends an argument.
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (c == QLatin1Char('%')) {
            if (i + 1 == unescaped.size() || unescaped[++i] != QLatin1Char('%'))
                return std::nullopt; // a field code
            argument += c;
            inArgument = true;
        } else if (quoted && c == QLatin1Char('\\')) {
            if (i + 1 == unescaped.size() || !QStringLiteral("\"`$\\").contains(unescaped[i + 1]))
                return std::nullopt;
            argument += unescaped[++i];
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && c == QLatin1Char(' ')) {
            if (inArgument)
                arguments << argument;
            argument.clear();
            inArgument = false;
        } else if (!quoted && QStringLiteral("\t\n'\\><~|&;$*?#()`").contains(c)) {
            return std::nullopt; // reserved outside quotes
        } else {
            argument += c;
            inArgument = true;
        }
    }
    // A quote left open is a broken value.
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments << argument;
    return arguments;
}

TEST(DesktopEntry, ExecLineReadByTheRulesGivesExactlyTheProgram)
{
    // These paths hold spaces, percent signs with field-code letters, shell syntax, doubled
    // backslashes, a tab, a newline and a leading space. Each must come back as exactly one
    // argument equal to the path.
    for (const QString &program : {QStringLiteral("/usr/bin/velquon"),
                                   QStringLiteral("/opt/100% sure/%f %u/velquon"),
                                   QStringLiteral("/opt/a \"b\" 'c'/$(rm -rf ~)/`id`;x/v"),
                                   QStringLiteral("/opt/back\\slash\\\\/tab\there/new\nline"),
                                   QStringLiteral(" /lead/space")}) {
        // desktopExecArgument quotes even a path with a newline. Refusing control characters is
        // the link's job, as checked below.
        EXPECT_EQ(launcherArguments(desktopExecArgument(program)), QStringList{program})
                << program.toStdString();
    }
}

TEST_F(DesktopLink, CreatingAgainReplacesTheEntryAndRemoveTakesItOut)
{
    EXPECT_EQ(create(applications(), QStringLiteral("/usr/bin/velquon")), kCreated);
    EXPECT_EQ(create(applications(), QStringLiteral("/opt/velquon")), kCreated);
    // The second create replaces the entry, so the group holds one file with the new path.
    EXPECT_TRUE(velquon::test::readFile(entryFile()).contains("\nExec=\"/opt/velquon\"\n"));
    EXPECT_EQ(QDir(applications() + QStringLiteral("/direvo")).entryList(QDir::Files),
              QStringList{QStringLiteral("Velquon.desktop")});
    // The icon stays while an entry is left and goes with the last one.
    const QString icon = home.filePath(QStringLiteral("share/velquon/velquon.png"));
    const QString other = applications() + QStringLiteral("/direvo/Other.desktop");
    // A second entry, so the first removal takes Other.desktop and the icon must stay.
    velquon::test::writeFile(other, "[Desktop Entry]\n");
    ScriptedDialogs dialogs;
    removeShortcut(applications(), dialogs);
    EXPECT_TRUE(QFile::exists(entryFile()));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(icon));
    removeShortcut(applications(), dialogs);
    EXPECT_FALSE(QFile::exists(entryFile()));
    // Removing the last entry also removes the icon, but the group folder stays.
    EXPECT_FALSE(QFile::exists(icon));
    EXPECT_TRUE(QDir(applications() + QStringLiteral("/direvo")).exists());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// No desktop entry can hold a control character: such a program path is refused, not
// written as an entry a launcher rejects.
TEST_F(DesktopLink, RefusesAProgramPathWithControlCharacters)
{
    // The control characters tried here are U+0001, a newline, DEL and the C1 control U+0085.
    for (const QString &program : {QStringLiteral("/opt/a\u0001b/velquon"),
                                   QStringLiteral("/opt/a\nb/velquon"),
                                   QStringLiteral("/opt/a\u007Fb/velquon"),
                                   QStringLiteral("/opt/a\u0085b/velquon")}) {
        EXPECT_EQ(create(applications(), program), kCreateFailed);
        // A refused path leaves no entry behind.
        EXPECT_FALSE(QFile::exists(entryFile()));
    }
}

TEST_F(DesktopLink, NeedsAUsableApplicationsFolder)
{
    velquon::test::writeFile(home.filePath(QStringLiteral("file")), "x");
    // An empty folder name, a relative one, and the path of a plain file must all fail.
    for (const QString &programsDir : {QString(),
                                       QStringLiteral("relative/applications"),
                                       home.filePath(QStringLiteral("file"))}) {
        EXPECT_EQ(create(programsDir, QStringLiteral("/usr/bin/velquon")), kCreateFailed)
                << programsDir.toStdString();
    }
    // A relative folder is never created under the working directory.
    EXPECT_FALSE(QDir(QStringLiteral("relative")).exists());
}

TEST_F(DesktopLink, RefusesCommandsThatAreNotPlainNamesOrOutOfOrder)
{
    // No icon bytes are given to this link.
    DesktopProgramManager link(applications());
    EXPECT_FALSE(link.execute(QStringLiteral("[CreateGroup(direvo)]"))); // not connected
    ASSERT_TRUE(link.connect());
    // AddItem is refused while no group has been created.
    EXPECT_FALSE(link.execute(QStringLiteral("[AddItem(\"/usr/bin/velquon\",\"Velquon\")]")));
    // These must be refused: a parent folder, a path out of the applications folder, an empty
    // name, an absent group, an unknown command, and missing brackets.
    for (const char *command : {"[CreateGroup(..)]",
                                "[CreateGroup(../../escape)]",
                                "[CreateGroup()]",
                                "[ShowGroup(absent,1)]",
                                "[DeleteGroup(direvo)]",
                                "CreateGroup(direvo)"})
        EXPECT_FALSE(link.execute(QString::fromLatin1(command))) << command;
    EXPECT_TRUE(link.execute(QStringLiteral("[CreateGroup(direvo)]")));
    EXPECT_FALSE(link.execute(QStringLiteral("[AddItem(\"/usr/bin/velquon\",\"../Velquon\")]")));
    EXPECT_FALSE(link.execute(QStringLiteral("[AddItem(\"\",\"Velquon\")]")));
    // The refused commands created nothing. Only the group folder from the one accepted
    // CreateGroup exists, and it is empty.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("share")});
    EXPECT_EQ(QDir(applications()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("direvo")});
    EXPECT_TRUE(QDir(applications() + QStringLiteral("/direvo")).isEmpty());
}

} // namespace
