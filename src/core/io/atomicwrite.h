#pragma once

#include <QByteArray>
#include <QString>

namespace velquon {

// How writeFileAtomically treats the path it is given.
struct WriteOptions
{
    // A symbolic link at the path has the file it points to replaced (a sheet the user
    // keeps behind a link stays reachable through it). Without it the link itself is
    // replaced by a new file in the path's folder: nothing is ever written through it.
    bool followLinks = true;
    // The new file's permission bits; -1 keeps those of the file replaced, or gives a new
    // file the usual rights (0666 less the umask).
    int permissions = -1;
    // A file whose folder takes no new file (a folder the user may not write in) or that has
    // other names (hard links) is rewritten in place instead of replaced: the page stays
    // writable where it is and keeps its other names, at the price of atomicity. The free
    // space is checked before the file is touched; a write that still fails part way raises
    // the write error. Without it such a file cannot be written, or loses its other names.
    bool inPlaceFallback = false;
};

// Replaces the file at `path` with `content` atomically: a new file is created in the same
// folder (owner-only, never an existing one), written whole, synced to the disk and closed,
// each step checked, then renamed over the path and the folder synced. A failure at any step
// removes the new file and leaves the old one exactly as it was. Every file the program writes
// (sheets, the settings file, the recovery copy, the results page, PDFs, pictures, shortcuts)
// goes through here. Safe to call from any thread.
//
// An existing target that is not a regular file (a device, a FIFO, a folder) is refused with
// "ファイル %s を作成できません" and left alone, as is a path that cannot be created; a write
// that fails part way (a full disk) raises "ストリームへの書き込みエラー".
void writeFileAtomically(const QString &path,
                         const QByteArray &content,
                         const WriteOptions &options = {});

// The steps of a write, in order, for tests that make one of them fail.
enum class WriteStep { Open, Write, Sync, Close, Rename, SyncFolder };

namespace testing {
// From now on the given step fails with the error number `error` (Write after writing half
// of the content, as a disk that fills up part way does). Until clearWriteFault().
void injectWriteFault(WriteStep step, int error);
void clearWriteFault();
} // namespace testing

} // namespace velquon
