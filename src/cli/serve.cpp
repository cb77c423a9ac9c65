/*
 * Replaces this process with velquon-serve, taken from the folder of the running executable, and
 * passes the verb's arguments on unparsed.
 */
#include "serve.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <vector>

namespace velquon::cli {

int Serve::execute(const QStringList &arguments, QTextStream &out, QTextStream &err) const
{
    // The server program lies beside this one, whatever folder the tool was started from.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QByteArray program
            = QFile::encodeName(QFileInfo(self).absolutePath() + QStringLiteral("/velquon-serve"));
    std::vector<QByteArray> texts{program};
    for (const QString &argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    // The streams are flushed first because execv replaces the process image, and any text still
    // buffered would be lost.
    out.flush();
    err.flush();
    ::execv(program.constData(), argv.data());
    // execv returns only on failure, so reaching this line means the server program did not start.
    err << QStringLiteral("velquon-cli serve: %1 を起動できません").arg(QFile::decodeName(program))
        << Qt::endl;
    return ExitFailed;
}

} // namespace velquon::cli
