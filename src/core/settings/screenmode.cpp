#include "screenmode.h"

namespace velquon {

ScreenLayout screenLayout(int mode)
{
    switch (mode) {
    case 0:
        return {{578, 476}, false, {569, 153}, 152, false};
    case 1:
        return {{700, 582}, false, {689, 257}, 256, true};
    case 2:
        return {{700, 750}, false, {689, 425}, 424, true};
    default:
        return {{679, 432}, true, {569, 153}, 152, true};
    }
}

} // namespace velquon
