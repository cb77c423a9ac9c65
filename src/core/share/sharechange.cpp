#include "sharechange.h"

#include <QRandomGenerator>

namespace velquon {

ArcherId newArcherId()
{
    // 62 random bits: positive, and no two stations ever pick the same id in practice.
    return ArcherId(QRandomGenerator::system()->generate64() >> 2) + 1;
}

} // namespace velquon
