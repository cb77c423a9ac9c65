#pragma once

#include <QByteArrayView>

namespace velquon {

// Equality of two code page 932 texts with the case of single-byte letters ignored
// ("Hits" equals "HITS"). A two-byte character compares exactly: its second byte may look
// like a letter ("ヂ" and "ア" differ only in a second byte 'a' / 'A').
bool equalIgnoringLetterCase(QByteArrayView a, QByteArrayView b);

} // namespace velquon
