#pragma once

#include "platform/locations.h"
#include "profile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>

namespace velquon {

// The INI component: reads and writes one profile file (code page 932 bytes) by the rules
// of profile.h. The file is read afresh for every call, so two instances on one file
// always see each other's writes.
class IniProfile
{
public:
    // Where a name without a folder part is looked for: DefaultFolder::Application in the program's
    // folder (programFolder()), DefaultFolder::Windows in the desktop's configuration folder of the
    // program (the folder of the settings file, as the system folder of old held INI
    // files), DefaultFolder::None relative to the current folder.
    enum class DefaultFolder { Application, Windows, None };
    // How values are enclosed. Only FenceStyle::None is used; the others behave as
    // FenceStyle::None.
    enum class FenceStyle { DoubleQuote, Parenthesis, Ver11Mode, None };

    // A file larger than this reads as missing and is never rewritten.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    explicit IniProfile(ProgramLocations locations = ProgramLocations::current());

    DefaultFolder DefaultDir() const { return m_defaultDir; }
    // Applies to the name set last, too.
    void setDefaultDir(DefaultFolder dir);
    // The resolved path. Setting it touches no file.
    QString FileName() const { return m_path; }
    void setFileName(const QString &name);
    FenceStyle Fence() const { return m_fence; }
    void setFence(FenceStyle fence) { m_fence = fence; }

    // Reading never fails: a missing, unreadable or oversized file, a missing section or key
    // gives the default.
    QByteArray
    ReadString(QByteArrayView section, QByteArrayView key, const QByteArray &defaultValue) const;
    int ReadInteger(QByteArrayView section, QByteArrayView key, int defaultValue) const;
    // The file read once (empty when it cannot be read), for reading many keys.
    profile::Snapshot snapshot() const;

    // Writes replace the file atomically, creating it (and its folder) on the first write;
    // writing the value a key already holds leaves the file untouched. A write the system
    // refuses (read-only file, folder without write access, a file that cannot be read
    // back whole) raises Failure "<path> に書き込めません" and leaves the file as it was.
    void WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    void WriteInteger(QByteArrayView section, QByteArrayView key, int value);
    // Writes the keys of one section in the order given, as WriteString would one by one,
    // but in a single replace of the file: a refused write leaves none of them written.
    void writeValues(QByteArrayView section,
                     const QList<std::pair<QByteArray, QByteArray>> &values);

private:
    ProgramLocations m_locations;
    DefaultFolder m_defaultDir = DefaultFolder::Application;
    FenceStyle m_fence = FenceStyle::None;
    QString m_name;
    QString m_path;
};

} // namespace velquon
