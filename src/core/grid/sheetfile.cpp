// Reading and writing the sheet file: one line per row, fields separated by one byte,
// no quoting, CR LF after every line.
#include "sortgrid.h"

#include "io/atomicwrite.h"
#include "sheetlimits.h"
#include "text/failure.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstring>

namespace velquon {

namespace {

struct Span
{
    const char *begin;
    const char *end;
    int separators = 0; // in the line, when it was cut by linesOf
};

const char *find(const char *from, const char *end, char byte)
{
    const void *found = std::memchr(from, byte, size_t(end - from));
    return found ? static_cast<const char *>(found) : end;
}

// The lines of the content: up to the first NUL; CR LF, CR or LF end a line; a line end
// at the very end does not start another line. One pass: the next CR and the next LF are
// each searched again only once the lines have passed them, so no byte is searched twice
// for either, whatever mix of line ends the file has. Stops with SheetTooLong at line
// maxLines + 1 and with SheetTooWide at a line of more than maxFields fields.
std::vector<Span> linesOf(const QByteArray &content, char separator, int maxLines, int maxFields)
{
    std::vector<Span> lines;
    const char *p = content.constData();
    const char *end = find(p, p + content.size(), '\0');
    const char *cr = find(p, end, '\r');
    const char *lf = find(p, end, '\n');
    while (p != end) {
        const char *q = std::min(cr, lf);
        if (int(lines.size()) == maxLines)
            throw SheetTooLong(maxLines);
        const auto separators = int(std::count(p, q, separator));
        if (separators >= maxFields)
            throw SheetTooWide();
        lines.push_back({p, q, separators});
        if (q == end)
            break;
        p = q + (q == cr && q + 1 == lf && lf != end ? 2 : 1);
        if (cr < p)
            cr = find(p, end, '\r');
        if (lf < p)
            lf = find(p, end, '\n');
    }
    return lines;
}

// The line and field limits of linesOf, checked on bytes that arrive a piece at a time, so a
// file can be refused before it is read whole: reading 16 MiB into fresh memory costs more
// than reading it through a small buffer. Same rules: up to the first NUL; CR LF, CR or LF
// end a line; SheetTooLong at line maxLines + 1, SheetTooWide at a line of more than
// maxFields fields.
class ShapeCheck
{
public:
    ShapeCheck(char separator, int maxLines, int maxFields)
        : m_separator(separator)
        , m_maxLines(maxLines)
        , m_maxFields(maxFields)
    {
        for (const char c : {'\0', '\r', '\n', separator})
            m_special[static_cast<unsigned char>(c)] = true;
    }

