#include "command.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        // Qt names files by text: an argument whose bytes do not come back from its text
        // would open or write another file than the one given.
        const QString text = QFile::decodeName(bytes);
        if (QFile::encodeName(text) != bytes)
            return velquon::cli::refuseArgument(bytes, err);
        arguments << text;
    }
    return velquon::cli::run(arguments, out, err);
}
