#pragma once

#include <QFont>

namespace velquon {

// The window font, "ＭＳ Ｐゴシック" at 9 points, falling back to the IPA P Gothic the set-up
// installs; the score table is shown and printed in it.
QFont windowFont();

} // namespace velquon
