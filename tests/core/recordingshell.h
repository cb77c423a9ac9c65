#pragma once

#include "platform/shell.h"

#include <QFile>
#include <QList>

namespace velquon::test {

// Records every file the shell was asked to open, with the bytes that file held at that
// moment, so a test sees whether the page was complete before the browser got it.
class RecordingShell : public Shell
{
public:
    struct Opened
    {
        QString path;
        QByteArray content;
    };

    void openDocument(const QString &path) override
    {
        QFile file(path);
        m_opened.append({path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
    }

    const QList<Opened> &opened() const { return m_opened; }

private:
    QList<Opened> m_opened;
};

} // namespace velquon::test