    // Takes the next bytes; false once a NUL ended the content.
    bool feed(const char *p, const char *end)
    {
        while (p != end) {
            if (m_inLine && !m_afterCr) {
                while (p != end && !m_special[static_cast<unsigned char>(*p)])
                    ++p;
                if (p == end)
                    break;
            }
            const char c = *p++;
            if (c == '\0')
                return false;
            if (m_afterCr) {
                m_afterCr = false;
                if (c == '\n')
                    continue;
            }
            if (!m_inLine) {
                if (m_lines == m_maxLines)
                    throw SheetTooLong(m_maxLines);
                ++m_lines;
                m_inLine = true;
                m_separators = 0;
            }
            if (c == '\r' || c == '\n') {
                m_inLine = false;
                m_afterCr = c == '\r';
            } else if (c == m_separator && ++m_separators >= m_maxFields) {
                throw SheetTooWide();
            }
        }
        return true;
    }

private:
    const char m_separator;
    const int m_maxLines;
    const int m_maxFields;
    bool m_special[256] = {};
    int m_lines = 0;
    int m_separators = 0; // of the current line
    bool m_inLine = false;
    bool m_afterCr = false;
};

// Reads at most `limit` bytes: a file may grow while it is read.
QByteArray readAtMost(QFile &file, qint64 limit)
{
    // One byte more than the size, so the end of a regular file is met in one read.
    QByteArray content(qBound<qint64>(4096, file.size() + 1, limit), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (filled == limit)
                break;
            content.resize(qMin(limit, filled * 2));
        }
        const qint64 got = file.read(content.data() + filled, content.size() - filled);
        if (got < 0)
            return {};
        if (got == 0)
            break;
        filled += got;
    }
    content.resize(filled);
    return content;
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

void openSheetFile(QFile &file)
{
    // Only a regular file is a sheet: opening a pipe waits for a writer and a device may
    // never end, so anything else is refused before it is opened.
    if (!QFileInfo(file.fileName()).isFile()
        || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileOpenError(file.fileName());
    if (file.size() > MaxSheetFileBytes)
        throw SheetFileTooLarge();
}

QByteArray readOpenedSheetFile(QFile &file)
{
    const QByteArray content = readAtMost(file, MaxSheetFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileOpenError(file.fileName());
    if (content.size() > MaxSheetFileBytes)
        throw SheetFileTooLarge();
    return content;
}

// Reads a large regular file once through a small buffer to refuse it for its lines, then
// rewinds it. A smaller file costs less to read whole than to read twice, and devices and
// pipes cannot be read twice: linesOf checks those.
void checkShape(QFile &file, char separator, int maxLines)
{
    constexpr qint64 kReadTwiceFrom = 1024 * 1024;
    if (file.isSequential() || file.size() < kReadTwiceFrom)
        return;
    ShapeCheck shape(separator, maxLines, MaxSheetFields);
    char buffer[64 * 1024];
    for (qint64 total = 0; total <= MaxSheetFileBytes;) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0)
            throw FileOpenError(file.fileName());
        if (got == 0 || !shape.feed(buffer, buffer + got))
            break;
        total += got;
    }
    if (!file.seek(0))
        throw FileOpenError(file.fileName());
}

QByteArray bytes(const char *begin, const char *end)
{
    return begin == end ? QByteArray() : QByteArray(begin, end - begin);
}

} // namespace

QList<QByteArray> splitLine(const QByteArray &line, char separator)
{
    QList<QByteArray> fields;
    forEachField({line.constData(), line.constData() + line.size()},
                 separator,
                 [&](const char *b, const char *e) { fields.append(bytes(b, e)); });
    return fields;
}

QList<QByteArray> splitLines(const QByteArray &content)
{
    QList<QByteArray> lines;
    for (const Span &line : linesOf(content, ',', INT_MAX, INT_MAX))
        lines.append(bytes(line.begin, line.end));
    return lines;
}

QByteArray readSheetFile(const QString &fileName)
{
    QFile file(fileName);
    openSheetFile(file);
    return readOpenedSheetFile(file);
}

QString endedAtNulWarning(const QString &fileName)
{
    return QStringLiteral("ファイル %1 は途中で終わっています（NUL 以降を読み込みませんでした）")
            .arg(fileName);
}

SheetFileTooLarge::SheetFileTooLarge()
    : SheetRefused(QStringLiteral("シートファイルが大きすぎます（最大16MB）"))
{}

SheetTooWide::SheetTooWide()
    : SheetRefused(QStringLiteral("シートの列数が多すぎます（最大%1列）").arg(MaxSheetFields))
{}

SheetTooLong::SheetTooLong(int maxLines)
    : SheetRefused(QStringLiteral("シートの行数が多すぎます（最大%1行）").arg(maxLines))
{}

void SortGrid::loadFromFile(const QString &fileName, char separator, int maxLines)
{
    QFile file(fileName);
    openSheetFile(file);
    checkShape(file, separator, maxLines);
    const QByteArray content = readOpenedSheetFile(file);
    // Checked again: the file may have changed since.
    const std::vector<Span> lines = linesOf(content, separator, maxLines, MaxSheetFields);

    // Every cell is emptied before the counts change: lowering the row count may force the
    // current row onto a row whose selection check reads it, and it must find an empty row,
    // not the earlier sheet's header or archer.
    clear();
    setRowCount(int(lines.size()));
    setColCount(fixedCols() + 1);

    int widest = colCount();
    for (int row = 0; row < int(lines.size()); ++row) {
        const Span &line = lines[row];
        // The row holds exactly the file's fields: text kept in hidden cells of a row
        // must not show through a shorter line. Empty fields after the last text are not
        // stored at all (unstored cells read as empty), so a line of bare commas costs no
        // memory; the rest is stored in buffers of the exact size.
        GridRow &cells = rowStorage(row);
        cells.clear();
        const char *last = line.end;
        while (last != line.begin && last[-1] == separator)
            --last;
        if (last != line.begin)
            cells.assignSplit(line.begin, last, separator);
        widest = std::max(widest, line.separators + 1);
    }
    if (widest > colCount())
        setColCount(widest);
    m_lastLoadEndedAtNul = content.contains('\0');
    notifyLayout();
}

void SortGrid::saveToFile(const QString &fileName, char separator)
{
    // Whatever is written must read back: a grid beyond the reader's limits is refused with
    // the reader's own message, and nothing is written.
    if (rowCount() > MaxGridLines)
        throw SheetTooLong(MaxGridLines);
    if (colCount() > MaxSheetFields)
        throw SheetTooWide();
    const QByteArray content = fileContent(separator);
    if (content.size() > MaxSheetFileBytes)
        throw SheetFileTooLarge();
    writeFileAtomically(fileName, content);
}

QByteArray SortGrid::fileContent(char separator) const
{
    const int cols = colCount();
    const GridRow none;
    const auto cellsOf = [&](int r) -> const GridRow & {
        const GridRow *cells = storedRow(r);
        return cells ? *cells : none;
    };
    // Cells beyond the column count (kept by a narrowing) are not written.
    const auto fits = [cols](const GridRow &cells) { return cells.size() <= cols; };
    qsizetype size = 0;
    for (int r = 0; r < rowCount(); ++r) {
        const GridRow &cells = cellsOf(r);
        if (fits(cells)) {
            size += cells.textBytes();
        } else {
            for (int c = 0; c < cols; ++c)
                size += cells.at(c).size();
        }
        size += cols - 1 + 2;
    }
    QByteArray content(size, Qt::Uninitialized);
    char *out = content.data();
    for (int r = 0; r < rowCount(); ++r) {
        const GridRow &cells = cellsOf(r);
        if (fits(cells)) {
            out = cells.writeJoined(out, cols, separator);
        } else {
            for (int c = 0; c < cols; ++c) {
                if (c)
                    *out++ = separator;
                const QByteArrayView text = cells.at(c);
                out = copyShort(text.data(), text.data() + text.size(), out);
            }
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    return content;
}

} // namespace velquon
