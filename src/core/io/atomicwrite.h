#pragma once

#include <QByteArray>
#include <QString>

namespace velquon {

// Replaces the file at `path` with `content` atomically: written beside it and renamed over
// it, so a failed write leaves the old file exactly as it was. Every file the program writes
// (sheets, the results page, PDFs, pictures) goes through here.
//
// An existing target that is not a regular file (a device, a FIFO, a folder) is refused with
// "ファイル %s を作成できません" and left alone, as is a path that cannot be created; a write
// that fails part way raises "ストリームへの書き込みエラー".
void writeFileAtomically(const QString &path, const QByteArray &content);

} // namespace velquon
