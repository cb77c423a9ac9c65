// Reading and writing the sheet file: one line per row, fields separated by one byte,
// no quoting, CR LF after every line.
#include "sortgrid.h"

#include "io/atomicwrite.h"
#include "text/failure.h"

#include <QFile>

#include <cstring>

namespace velquon {

namespace {

struct Span
{
    const char *begin;
    const char *end;
};

// The lines of the content: up to the first NUL; CR LF, CR or LF end a line; a line end
// at the very end does not start another line.
std::vector<Span> linesOf(const QByteArray &content)
{
    std::vector<Span> lines;
    const char *p = content.constData();
    const char *nul = static_cast<const char *>(std::memchr(p, 0, size_t(content.size())));
    const char *end = nul ? nul : p + content.size();
    while (p != end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lf)
            lf = end;
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(lf - p)));
        const char *q = cr ? cr : lf;
        lines.push_back({p, q});
        if (q == end)
            break;
        p = q + (q[0] == '\r' && q + 1 != end && q[1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Calls field(begin, end) for every field of the line; n separators give n + 1 fields.
template<typename FieldFn>
void forEachField(Span line, char separator, FieldFn field)
{
    // Fields are short: a plain loop beats a library search call per field.
    const char *start = line.begin;
    for (const char *p = line.begin; p != line.end; ++p) {
        if (*p == separator) {
            field(start, p);
            start = p + 1;
        }
    }
    field(start, line.end);
}

// Cells are mostly a few bytes: a plain loop beats a library copy call for those.
char *copyShort(const char *begin, const char *end, char *out)
{
    if (end - begin > 32)
        return static_cast<char *>(std::memcpy(out, begin, size_t(end - begin))) + (end - begin);
    while (begin != end)
        *out++ = *begin++;
    return out;
}

QByteArray bytes(const char *begin, const char *end)
{
    return begin == end ? QByteArray() : QByteArray(begin, end - begin);
}

} // namespace

QList<QByteArray> SplitLine(const QByteArray &line, char separator)
{
    QList<QByteArray> fields;
    forEachField({line.constData(), line.constData() + line.size()},
                 separator,
                 [&](const char *b, const char *e) { fields.append(bytes(b, e)); });
    return fields;
}

QList<QByteArray> SplitLines(const QByteArray &content)
{
    QList<QByteArray> lines;
    for (const Span &line : linesOf(content))
        lines.append(bytes(line.begin, line.end));
    return lines;
}

QByteArray ReadSheetFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(fileName);
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileOpenError(fileName);
    return content;
}

void SortGrid::LoadFromFile(const QString &fileName, char separator)
{
    const QByteArray content = ReadSheetFile(fileName);

    const std::vector<Span> lines = linesOf(content);

    // Every cell is emptied before the counts change: lowering the row count may force the
    // current row onto a row whose selection check reads it, and it must find an empty row,
    // not the earlier sheet's header or archer.
    Clear();
    setRowCount(int(lines.size()));
    setColCount(fixedCols() + 1);

    int widest = colCount();
    for (int row = 0; row < int(lines.size()); ++row) {
        // The row holds exactly the file's fields: text kept in hidden cells of a row
        // must not show through a shorter line.
        std::vector<std::string> &cells = rowStorage(row);
        size_t count = 0; // existing strings are reused: no construction per cell
        forEachField(lines[row], separator, [&](const char *b, const char *e) {
            if (count == cells.size())
                cells.emplace_back();
            std::string &cell = cells[count++];
            cell.resize(size_t(e - b));
            copyShort(b, e, cell.data());
        });
        cells.resize(count);
        widest = std::max(widest, int(count));
    }
    if (widest > colCount())
        setColCount(widest);
    notifyLayout();
}

void SortGrid::SaveToFile(const QString &fileName, char separator)
{
    const int cols = colCount();
    const std::string empty;
    const auto text = [&](const std::vector<std::string> *cells, int c) -> const std::string & {
        return cells && c < int(cells->size()) ? (*cells)[c] : empty;
    };
    qsizetype size = 0;
    for (int r = 0; r < rowCount(); ++r) {
        const std::vector<std::string> *cells = storedRow(r);
        for (int c = 0; c < cols; ++c)
            size += qsizetype(text(cells, c).size());
        size += cols - 1 + 2;
    }
    QByteArray content(size, Qt::Uninitialized);
    char *out = content.data();
    for (int r = 0; r < rowCount(); ++r) {
        const std::vector<std::string> *cells = storedRow(r);
        for (int c = 0; c < cols; ++c) {
            if (c)
                *out++ = separator;
            const std::string &t = text(cells, c);
            out = copyShort(t.data(), t.data() + t.size(), out);
        }
        *out++ = '\r';
        *out++ = '\n';
    }

    writeFileAtomically(fileName, content);
}

} // namespace velquon
