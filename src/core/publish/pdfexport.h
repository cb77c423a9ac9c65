#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace velquon {

class UserDialogs;

inline const QString kPdfFileFilter = QStringLiteral("PDF file(*.pdf)|*.pdf");

// "PDFファイルに出力": asks for a file in the save dialog, then writes the printed pages there
// (rendered by `renderPdf` only once a file is chosen), adding ".pdf" to a name without an
// extension. Nothing happens when the user cancels; a failure leaves any old file as it was.
// The file written, or nothing when the user cancelled.
std::optional<QString> exportPdf(UserDialogs &dialogs,
                                 const std::function<QByteArray()> &renderPdf);

} // namespace velquon
