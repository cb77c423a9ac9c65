// Reading and writing the sheet file: one line per row, fields separated by one byte,
// no quoting, CR LF after every line.
#include "sortgrid.h"

#include "text/failure.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace velquon {

namespace {

// Calls line(begin, end) for every line of the content; see SplitLines.
template<typename LineFn>
void forEachLine(const QByteArray &content, LineFn line)
{
    const char *p = content.constData();
    const char *nul = static_cast<const char *>(std::memchr(p, 0, size_t(content.size())));
    const char *end = nul ? nul : p + content.size();
    while (p != end) {
        const char *q = p;
        while (q != end && *q != '\r' && *q != '\n')
            ++q;
        line(p, q);
        if (q == end)
            break;
        if (*q == '\r' && q + 1 != end && q[1] == '\n')
            ++q;
        p = q + 1;
    }
}

// Calls field(begin, end) for every field of the line; n separators give n + 1 fields.
template<typename FieldFn>
void forEachField(const char *begin, const char *end, char separator, FieldFn field)
{
    const char *start = begin;
    for (const char *p = begin; p != end; ++p) {
        if (*p == separator) {
            field(start, p);
            start = p + 1;
        }
    }
    field(start, end);
}

QByteArray bytes(const char *begin, const char *end)
{
    return begin == end ? QByteArray() : QByteArray(begin, end - begin);
}

} // namespace

QList<QByteArray> SplitLine(const QByteArray &line, char separator)
{
    QList<QByteArray> fields;
    forEachField(line.constData(),
                 line.constData() + line.size(),
                 separator,
                 [&](const char *b, const char *e) { fields.append(bytes(b, e)); });
    return fields;
}

QList<QByteArray> SplitLines(const QByteArray &content)
{
    QList<QByteArray> lines;
    forEachLine(content, [&](const char *b, const char *e) { lines.append(bytes(b, e)); });
    return lines;
}

QByteArray ReadSheetFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("ファイル %1 は開けません").arg(fileName));
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("ファイル %1 は開けません").arg(fileName));
    return content;
}

void TSortGrid::LoadFromFile(const QString &fileName, char separator)
{
    const QByteArray content = ReadSheetFile(fileName);

    int lineCount = 0;
    forEachLine(content, [&](const char *, const char *) { ++lineCount; });

    Clear();
    setRowCount(lineCount);
    setColCount(fixedCols() + 1);

    int row = 0;
    int widest = colCount();
    forEachLine(content, [&](const char *begin, const char *end) {
        // The row holds exactly the file's fields: text kept in hidden cells of a row
        // must not show through a shorter line.
        std::vector<QByteArray> &cells = rowStorage(row++);
        cells.clear();
        forEachField(begin, end, separator, [&](const char *b, const char *e) {
            cells.push_back(bytes(b, e));
        });
        widest = std::max(widest, int(cells.size()));
    });
    if (widest > colCount())
        setColCount(widest);
    notifyLayout();
}

void TSortGrid::SaveToFile(const QString &fileName, char separator)
{
    qsizetype size = 0;
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < colCount(); ++c)
            size += cell(c, r).size();
    }
    QByteArray content;
    content.reserve(size + qsizetype(rowCount()) * (colCount() + 1));
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < colCount(); ++c) {
            if (c)
                content += separator;
            content += cell(c, r);
        }
        content += "\r\n";
    }

    // Written beside the old file and renamed over it, so a failed save leaves it untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("ファイル %1 を作成できません").arg(fileName));
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        throw Failure(QStringLiteral("ストリームへの書き込みエラー"));
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError)
            throw Failure(QStringLiteral("ストリームへの書き込みエラー"));
        throw Failure(QStringLiteral("ファイル %1 を作成できません").arg(fileName));
    }
}

} // namespace velquon
