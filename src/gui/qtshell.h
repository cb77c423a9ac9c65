#pragma once

#include "platform/shell.h"

namespace velquon {

// The desktop's shell: a file opens in the program the desktop registered for its type
// (xdg-open's choice on Linux, the browser for an HTML page).
class QtShell : public Shell
{
public:
    void openDocument(const QString &path) override;
};

} // namespace velquon
