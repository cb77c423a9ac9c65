#pragma once

#include "sheet/sheet.h"

#include <memory>

namespace velquon::bench {

// A sheet of 999 archers with every column filled, archer 500 selected and drawn; the
// archers are spread over `teams` affiliations.
std::unique_ptr<Sheet> fullSheet(int inputAssistMode, int teams = 40);

} // namespace velquon::bench
