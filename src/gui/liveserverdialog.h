#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace velquon {

class LiveResults;

// 「速報サーバー」: the port and the address the results server listens on (127.0.0.1 until
// the operator picks one of the machine's own LAN addresses), start and stop, the URL to
// type and its QR code to scan, and 「氏名を公開しない」. Closing it leaves the server running.
class LiveServerDialog : public QDialog
{
    Q_OBJECT

public:
    LiveServerDialog(LiveResults &live, QWidget *parent);

    // Follows the server: running or not, its URL.
    void showState();

private:
    void start();

    LiveResults &m_live;
    QSpinBox *portField = nullptr;
    QComboBox *addressField = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *stopButton = nullptr;
    QLabel *urlLabel = nullptr;
    QLabel *qrLabel = nullptr;
    QLabel *messageLabel = nullptr;
    QCheckBox *hideNamesBox = nullptr;
};

} // namespace velquon
