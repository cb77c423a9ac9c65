#pragma once

#include <QString>

namespace velquon {

// A conversation with the desktop's program manager, which keeps program groups and
// items in the start menu and takes its orders as command texts such as
// "[CreateGroup(direvo)]". The program uses the desktop's own (desktopprogrammanager.h),
// tests a recording double.
class ProgramManagerLink
{
public:
    virtual ~ProgramManagerLink() = default;
    // Opens the conversation; false when there is no program manager to talk to.
    virtual bool connect() = 0;
    // Sends one command; false when the program manager could not carry it out.
    virtual bool execute(const QString &command) = 0;
    // Closes the conversation.
    virtual void disconnect() = 0;
};

} // namespace velquon
