#pragma once

#include <QHash>
#include <QObject>

namespace velquon {

class EndGridWidget;
class GridModel;
class MainWindow;
class Sheet;

// The check marks: a row of the score table whose numbers cannot be right gets a soft
// background and the reasons as its tooltip, and so do the current archer's panel fields
// (Hits, 10, X, Total) and end grid cells concerned. The checks compare Hits with
// DefaultHits, so they are asked again after the settings dialog.
class CheckMarks : public QObject
{
    Q_OBJECT

public:
    // Made once the window's commands are connected, so the settings dialog has been
    // applied when the marks are asked again.
    CheckMarks(MainWindow &window, Sheet &sheet, GridModel *tableModel, EndGridWidget *endGrid);

    // The current archer's checks, shown on the panel fields and end grid cells concerned.
    void showPanelChecks();

private:
    Sheet &m_sheet;
    EndGridWidget *endGrid;
    // Panel fields that show a check's mark, by score table column, with their own tooltips.
    QHash<int, QWidget *> m_checkedFields;
    QHash<QWidget *, QString> m_plainTips;
};

} // namespace velquon
