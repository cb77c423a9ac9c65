/*
 * Keeps TextList's sorted order with textListLess, a byte comparison that folds ASCII capitals to
 * lower case except in the second byte of a two-byte character.
 */
#include "textlist.h"

#include "text/cp932.h"

#include <algorithm>

namespace velquon {

namespace {

// Each byte of the text as it is compared, with the lead-byte state carried along.
unsigned char foldedByte(char byte, bool trailByte)
{
    const auto b = static_cast<unsigned char>(byte);
    return !trailByte && b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b;
}

} // namespace

bool textListLess(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    bool trail = false;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = foldedByte(a[i], trail);
        const unsigned char y = foldedByte(b[i], trail);
        if (x != y)
            return x < y;
        // A lead byte makes the next byte a trail byte, which never starts a character itself: in
        // 0x81 0x41 the 0x41 compares as 'A', not 'a'.
        trail = !trail && isCp932LeadByte(a[i]);
    }
    // On an equal prefix the shorter text comes first, so "ab" sorts before "abc".
    return a.size() < b.size();
}

void TextList::setSorted(bool on)
{
    if (on && !m_sorted)
        std::stable_sort(m_items.begin(), m_items.end(), textListLess);
    m_sorted = on;
}

int TextList::add(const QByteArray &text)
{
    if (!m_sorted) {
        m_items.append(text);
        return count() - 1;
    }
    // upper_bound places the text after every item comparing equal, so adding "abc" to ["ABC"]
    // returns 1.
    const auto place = std::upper_bound(m_items.begin(), m_items.end(), text, textListLess);
    const int index = int(place - m_items.begin());
    m_items.insert(index, text);
    return index;
}

} // namespace velquon
