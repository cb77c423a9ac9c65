#pragma once

#include <QString>

namespace velquon {

// The desktop shell: hands a file to the program the desktop opens that kind of file with
// (the browser for the results page). The window uses the desktop's handler, tests a
// recording double.
class Shell
{
public:
    virtual ~Shell() = default;
    // Opens the file with the desktop's handler for its type; whether a handler was found
    // is not reported, so a desktop without a browser leaves the command silent.
    virtual void openDocument(const QString &path) = 0;
};

} // namespace velquon
