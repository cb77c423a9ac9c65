#pragma once

#include <QString>

#include <memory>

namespace velquon {

// An exclusive hold on a lock file, kept while this object lives and released by the system
// when the program ends, however it ends: a lock nobody holds is never mistaken for a running
// program, whatever the file holds (nothing, garbage, another host's name) and however old it
// is. The file records the holder's process and host for whoever finds it.
class FileLock
{
public:
    enum class Outcome { Taken, HeldByARunningProgram, Failed };

    // Takes the hold on `path`. Anything at the path that is not a regular file (a folder, a
    // link, a pipe) is removed first, so a broken lock never keeps the hold from being taken.
    static std::unique_ptr<FileLock> take(const QString &path, Outcome &outcome);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    QString path() const { return m_path; }
    // The host the lock file named when it was taken, where that was another host than this
    // one; empty otherwise.
    QString previousHost() const { return m_previousHost; }
    // Removes the lock file, then lets the hold go.
    void removeFile();

private:
    FileLock(const QString &path, int fd, const QString &previousHost);

    QString m_path;
    int m_fd;
    QString m_previousHost;
};

} // namespace velquon
