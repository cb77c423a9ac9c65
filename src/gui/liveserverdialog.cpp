/*
 * Builds the results server dialog: a port spin box, an address list from listenAddresses, the
 * names box, start and stop buttons, and labels for a message, the URL and its QR code. Start
 * passes the chosen address and port to LiveResults and shows the message it returns, which is
 * empty on success; stop clears that message. showState, which LiveResults also calls on its
 * status refreshes, enables the fields only while the server is stopped and draws the URL and QR
 * code only while it runs.
 */
#include "liveserverdialog.h"

#include "liveresults.h"

#include "qrcode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velquon {

namespace {

// The addresses a phone in the hall can reach this machine on: 127.0.0.1 first (this machine
// only, the safe choice), then the IPv4 addresses of every network interface that is up.
QStringList listenAddresses()
{
    // Listed first, so the combo box starts on the loopback address.
    QStringList addresses{QHostAddress(QHostAddress::LocalHost).toString()};
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            // Only IPv4 entries are kept, and an address already listed, for example one held by
            // two interfaces, is added once.
            if (ip.protocol() == QAbstractSocket::IPv4Protocol
                && !addresses.contains(ip.toString()))
                addresses << ip.toString();
        }
    }
    return addresses;
}

// Modules of the QR code in screen pixels: large enough for a phone held at arm's length.
constexpr int kQrModulePixels = 5;

} // namespace

LiveServerDialog::LiveServerDialog(LiveResults &live, QWidget *parent)
    : QDialog(parent)
    , m_live(live)
{
    setObjectName(QStringLiteral("liveServerDialog"));
    setWindowTitle(QStringLiteral("速報サーバー"));
    portField = new QSpinBox(this);
    portField->setObjectName(QStringLiteral("livePortField"));
    // Port 0 is outside the range; the field starts at 8080.
    portField->setRange(1, 65535);
    portField->setValue(8080);
    addressField = new QComboBox(this);
    addressField->setObjectName(QStringLiteral("liveAddressField"));
    // The list is read once, when the dialog is made, so an interface that comes up later is not
    // offered in it.
    addressField->addItems(listenAddresses());
    hideNamesBox = new QCheckBox(QStringLiteral("氏名を公開しない"), this);
    hideNamesBox->setObjectName(QStringLiteral("liveHideNamesBox"));
    // The box starts from the current setting; setNamesHidden ignores a toggle back to the value
    // it already holds.
    hideNamesBox->setChecked(live.namesHidden());
    connect(hideNamesBox, &QCheckBox::toggled, this, [this](bool hidden) {
        m_live.setNamesHidden(hidden);
    });
    startButton = new QPushButton(QStringLiteral("開始"), this);
    startButton->setObjectName(QStringLiteral("liveStartButton"));
    connect(startButton, &QPushButton::clicked, this, &LiveServerDialog::start);
    stopButton = new QPushButton(QStringLiteral("停止"), this);
    stopButton->setObjectName(QStringLiteral("liveStopButton"));
    connect(stopButton, &QPushButton::clicked, this, [this] {
        m_live.stop();
        // Drops the message left by the last start.
        messageLabel->clear();
        showState();
    });
    urlLabel = new QLabel(this);
    urlLabel->setObjectName(QStringLiteral("liveUrlLabel"));
    urlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    qrLabel = new QLabel(this);
    qrLabel->setObjectName(QStringLiteral("liveQrLabel"));
    qrLabel->setAlignment(Qt::AlignCenter);
    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("liveMessage"));
    messageLabel->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("ポート"), portField);
    form->addRow(QStringLiteral("待ち受けアドレス"), addressField);
    form->addRow(hideNamesBox);
    auto *runButtons = new QHBoxLayout;
    runButtons->addWidget(startButton);
    runButtons->addWidget(stopButton);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(runButtons);
    layout->addWidget(messageLabel);
    layout->addWidget(urlLabel);
    layout->addWidget(qrLabel);
    layout->addWidget(buttons);
    showState();
}

void LiveServerDialog::start()
{
    // The combo texts come from QHostAddress::toString, so they parse back into the same address.
    const QHostAddress address(addressField->currentText());
    // An empty result on success also clears the message of an earlier failed start.
    messageLabel->setText(m_live.start(address, quint16(portField->value())));
    showState();
}

void LiveServerDialog::showState()
{
    // While the server runs, the port and address cannot be changed, and only stop is enabled.
    const bool running = m_live.isRunning();
    portField->setEnabled(!running);
    addressField->setEnabled(!running);
    startButton->setEnabled(!running);
    stopButton->setEnabled(running);
    if (!running) {
        urlLabel->setText(QStringLiteral("停止中"));
        qrLabel->clear();
        return;
    }
    const QString url = m_live.url();
    urlLabel->setText(QStringLiteral("URL: %1").arg(url));
    // The QR code encodes the URL's UTF-8 bytes, each module drawn kQrModulePixels wide, and is
    // drawn again on every call while the server runs.
    qrLabel->setPixmap(QPixmap::fromImage(qrCodeImage(url.toUtf8(), kQrModulePixels)));
}

} // namespace velquon
