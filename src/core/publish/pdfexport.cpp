/*
 * Saves rendered PDF bytes to a file the user picks: asks through the save dialog, appends ".pdf"
 * when the chosen name has no suffix, and renders only once a path is chosen.
 */
#include "publish/pdfexport.h"

#include "io/atomicwrite.h"
#include "platform/userdialogs.h"

#include <QFileInfo>

namespace velquon {

std::optional<QString> exportPdf(UserDialogs &dialogs, const std::function<QByteArray()> &renderPdf)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::SaveFile;
    request.filter = kPdfFileFilter;
    std::optional<QString> path = dialogs.chooseFile(request);
    if (!path)
        return std::nullopt;
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".pdf");
    writeFileAtomically(*path, renderPdf());
    return path;
}

} // namespace velquon
