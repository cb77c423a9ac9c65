#include "qtshell.h"

#include <QDesktopServices>
#include <QUrl>

namespace velquon {

void QtShell::openDocument(const QString &path)
{
    // A file URL, so a path holding "#" or "?" names the file and nothing else.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace velquon
