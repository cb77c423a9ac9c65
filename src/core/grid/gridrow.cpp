/*
 * Implements the edits of a row stored as one byte buffer plus cumulative end offsets: cell c runs
 * from the end of cell c - 1 (or 0) to m_ends[c]. Each edit changes the buffer and then moves the
 * later offsets with shiftEnds, which keeps the offsets ascending and the last one equal to the
 * buffer size. Each editing method sets the changed flag, even when nothing ends up different.
 */
#include "gridrow.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace velquon {

void GridRow::append(QByteArrayView text)
{
    m_changed = true;
    // A view into this row's own buffer would dangle once the insertion reallocates, so it is
    // copied and appended again.
    if (holds(text))
        return append(QByteArrayView(text.toByteArray()));
    checkRoom(text.size());
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_ends.push_back(std::uint32_t(m_bytes.size()));
}

void GridRow::set(int col, QByteArrayView text)
{
    m_changed = true;
    // Past the stored cells, the row is padded with empty cells up to col and the text is
    // appended. With size 2 and col 5, cells 2 to 4 become empty and the text becomes cell 5.
    if (col >= size()) {
        if (text.isEmpty())
            return;
        resize(col);
        append(text);
        return;
    }
    if (holds(text))
        return set(col, QByteArrayView(text.toByteArray()));
    const auto b = qsizetype(begin(col));
    const auto length = qsizetype(m_ends[col]) - b;
    // The cell grows by inserting zero bytes after its old text, or shrinks by erasing its tail,
    // and is then overwritten from its start. Ends 2, 3 with "xyz" into cell 0 give growth 1,
    // bytes "xyzc" and ends 3, 4.
    const qsizetype growth = text.size() - length;
    checkRoom(growth);
    if (growth > 0)
        m_bytes.insert(m_bytes.begin() + b + length, size_t(growth), '\0');
    else if (growth < 0)
        m_bytes.erase(m_bytes.begin() + b + text.size(), m_bytes.begin() + b + length);
    std::copy(text.begin(), text.end(), m_bytes.begin() + b);
    if (growth != 0)
        shiftEnds(col, growth);
}

void GridRow::resize(int count)
{
    m_changed = true;
    // Shrinking cuts the buffer at the end of cell count - 1. Growing adds ends equal to the
    // buffer size, which makes the new cells empty.
    if (count < size()) {
        m_bytes.resize(begin(count));
        m_ends.resize(size_t(count));
    } else {
        m_ends.resize(size_t(count), std::uint32_t(m_bytes.size()));
    }
}

void GridRow::append(const GridRow &cells)
{
    m_changed = true;
    checkRoom(qsizetype(cells.m_bytes.size()));
    // Incoming ends are rebased by this row's old size: 5 bytes plus ends 1, 3 give 6, 8.
    const auto base = std::uint32_t(m_bytes.size());
    m_bytes.insert(m_bytes.end(), cells.m_bytes.begin(), cells.m_bytes.end());
    m_ends.reserve(m_ends.size() + cells.m_ends.size());
    for (const std::uint32_t end : cells.m_ends)
        m_ends.push_back(base + end);
}

GridRow GridRow::takeFrom(int col)
{
    m_changed = true;
    GridRow tail;
    if (col >= size())
        return tail;
    const std::uint32_t b = begin(col);
    tail.m_bytes.assign(m_bytes.begin() + b, m_bytes.end());
    tail.m_ends.reserve(m_ends.size() - size_t(col));
    for (size_t k = size_t(col); k < m_ends.size(); ++k)
        tail.m_ends.push_back(m_ends[k] - b);
    resize(col);
    return tail;
}

void GridRow::clearFirst(int count)
{
    m_changed = true;
    const int n = std::min(count, size());
    if (n <= 0)
        return;
    // cut is where cell n begins. Erasing that many bytes and zeroing the first n ends leaves
    // those cells empty: ends 2, 3, 5 with count 2 give 0, 0, 2.
    const std::uint32_t cut = m_ends[n - 1];
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + cut);
    std::fill(m_ends.begin(), m_ends.begin() + n, 0);
    shiftEnds(n, -std::int64_t(cut));
}

void GridRow::moveCell(int from, int to)
{
    m_changed = true;
    // Unstored cells are empty: a row that ends before the moved range has nothing to move.
    if (from == to || size() <= std::min(from, to))
        return;
    if (size() <= std::max(from, to))
        resize(std::max(from, to) + 1);
    const QByteArray text = at(from).toByteArray();
    const std::uint32_t b = begin(from);
    m_bytes.erase(m_bytes.begin() + b, m_bytes.begin() + m_ends[from]);
    m_ends.erase(m_ends.begin() + from);
    shiftEnds(from, -std::int64_t(text.size()));
    // begin(to) is taken without the moved cell. The inserted end starts at that position, and the
    // shift by the text's length turns it into the cell's end.
    const std::uint32_t at = begin(to);
    m_bytes.insert(m_bytes.begin() + at, text.begin(), text.end());
    m_ends.insert(m_ends.begin() + to, at);
    shiftEnds(to, text.size());
}

void GridRow::clear()
{
    m_changed = true;
    m_tag = 0;
    m_bytes.clear();
    m_ends.clear();
}

void GridRow::reserve(int cells, qsizetype bytes)
{
    m_ends.reserve(size_t(cells));
    m_bytes.reserve(size_t(bytes));
}

bool GridRow::holds(QByteArrayView text) const
{
    // std::less orders any two pointers, even into unrelated objects, which built-in comparison
    // does not.
    const std::less<const char *> before;
    return !m_bytes.empty() && !before(text.data(), m_bytes.data())
           && before(text.data(), m_bytes.data() + m_bytes.size());
}

void GridRow::checkRoom(qsizetype added) const
{
    if (added > 0 && m_bytes.size() + size_t(added) > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("grid row beyond 4 GiB");
}

void GridRow::shiftEnds(int col, std::int64_t delta)
{
    for (auto it = m_ends.begin() + col; it != m_ends.end(); ++it)
        *it = std::uint32_t(*it + delta);
}

void GridRow::assignSplit(const char *begin, const char *end, char separator)
{
    m_changed = true;
    // Counting separators first sizes both vectors exactly: "a,,bc" gives bytes "abc" and ends 1,
    // 1, 3.
    const auto separators = std::count(begin, end, separator);
    m_bytes.resize(size_t((end - begin) - separators));
    m_ends.resize(size_t(separators + 1));
    char *out = m_bytes.data();
    std::uint32_t *ends = m_ends.data();
    const char *const first = out;
    for (const char *p = begin; p != end; ++p) {
        if (*p == separator)
            *ends++ = std::uint32_t(out - first);
        else
            *out++ = *p;
    }
    *ends = std::uint32_t(out - first);
}

char *GridRow::writeJoined(char *out, int fields, char separator) const
{
    const char *bytes = m_bytes.data();
    std::uint32_t from = 0;
    for (int c = 0; c < size(); ++c) {
        if (c)
            *out++ = separator;
        const std::uint32_t to = m_ends[c];
        // Cells are mostly a few bytes: a plain loop beats a library copy call for those.
        if (to - from > 32) {
            std::memcpy(out, bytes + from, to - from);
            out += to - from;
        } else {
            for (std::uint32_t i = from; i != to; ++i)
                *out++ = bytes[i];
        }
        from = to;
    }
    // The count starts from at least 1, so a row with no cells writes fields - 1 separators: 0
    // cells and fields 3 give ",,", while 2 cells and fields 5 add 3.
    for (int c = std::max(size(), 1); c < fields; ++c)
        *out++ = separator;
    return out;
}

} // namespace velquon
