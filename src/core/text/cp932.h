#pragma once

#include <QByteArray>
#include <QString>

namespace velquon {

// Code page 932 (Shift-JIS with the NEC and IBM rows) at the edges of the core:
// cells, labels and file contents stay bytes; widgets, paths and messages are QString.
bool cp932Available();
QString fromCp932(const QByteArray &bytes);
// Converts text typed by the user; returns false (and leaves *out untouched) when a
// character has no code page 932 form, so the caller can refuse it instead of writing "?".
bool toCp932(const QString &text, QByteArray *out);
// For the program's own texts, which are all representable.
QByteArray cp932(const QString &text);

} // namespace velquon
