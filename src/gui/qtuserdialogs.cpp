/*
 * Answers dialog requests with Qt widgets parented to the given window. ask builds a message box
 * holding the requested buttons and maps the clicked one back to its DialogButton. chooseFile runs
 * a file dialog and returns the chosen path or nothing.
 */
#include "qtuserdialogs.h"

#include <QFileDialog>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>

namespace velquon {

QtUserDialogs::QtUserDialogs(QWidget *parent)
    : m_parent(parent)
{}

DialogButton QtUserDialogs::ask(const DialogRequest &request)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(request.caption);
    // Messages carry file names and sheet texts: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    switch (request.kind) {
    case DialogRequest::Kind::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case DialogRequest::Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QHash<QAbstractButton *, DialogButton> buttons;
    QAbstractButton *escape = nullptr;
    DialogButton escapeValue = DialogButton::Ok;
    for (DialogButton b : request.buttons) {
        const auto role
                = b == DialogButton::Yes || b == DialogButton::Ok || b == DialogButton::Retry
                          ? QMessageBox::AcceptRole
                          : QMessageBox::RejectRole;
        QPushButton *button = box.addButton(buttonCaption(b), role);
        buttons.insert(button, b);
        // Cancel beats every other button, and No beats any but Cancel; otherwise the first button
        // stays. For example, Yes, No, Cancel gives Cancel; Yes, No gives No; Ok alone gives Ok.
        const bool better = !escape || b == DialogButton::Cancel
                            || (b == DialogButton::No && escapeValue != DialogButton::Cancel);
        if (better) {
            escape = button;
            escapeValue = b;
        }
    }
    if (escape)
        box.setEscapeButton(escape);
    // The first requested button is the default that Enter presses.
    if (!request.buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.key(request.buttons.first())));
    box.exec();
    // A clicked button missing from the map, or none at all, gives the escape value, which is Ok
    // when no buttons were requested.
    return buttons.value(box.clickedButton(), escapeValue);
}

std::optional<QString> QtUserDialogs::chooseFile(const DialogRequest &request)
{
    // "name(*.ext)|*.ext" -> the "name(*.ext)" part Qt's dialogs understand.
    const QString filter = request.filter.section(QLatin1Char('|'), 0, 0);
    QFileDialog dialog(m_parent, request.caption, m_directory, filter);
    dialog.setObjectName(QStringLiteral("fileDialog"));
    const bool save = request.kind == DialogRequest::Kind::SaveFile;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Any name is accepted, also one that does not exist: opening it then reports the
    // file that cannot be read, with Retry.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A cancelled dialog and an empty selection both come back as nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace velquon
