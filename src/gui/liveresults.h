#pragma once

#include "resultsserver.h"

#include <QObject>
#include <QThreadPool>

class QLabel;
class QTimer;

namespace velquon {

class LiveServerDialog;
class MainWindow;
class Sheet;

// The window's live results: the 「速報サーバー…」 item and its dialog, the server itself
// (which keeps running while the dialog is closed) and the status line's URL and count of
// connected screens. Every change of the sheet reaches the server's snapshot: the changes of
// a moment are gathered, the table is copied once on the window's thread (a copy of its rows,
// no ranking) and the results are built from that copy on a thread of their own, so a key
// press never waits for them.
class LiveResults : public QObject
{
    Q_OBJECT

public:
    LiveResults(MainWindow &window, Sheet &sheet);
    ~LiveResults() override;

    // Empty when the server runs, else the message for the operator.
    QString start(const QHostAddress &address, quint16 port);
    void stop();
    bool isRunning() const { return m_server.isRunning(); }
    QString url() const { return m_server.url(); }
    // 「氏名を公開しない」: bib and affiliation only, on every page and in the JSON.
    void setNamesHidden(bool hidden);
    bool namesHidden() const { return m_namesHidden; }

    // The sheet changed (a cell, the rows, a ranking, Open, New, the settings).
    void noteSheetChange();

private:
    void openDialog();
    void buildNow();
    void published();
    void showState();

    MainWindow &m_window;
    Sheet &m_sheet;
    ResultsServer m_server;
    QTimer *m_gather = nullptr;  // "liveGatherTimer": the changes of a moment, built once
    QTimer *m_screens = nullptr; // the count of connected screens, while the server runs
    QLabel *m_status = nullptr;  // "liveStatus" on the status line
    LiveServerDialog *m_dialog = nullptr;
    QThreadPool m_builder; // one thread: the results of one change at a time, in order
    quint64 m_change = 0;
    bool m_building = false;
    bool m_changedMeanwhile = false;
    bool m_namesHidden = false;
    int m_shownScreens = -1;
};

} // namespace velquon
