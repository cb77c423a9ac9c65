/*
 * Builds the program's fixed dialogs on the UserDialogs interface. Each helper fills one
 * DialogRequest, either with a kind, caption, text and button list or with a file filter. It then
 * hands the request to ask() or chooseFile() and returns the button or the chosen path that comes
 * back.
 */
#include "userdialogs.h"

namespace velquon {

QString buttonCaption(DialogButton button)
{
    // The captions with (&Y), (&N) and (&R) mark the access key letter.
    switch (button) {
    case DialogButton::Ok:
        return QStringLiteral("OK");
    case DialogButton::Yes:
        return QStringLiteral("はい(&Y)");
    case DialogButton::No:
        return QStringLiteral("いいえ(&N)");
    case DialogButton::Cancel:
        return QStringLiteral("キャンセル");
    case DialogButton::Retry:
        return QStringLiteral("再試行(&R)");
    }
    // Reached only for a value outside the enumeration, and then the caption is empty.
    return {};
}

namespace {

DialogButton ask(UserDialogs &dialogs,
                 DialogRequest::Kind kind,
                 const QString &caption,
                 const QString &text,
                 QList<DialogButton> buttons)
{
    DialogRequest request;
    request.kind = kind;
    request.caption = caption;
    request.text = text;
    request.buttons = std::move(buttons);
    return dialogs.ask(request);
}

std::optional<QString>
chooseSheet(UserDialogs &dialogs, DialogRequest::Kind kind, const QString &fileName = {})
{
    DialogRequest request;
    request.fileName = fileName;
    request.kind = kind;
    request.filter = kSheetFileFilter;
    return dialogs.chooseFile(request);
}

} // namespace

DialogButton confirm(UserDialogs &dialogs, const QString &text, bool withCancel)
{
    // Yes comes first, then No, then Cancel when asked for; the list is passed on in this order.
    QList<DialogButton> buttons{DialogButton::Yes, DialogButton::No};
    if (withCancel)
        buttons.append(DialogButton::Cancel);
    return ask(dialogs, DialogRequest::Kind::Question, QStringLiteral("確認"), text, buttons);
}

bool retryError(UserDialogs &dialogs, const QString &text)
{
    // Any answer other than Retry, Cancel included, gives false.
    return ask(dialogs,
               DialogRequest::Kind::Error,
               QStringLiteral("エラー"),
               text,
               {DialogButton::Cancel, DialogButton::Retry})
           == DialogButton::Retry;
}

void showError(UserDialogs &dialogs, const QString &text)
{
    ask(dialogs, DialogRequest::Kind::Error, QStringLiteral("Velquon"), text, {DialogButton::Ok});
}

void showMessage(UserDialogs &dialogs, const QString &caption, const QString &text)
{
    ask(dialogs, DialogRequest::Kind::Message, caption, text, {DialogButton::Ok});
}

std::optional<QString> chooseSheetToSave(UserDialogs &dialogs, const QString &fileName)
{
    // The file name is passed on as the name the save dialog starts with.
    return chooseSheet(dialogs, DialogRequest::Kind::SaveFile, fileName);
}

std::optional<QString> chooseSheetToOpen(UserDialogs &dialogs)
{
    // Opening starts with no file name, so the request's fileName stays empty.
    return chooseSheet(dialogs, DialogRequest::Kind::OpenFile);
}

} // namespace velquon
