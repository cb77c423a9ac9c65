#pragma once

#include <QString>

#include <exception>

namespace velquon {

// A command failed: carries the system's own message, shown in the error box
// (window) or printed on standard error (batch tool).
class Failure : public std::exception
{
public:
    explicit Failure(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// "'%s' は整数ではありません": a cell text that is not a whole number, shown with
// visibleCp932.
class ConversionError : public Failure
{
public:
    explicit ConversionError(const QByteArray &text);
};

// "ファイル %s は開けません": a sheet file that cannot be opened or read. The only load
// failure worth a retry: the file may be back or unlocked a moment later.
class FileOpenError : public Failure
{
public:
    explicit FileOpenError(const QString &fileName);
};

// A grid index outside the grid's counts.
class GridIndexError : public Failure
{
public:
    GridIndexError();
};

} // namespace velquon
