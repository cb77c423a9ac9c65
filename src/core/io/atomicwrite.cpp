#include "atomicwrite.h"

#include "text/failure.h"

#include <QFileInfo>
#include <QSaveFile>

namespace velquon {

namespace {

Failure cannotCreate(const QString &path)
{
    return Failure(QStringLiteral("ファイル %1 を作成できません").arg(path));
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &content)
{
    // The rename at the end would put a regular file in place of whatever is there, a
    // device or a pipe included; only a regular file (or a link to one) may be replaced.
    const QFileInfo target(path);
    if (path.isEmpty() || (target.exists() && !target.isFile()))
        throw cannotCreate(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotCreate(path);
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        throw Failure(QStringLiteral("ストリームへの書き込みエラー"));
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError)
            throw Failure(QStringLiteral("ストリームへの書き込みエラー"));
        throw cannotCreate(path);
    }
}

} // namespace velquon
