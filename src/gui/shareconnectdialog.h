#pragma once

#include "sharedatabase.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace velquon {

// 「大会を共有」 and 「共有大会に接続」: where the server is (a postgresql:// URL, or host,
// port, database, user and password) and the tournament's name; for joining, 「一覧」 lists
// the tournaments on the server. The password lives in the field only.
class ShareConnectDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Share, Join };
    ShareConnectDialog(Mode mode, QWidget *parent);

    // Fills the fields (a password is never kept, so it stays empty).
    void preset(const ShareAddress &address, const QString &tournament);
    // The address as filled in; ShareError for a URL that is no address.
    ShareAddress address() const;
    QString tournament() const;

    // Lists the tournaments on a server (the window runs it, so errors reach the dialog).
    std::function<QStringList(const ShareAddress &)> listTournaments;

private:
    void list();
    void accept() override;

    QLineEdit *urlField = nullptr;
    QLineEdit *hostField = nullptr;
    QSpinBox *portField = nullptr;
    QLineEdit *databaseField = nullptr;
    QLineEdit *userField = nullptr;
    QLineEdit *passwordField = nullptr;
    QComboBox *sslField = nullptr;
    QComboBox *tournamentField = nullptr;
    QLabel *messageLabel = nullptr;
};

} // namespace velquon
