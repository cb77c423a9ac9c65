#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velquon {

// Every question, message, error box and file dialog the commands show goes through
// this interface: the window answers with Qt dialogs, tests with a scripted double.
enum class DialogButton { Ok, Yes, No, Cancel, Retry };

struct DialogRequest
{
    enum class Kind { Question, Error, Message, SaveFile, OpenFile };
    Kind kind = Kind::Message;
    QString caption;
    QString text;
    QList<DialogButton> buttons; // in the order shown
    QString filter;              // file dialogs: "csv file(*.csv)|*.csv"
    QString fileName;            // file dialogs: the name shown filled in, if any
};

class UserDialogs
{
public:
    virtual ~UserDialogs() = default;
    // Shows a modal box and returns the button pressed (closing the box gives Cancel
    // when it has one, else No, else Ok).
    virtual DialogButton ask(const DialogRequest &request) = 0;
    // Shows a file dialog; nothing when the user cancels. A save dialog asks before it
    // lets the user pick an existing file.
    virtual std::optional<QString> chooseFile(const DialogRequest &request) = 0;
};

// The system's own boxes, built on the interface.
QString buttonCaption(DialogButton button);
// "確認" with "はい(&Y)", "いいえ(&N)" and, when asked, "キャンセル".
DialogButton confirm(UserDialogs &dialogs, const QString &text, bool withCancel = false);
// "エラー" with "キャンセル" and "再試行(&R)"; true when the user chose to retry.
bool retryError(UserDialogs &dialogs, const QString &text);
// The application's standard error box: the failure's text and an OK button.
void showError(UserDialogs &dialogs, const QString &text);
// A plain message box with the given caption (the team refusals use an empty one).
void showMessage(UserDialogs &dialogs, const QString &caption, const QString &text);

inline const QString kSheetFileFilter = QStringLiteral("csv file(*.csv)|*.csv");
std::optional<QString> chooseSheetToSave(UserDialogs &dialogs, const QString &fileName = {});
std::optional<QString> chooseSheetToOpen(UserDialogs &dialogs);

} // namespace velquon
