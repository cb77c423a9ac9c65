#include "shareconnectdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velquon {

namespace {

// Returns the same pointer it is given, so creating, naming and storing each field fits in one
// expression.
template<typename Field>
Field *named(Field *field, const char *name)
{
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

} // namespace

ShareConnectDialog::ShareConnectDialog(Mode mode, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("shareConnectDialog"));
    setWindowTitle(mode == Mode::Share ? QStringLiteral("大会を共有")
                                       : QStringLiteral("共有大会に接続"));
    urlField = named(new QLineEdit(this), "shareUrl");
    urlField->setPlaceholderText(QStringLiteral("postgresql://ユーザー@ホスト:5432/データベース"));
    hostField = named(new QLineEdit(QStringLiteral("127.0.0.1"), this), "shareHost");
    portField = named(new QSpinBox(this), "sharePort");
    // Any TCP port from 1 to 65535 is accepted, and 5432 is preselected.
    portField->setRange(1, 65535);
    portField->setValue(5432);
    databaseField = named(new QLineEdit(QStringLiteral("velquon"), this), "shareDatabase");
    userField = named(new QLineEdit(QStringLiteral("velquon"), this), "shareUser");
    passwordField = named(new QLineEdit(this), "sharePassword");
    passwordField->setEchoMode(QLineEdit::Password);
    sslField = named(new QComboBox(this), "shareSslMode");
    // The box is not editable, so preset's setCurrentText selects an SSL mode only when it matches
    // one of these items.
    sslField->addItems({QStringLiteral("prefer"),
                        QStringLiteral("require"),
                        QStringLiteral("verify-full"),
                        QStringLiteral("disable")});
    tournamentField = named(new QComboBox(this), "shareTournament");
    // The tournament box is editable so that a name can be typed as well as picked after 一覧. Room
    // for 24 characters keeps long names readable.
    tournamentField->setEditable(true);
    tournamentField->setMinimumContentsLength(24);
    messageLabel = named(new QLabel(this), "shareMessage");
    messageLabel->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("URL（任意）"), urlField);
    form->addRow(QStringLiteral("ホスト"), hostField);
    form->addRow(QStringLiteral("ポート"), portField);
    form->addRow(QStringLiteral("データベース"), databaseField);
    form->addRow(QStringLiteral("ユーザー"), userField);
    form->addRow(QStringLiteral("パスワード"), passwordField);
    form->addRow(QStringLiteral("SSL"), sslField);
    auto *tournamentRow = new QHBoxLayout;
    tournamentRow->addWidget(tournamentField, 1);
    // 一覧 only makes sense when joining, so in Share mode the name must be typed.
    if (mode == Mode::Join) {
        auto *listButton = named(new QPushButton(QStringLiteral("一覧"), this), "shareListButton");
        connect(listButton, &QPushButton::clicked, this, &ShareConnectDialog::list);
        tournamentRow->addWidget(listButton);
    }
    form->addRow(QStringLiteral("大会名"), tournamentRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ShareConnectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(messageLabel);
    layout->addWidget(buttons);
}

void ShareConnectDialog::preset(const ShareAddress &address, const QString &tournament)
{
    // Nothing used yet: the fields keep the set-up the README describes.
    if (address.database.isEmpty())
        return;
    // The URL is cleared so that address() reads the preset fields. The password is cleared
    // because the address given here carries none.
    urlField->clear();
    hostField->setText(address.host);
    portField->setValue(address.port);
    databaseField->setText(address.database);
    userField->setText(address.user);
    passwordField->clear();
    sslField->setCurrentText(address.sslmode);
    tournamentField->setCurrentText(tournament);
}

ShareAddress ShareConnectDialog::address() const
{
    ShareAddress address;
    // Surrounding spaces are ignored. A URL of spaces alone counts as empty, and the separate
    // fields are used.
    if (!urlField->text().trimmed().isEmpty()) {
        address = ShareAddress::fromUrl(urlField->text().trimmed());
        // A password typed into its field wins over none in the URL.
        if (address.password.isEmpty())
            address.password = passwordField->text();
        return address;
    }
    // Every field is trimmed except the password, which is used exactly as typed.
    address.host = hostField->text().trimmed();
    address.port = portField->value();
    address.database = databaseField->text().trimmed();
    address.user = userField->text().trimmed();
    address.password = passwordField->text();
    address.sslmode = sslField->currentText();
    return address;
}

QString ShareConnectDialog::tournament() const
{
    return tournamentField->currentText().trimmed();
}

void ShareConnectDialog::list()
{
    messageLabel->clear();
    try {
        // Without a listTournaments callback the list is empty and the message for no shared
        // tournaments is shown.
        const QStringList names = listTournaments ? listTournaments(address()) : QStringList();
        // The typed name is saved before clear() empties the box's text, and then it is put back.
        // If nothing was typed, the box shows the first listed name.
        const QString typed = tournament();
        tournamentField->clear();
        tournamentField->addItems(names);
        if (!typed.isEmpty())
            tournamentField->setCurrentText(typed);
        if (names.isEmpty())
            messageLabel->setText(QStringLiteral("共有されている大会はありません"));
    } catch (const ShareError &error) {
        // A ShareError from address() or from the callback shows in the dialog, and the list keeps
        // its previous items.
        messageLabel->setText(error.message());
    }
}

void ShareConnectDialog::accept()
{
    try {
        // The address is built only to see whether it throws; the result is not kept.
        address();
    } catch (const ShareError &error) {
        messageLabel->setText(error.message());
        return;
    }
    if (tournament().isEmpty()) {
        messageLabel->setText(QStringLiteral("大会名を入力してください"));
        return;
    }
    QDialog::accept();
}

} // namespace velquon
