#pragma once

#include "platform/userdialogs.h"
#include "text/failure.h"

#include <functional>

namespace velquon {

// Runs one of the operator's commands for the main window and its parts: a failure is shown
// in the error box and the program goes on.
inline void runCommand(UserDialogs &dialogs, const std::function<void()> &command)
{
    try {
        command();
    } catch (const Failure &e) {
        showError(dialogs, e.message());
    }
}

} // namespace velquon
