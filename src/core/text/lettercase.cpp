/*
 * Compares code page 932 byte texts, taking each two-byte character as a unit and folding only
 * ASCII a-z.
 */
#include "lettercase.h"

#include "cp932.h"

namespace velquon {

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

} // namespace

bool equalIgnoringLetterCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // A lead byte in the last position has no partner, so it is compared as a single byte.
        if (isCp932LeadByte(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace velquon
