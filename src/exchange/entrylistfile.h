#pragma once

#include "exchange/entrylist.h"

namespace velquon {

// The encoding of an entry list's bytes: the one its byte-order mark names, else what
// libuchardet finds ("Shift_JIS" for any Shift-JIS), "UTF-8" for plain ASCII or when
// nothing is found.
QString detectEncoding(const QByteArray &bytes);

// Reads an entry list file in the given encoding, or the detected one when it is empty.
// A file beyond MaxEntryListBytes is refused before it is read; one that is missing,
// unreadable or not a regular file raises FileOpenError("ファイル %s は開けません").
EntryList readEntryListFile(const QString &fileName, const QString &encoding = {});

} // namespace velquon
