#include "graphwindow.h"

#include "teamchart.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QPushButton>

namespace velquon {

namespace {

const QString kOk = QStringLiteral("OK");
const QString kMarks = QStringLiteral("マークをつける");

constexpr QSize kClientSize(614, 432);
constexpr QPoint kPlace(48, 0);

} // namespace

GraphWindow::GraphWindow(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                      | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                      | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("graphWindow"));
    setWindowTitle(QString());
    setFixedSize(kClientSize);
    move(kPlace);
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(12);
    setFont(font);

    m_chartView = new QChartView(this);
    m_chartView->setObjectName(QStringLiteral("chartView"));
    m_chartView->setGeometry(QRect(QPoint(0, 0), TeamChartSize));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setFrameShape(QFrame::NoFrame);
    m_chartView->setBackgroundBrush(palette().window());

    m_okButton = new QPushButton(kOk, this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(40, 392, 121, 33);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    m_marksBox = new QCheckBox(kMarks, this);
    m_marksBox->setObjectName(QStringLiteral("marksBox"));
    m_marksBox->setChecked(true);
    // The designed 97 pixels are too narrow for the caption in the stand-in font.
    m_marksBox->setGeometry(224, 400, std::max(97, m_marksBox->sizeHint().width()), 17);
    connect(m_marksBox, &QCheckBox::toggled, this, [this](bool checked) {
        setValueMarksVisible(*m_chartView->chart(), checked);
        // Marks reach outside the plot area, where the view would not repaint on its own.
        m_chartView->viewport()->update();
    });
}

DialogButton GraphWindow::showModal()
{
    // The view does not delete a chart it lets go of.
    QChart *old = m_chartView->chart();
    m_chartView->setChart(buildTeamChart(lines, m_marksBox->isChecked()).release());
    delete old;
    return exec() == QDialog::Accepted ? DialogButton::Ok : DialogButton::Cancel;
}

} // namespace velquon
