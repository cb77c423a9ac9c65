#pragma once

#include <QString>
#include <QTextDocument>

namespace velquon {

// A tooltip that shows `text` as it is. Qt reads a tooltip that looks like markup as markup
// (an image tag then loads any file), and tooltips carry texts from the sheet: such a text is
// handed over escaped; any other stays as it is.
inline QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace velquon
