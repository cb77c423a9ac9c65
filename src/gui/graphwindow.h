#pragma once

#include "graphs/teamgraphs.h"

#include <QDialog>

class QChartView;
class QCheckBox;
class QPushButton;

namespace velquon {

// The graph window: the team graph of the last graph command, one line per team with a
// value mark on every point. Created once; keeps its lines and the state of its
// "マークをつける" box between showings. OK closes it with Ok, the close box with Cancel.
class GraphWindow : public QDialog, public GraphDisplay
{
    Q_OBJECT

public:
    explicit GraphWindow(QWidget *parent = nullptr);

    // Draws the lines and shows the window modally.
    DialogButton showModal() override;

    QChartView *chartView() const { return m_chartView; }

private:
    QChartView *m_chartView = nullptr;
    QPushButton *m_okButton = nullptr;
    QCheckBox *m_marksBox = nullptr;
};

} // namespace velquon
