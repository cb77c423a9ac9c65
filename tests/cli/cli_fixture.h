/*
 * Gives each test a fresh temporary folder and runs the batch tool in-process through cli::run,
 * keeping what it wrote to its output and error streams in out and err.
 */
#pragma once

#include "command.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velquon::test {

// Runs the batch tool in-process on files in a temporary folder, capturing its streams.
class Cli : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    static void write(const QString &fileName, const QByteArray &bytes)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray read(const QString &fileName)
    {
        QFile file(fileName);
        // A file that cannot be opened reads as "<missing>", so a comparison with expected bytes
        // fails visibly.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    int run(const QStringList &arguments)
    {
        // Cleared on every run, so each check sees only that run's text.
        out.clear();
        err.clear();
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        return cli::run(arguments, outStream, errStream);
    }

    QTemporaryDir dir;
    QString out;
    QString err;
};

} // namespace velquon::test
