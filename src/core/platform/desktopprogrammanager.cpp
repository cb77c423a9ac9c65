/*
 * Carries out program manager command texts by making folders and desktop entry files under an
 * applications folder. connect() must succeed before execute() does anything. CreateGroup or
 * ShowGroup sets the current group, AddItem writes into it, and connect and disconnect both clear
 * it. Each command is matched against a pattern for the whole text, and every group or item name
 * that reaches the file system first passes isPlainName. The free functions build the escaped
 * Exec, Name and Icon values that the entries hold.
 */
#include "desktopprogrammanager.h"

#include "io/atomicwrite.h"
#include "text/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace velquon {

namespace {

// A group or item name becomes one folder or file name, never a path.
bool isPlainName(const QString &name)
{
    // Rejects an empty name, "." and "..", a slash and a NUL, so the name cannot leave its folder
    // or be cut short.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar::Null);
}

bool hasControlCharacter(const QString &text)
{
    // Checks the Unicode category of every character, so a newline or tab in the path counts too.
    return std::any_of(
            text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QRegularExpressionMatch matchCommand(const char *pattern, const QString &command)
{
    // The pattern is compiled on every call. With DotMatchesEverythingOption, a command containing
    // a line break is still matched as one text.
    const QRegularExpression expression(QString::fromLatin1(pattern),
                                        QRegularExpression::DotMatchesEverythingOption);
    return expression.match(command);
}

} // namespace

DesktopProgramManager::DesktopProgramManager(QString applicationsDir, QByteArray iconPng)
    : m_applicationsDir(std::move(applicationsDir))
    , m_iconPng(std::move(iconPng))
{}

bool DesktopProgramManager::connect()
{
    // The folder is made here, so later group folders are made inside an absolute folder that
    // already exists.
    m_connected = !m_applicationsDir.isEmpty() && QDir::isAbsolutePath(m_applicationsDir)
                  && QDir().mkpath(m_applicationsDir);
    // A new connection starts with no current group, so AddItem fails until a group is set.
    m_group.clear();
    return m_connected;
}

void DesktopProgramManager::disconnect()
{
    m_connected = false;
    m_group.clear();
}

bool DesktopProgramManager::execute(const QString &command)
{
    if (!m_connected)
        return false;
    // The group name may not hold commas or parentheses, which keeps the capture inside the
    // brackets.
    if (const auto m = matchCommand(R"(^\[CreateGroup\(([^,()]*)\)\]$)", command); m.hasMatch())
        return createGroup(m.captured(1));
    // ShowGroup only selects a folder that already exists; the number after the comma is matched
    // but not used.
    if (const auto m = matchCommand(R"(^\[ShowGroup\(([^,()]*),\d+\)\]$)", command); m.hasMatch()) {
        if (!isPlainName(m.captured(1)) || !QDir(m_applicationsDir).exists(m.captured(1)))
            return false;
        m_group = m.captured(1);
        return true;
    }
    // The program path may hold quotes and commas itself: the item name is what follows
    // the last "," before the end.
    if (const auto m = matchCommand(R"re(^\[AddItem\("(.*)","([^"]*)"\)\]$)re", command);
        m.hasMatch())
        return addItem(m.captured(1), m.captured(2));
    // Any other text fails, including a malformed command of one of the three forms.
    return false;
}

bool DesktopProgramManager::createGroup(const QString &group)
{
    // mkpath also succeeds when the folder already exists, so creating the same group twice simply
    // selects it again.
    if (!isPlainName(group) || !QDir(m_applicationsDir).mkpath(group))
        return false;
    m_group = group;
    return true;
}

bool DesktopProgramManager::addItem(const QString &programFile, const QString &name)
{
    // An empty group means no CreateGroup or ShowGroup has succeeded since connect.
    if (m_group.isEmpty() || !isPlainName(name) || programFile.isEmpty()
        || hasControlCharacter(programFile))
        return false;
    // Name and Exec are escaped differently: Exec first quotes the path as one argument, then
    // applies the string escaping.
    QByteArray entry
            = "[Desktop Entry]\nType=Application\nName=" + desktopStringValue(name).toUtf8()
              + "\nExec=" + desktopExecArgument(programFile).toUtf8() + '\n';
    try {
        // The icon file is rewritten on every AddItem, and one icon file serves every item.
        if (!m_iconPng.isEmpty()) {
            const QString iconFile = shortcutIconFile(m_applicationsDir);
            if (!QDir().mkpath(QFileInfo(iconFile).path()))
                return false;
            writeFileAtomically(iconFile, m_iconPng);
            entry += "Icon=" + desktopStringValue(iconFile).toUtf8() + '\n';
        }
        entry += "Categories=Office;\nTerminal=false\n";
        const QDir group(m_applicationsDir + QLatin1Char('/') + m_group);
        // An existing entry with the same name is replaced whole.
        writeFileAtomically(group.filePath(name + QStringLiteral(".desktop")), entry);
    } catch (const Failure &) {
        return false;
    }
    return true;
}

QString shortcutIconFile(const QString &applicationsDir)
{
    // An applications folder /home/u/.local/share/applications gives
    // /home/u/.local/share/velquon/velquon.png, because cleanPath resolves the "..".
    return QDir::cleanPath(applicationsDir + QStringLiteral("/../velquon/velquon.png"));
}

QString desktopExecArgument(const QString &programFile)
{
    // Inside a quoted argument ", `, $ and \ take a backslash; a literal % is %%.
    QString quoted = QStringLiteral("\"");
    // a$b becomes a\$b inside the quotes, and 50% becomes 50%%.
    for (const QChar c : programFile) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Launchers undo the string escapes first, then the quoting.
    return desktopStringValue(quoted);
}

QString desktopStringValue(const QString &text)
{
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        // Only these four characters are escaped; all other text, including non-ASCII, passes
        // unchanged.
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    // Only a first space is rewritten: " a b" becomes "\sa b".
    if (value.startsWith(QLatin1Char(' ')))
        value.replace(0, 1, QStringLiteral("\\s"));
    return value;
}

} // namespace velquon
