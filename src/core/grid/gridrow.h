#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <utility>
#include <vector>

namespace velquon {

// The stored cells of one grid row, densely: their texts back to back in one buffer and
// where each cell ends, so a cell costs four bytes beside its text (the widest sheet has
// millions of one-byte cells). Cells from size() on are not stored and read as empty.
// Writing a cell shifts the cells after it in the row.
class GridRow
{
public:
    // The stored cells: cells from here on read as empty.
    int size() const { return int(m_ends.size()); }
    // The text of a cell, empty from size() on; valid until the row changes.
    QByteArrayView at(int col) const
    {
        if (col < 0 || col >= size())
            return {};
        return QByteArrayView(m_bytes.data() + begin(col), qsizetype(m_ends[col] - begin(col)));
    }

    // Stores cell size(); raises std::length_error beyond 4 GiB of text in the row.
    void append(QByteArrayView text);
    // Writes one cell; an empty text from size() on stores nothing.
    void set(int col, QByteArrayView text);
    // Keeps the first `count` cells, storing empty ones up to it.
    void resize(int count);
    // Stores the cells of `cells` after this row's.
    void append(const GridRow &cells);
    // Takes cells from `col` on out of the row, as a row of their own.
    GridRow takeFrom(int col);
    // Empties the first `count` cells; the cells after them keep their text.
    void clearFirst(int count);
    // Takes cell `from` out and reinserts it at `to`, shifting the cells between.
    void moveCell(int from, int to);
    // Drops every cell and the tag; the buffers are kept for the next texts.
    void clear();
    // Room for `cells` cells holding `bytes` bytes in all, so appending them allocates once.
    void reserve(int cells, qsizetype bytes);

    // Bulk forms for reading and writing sheet files, in one pass over the bytes:
    // The row becomes the fields of the line [begin, end) split on `separator` (n separators
    // give n + 1 cells); the line must not lie in this row's buffer.
    void assignSplit(const char *begin, const char *end, char separator);
    // The bytes of every stored cell together.
    qsizetype textBytes() const { return qsizetype(m_bytes.size()); }
    // Writes the stored cells joined by `separator` at `out` and returns the end; with
    // `fields` > size(), separators for the unstored cells follow. Needs size() <= fields.
    char *writeJoined(char *out, int fields, char separator) const;

    // Who the row is, for whoever follows rows through sorts and moves (a shared archer's
    // id); it moves with the row and is never part of its text. 0: none.
    std::int64_t tag() const { return m_tag; }
    void setTag(std::int64_t tag) { m_tag = tag; }
    // Whether a cell was written since the last call (every write counts, also an equal text).
    bool takeChanged() { return std::exchange(m_changed, false); }

private:
    std::uint32_t begin(int col) const { return col ? m_ends[col - 1] : 0; }
    // Whether the text lies in this row's buffer, which a write may move.
    bool holds(QByteArrayView text) const;
    void checkRoom(qsizetype added) const;
    // Adds delta to the ends of the cells from `col` on.
    void shiftEnds(int col, std::int64_t delta);

    // A vector rather than a string: rows move cheaply when a row is moved or sorted.
    std::vector<char> m_bytes;
    std::vector<std::uint32_t> m_ends;
    std::int64_t m_tag = 0;
    bool m_changed = false;
};

} // namespace velquon
