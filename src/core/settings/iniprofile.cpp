#include "iniprofile.h"

#include "io/atomicwrite.h"
#include "text/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace velquon {

namespace {

// The whole file, or nothing when it is missing, unreadable, larger than MaxFileSize or
// not a regular file: a named pipe in its place would keep the open waiting for a writer,
// and a device could be read forever.
std::optional<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (!file.isSequential()) {
        if (file.size() > IniProfile::MaxFileSize)
            return std::nullopt;
    }
    QByteArray data;
    char chunk[16384];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return data;
        data.append(chunk, n);
        if (data.size() > IniProfile::MaxFileSize)
            return std::nullopt;
    }
}

Failure refusedWrite(const QString &path)
{
    return Failure(QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(path)));
}

} // namespace

IniProfile::IniProfile(ProgramLocations locations)
    : m_locations(std::move(locations))
{}

void IniProfile::setDefaultDir(DefaultFolder dir)
{
    m_defaultDir = dir;
    setFileName(m_name);
}

void IniProfile::setFileName(const QString &name)
{
    m_name = name;
    if (name.isEmpty() || QFileInfo(name).fileName() != name || m_defaultDir == DefaultFolder::None)
        m_path = name;
    else if (m_defaultDir == DefaultFolder::Application)
        m_path = QDir(programFolder(m_locations)).filePath(name);
    else
        m_path = QDir(configFolder(m_locations)).filePath(name);
}

profile::Snapshot IniProfile::snapshot() const
{
    return profile::Snapshot(readWhole(m_path).value_or(QByteArray()));
}

QByteArray IniProfile::ReadString(QByteArrayView section,
                                  QByteArrayView key,
                                  const QByteArray &defaultValue) const
{
    return snapshot().ReadString(section, key, defaultValue);
}

int IniProfile::ReadInteger(QByteArrayView section, QByteArrayView key, int defaultValue) const
{
    return snapshot().ReadInteger(section, key, defaultValue);
}

void IniProfile::WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    writeValues(section, {{key.toByteArray(), value.toByteArray()}});
}

void IniProfile::writeValues(QByteArrayView section,
                             const QList<std::pair<QByteArray, QByteArray>> &values)
{
    const QFileInfo info(m_path);
    const bool exists = info.exists();
    QByteArray content;
    if (exists) {
        // A file that cannot be read back whole would lose its other lines.
        const auto old = readWhole(m_path);
        if (!old)
            throw refusedWrite(m_path);
        content = *old;
    }
    QByteArray updated = content;
    for (const auto &[key, value] : values)
        updated = profile::writeValue(updated, section, key, value);
    if (exists && updated == content)
        return;
    if (m_path.isEmpty())
        throw refusedWrite(m_path);
    QDir().mkpath(info.absolutePath());
    // A read-only file or folder is refused, and a failed write leaves the old file whole.
    try {
        writeFileAtomically(m_path, updated);
    } catch (const Failure &) {
        throw refusedWrite(m_path);
    }
}

void IniProfile::WriteInteger(QByteArrayView section, QByteArrayView key, int value)
{
    WriteString(section, key, QByteArray::number(value));
}

} // namespace velquon
