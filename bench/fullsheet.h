#pragma once

#include "platform/userdialogs.h"
#include "sheet/sheet.h"

#include <memory>
#include <stdexcept>

namespace velquon::bench {

// A sheet of 999 archers with every column filled, archer 500 selected and drawn; the
// archers are spread over `teams` affiliations.
std::unique_ptr<Sheet> fullSheet(int inputAssistMode, int teams = 40);

// A command run in a benchmark must ask nothing: any box stops it.
class NoDialogs : public UserDialogs
{
public:
    DialogButton ask(const DialogRequest &request) override
    {
        throw std::logic_error(request.text.toStdString());
    }
    std::optional<QString> chooseFile(const DialogRequest &) override { return std::nullopt; }
};

} // namespace velquon::bench
