#pragma once

#include <QByteArray>
#include <QList>

namespace velquon {

// A hidden list of texts like the toolkit's list box (teamList). In sorted mode an added
// text takes its place in ascending order, ignoring the case of ASCII letters; switching
// sorted mode off keeps the items where they are.
class TextList
{
public:
    int count() const { return int(m_items.size()); }
    const QByteArray &at(int index) const { return m_items.at(index); }
    const QList<QByteArray> &items() const { return m_items; }
    int indexOf(const QByteArray &text) const { return int(m_items.indexOf(text)); }

    bool sorted() const { return m_sorted; }
    // Switching sorted mode on sorts the present items.
    void setSorted(bool on);
    // Returns the index the text went to: its sorted place, or the end.
    int add(const QByteArray &text);
    void removeAt(int index) { m_items.removeAt(index); }
    void clear() { m_items.clear(); }

private:
    QList<QByteArray> m_items;
    bool m_sorted = false;
};

// The order of the sorted list: ASCII letters without regard to case, the second byte of
// a two-byte character as it is, other bytes by value.
bool textListLess(const QByteArray &a, const QByteArray &b);

} // namespace velquon
