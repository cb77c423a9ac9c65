#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace velquon {

struct SettingsPage;

// The settings dialog's group "順位の規則": the tie-break rule of the score orders, whether
// the results page names it, and the places whose ties the score table marks.
class TieBreakGroup : public QGroupBox
{
    Q_OBJECT

public:
    TieBreakGroup(QWidget *parent, QRect geometry);

    void showPage(const SettingsPage &page);
    void readPage(SettingsPage &page) const;

private:
    QComboBox *m_rule = nullptr;
    QCheckBox *m_onPage = nullptr;
    QLineEdit *m_places = nullptr;
};

} // namespace velquon
