#include "gridrow.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace velquon {

void GridRow::append(QByteArrayView text)
{
    checkRoom(text.size());
    m_bytes.append(text.data(), size_t(text.size()));
    m_ends.push_back(std::uint32_t(m_bytes.size()));
}

void GridRow::set(int col, QByteArrayView text)
{
    if (col >= size()) {
        if (text.isEmpty())
            return;
        resize(col);
        append(text);
        return;
    }
    const std::uint32_t b = begin(col);
    const std::uint32_t length = m_ends[col] - b;
    checkRoom(text.size() - qsizetype(length));
    m_bytes.replace(b, length, text.data(), size_t(text.size()));
    shiftEnds(col, std::int64_t(text.size()) - length);
}

void GridRow::resize(int count)
{
    if (count < size()) {
        m_bytes.resize(begin(count));
        m_ends.resize(size_t(count));
    } else {
        m_ends.resize(size_t(count), std::uint32_t(m_bytes.size()));
    }
}

void GridRow::append(const GridRow &cells)
{
    checkRoom(qsizetype(cells.m_bytes.size()));
    const auto base = std::uint32_t(m_bytes.size());
    m_bytes += cells.m_bytes;
    m_ends.reserve(m_ends.size() + cells.m_ends.size());
    for (const std::uint32_t end : cells.m_ends)
        m_ends.push_back(base + end);
}

GridRow GridRow::takeFrom(int col)
{
    GridRow tail;
    if (col >= size())
        return tail;
    const std::uint32_t b = begin(col);
    tail.m_bytes.assign(m_bytes, b);
    tail.m_ends.reserve(m_ends.size() - size_t(col));
    for (size_t k = size_t(col); k < m_ends.size(); ++k)
        tail.m_ends.push_back(m_ends[k] - b);
    resize(col);
    return tail;
}

void GridRow::clearFirst(int count)
{
    const int n = std::min(count, size());
    if (n <= 0)
        return;
    const std::uint32_t cut = m_ends[n - 1];
    m_bytes.erase(0, cut);
    std::fill(m_ends.begin(), m_ends.begin() + n, 0);
    shiftEnds(n, -std::int64_t(cut));
}

void GridRow::moveCell(int from, int to)
{
    // Unstored cells are empty: a row that ends before the moved range has nothing to move.
    if (from == to || size() <= std::min(from, to))
        return;
    if (size() <= std::max(from, to))
        resize(std::max(from, to) + 1);
    const std::uint32_t b = begin(from);
    const std::uint32_t length = m_ends[from] - b;
    const std::string text = m_bytes.substr(b, length);
    m_bytes.erase(b, length);
    m_ends.erase(m_ends.begin() + from);
    shiftEnds(from, -std::int64_t(length));
    const std::uint32_t at = begin(to);
    m_bytes.insert(at, text);
    m_ends.insert(m_ends.begin() + to, at);
    shiftEnds(to, length);
}

void GridRow::clear()
{
    m_bytes.clear();
    m_ends.clear();
}

void GridRow::reserve(int cells, qsizetype bytes)
{
    m_ends.reserve(size_t(cells));
    m_bytes.reserve(size_t(bytes));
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

} // namespace velquon
