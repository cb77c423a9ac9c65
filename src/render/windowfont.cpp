/*
 * Builds the window font, with the IPA Gothic families after the first as fallbacks in order.
 */
#include "windowfont.h"

#include <QStringList>

namespace velquon {

QFont windowFont()
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"),
                      QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic")});
    return font;
}

} // namespace velquon
