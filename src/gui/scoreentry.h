#pragma once

#include <QObject>

namespace velquon {

class EndGridWidget;
class EntryPanel;
class Sheet;
class UserDialogs;

// The end grid's entry: a score from a score button, the grid's popup menu or typed into
// the grid goes to the sheet, Delete empties the current end, and after each input the
// grid is drawn once (the sheet's endGridDrawn step, queued after the input's event). A cell
// that cannot be drawn is reported once, not at every repaint.
class ScoreEntry : public QObject
{
    Q_OBJECT

public:
    ScoreEntry(Sheet &sheet, UserDialogs &dialogs, EntryPanel &panel, QObject *parent);

    void enterScore(int value);

private:
    void scheduleEndGridDrawing();
    void reportPaintFailure(const QString &message);

    Sheet &m_sheet;
    UserDialogs &m_dialogs;
    EndGridWidget *endGrid;
    bool m_drawQueued = false;
    bool m_paintFailureShown = false;
};

} // namespace velquon
