#pragma once

#include "settings/settingspages.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;

namespace velquon {

class TieBreakGroup;
class UserDialogs;

// "設定": nine pages of settings on one set of controls, shown over the core's SettingsForm.
// Created once, so the tab and the controls keep their contents between openings. A refused
// store is shown in the error box; on OK the dialog then stays open, on a tab change the tab
// stays. The close box is Cancel.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // settingsFileName: the settings file the pages are stored in; dialogs: where errors and
    // refused characters are reported (the main window's).
    SettingsDialog(const QString &settingsFileName,
                   UserDialogs &dialogs,
                   QWidget *parent = nullptr);

    SettingsForm &form() { return m_form; }
    // Shows the form's page, runs the dialog modally; true when it closed with OK.
    bool runModal();

    void accept() override;

private:
    QButtonGroup *addRadioGroup(const char *name,
                                const QString &caption,
                                const QStringList &items,
                                QRect geometry,
                                int rows);
    QLineEdit *addTextField(const char *name, QWidget *parent, QByteArray &text, QRect geometry);
    QSpinBox *addSpinEdit(const char *name, QWidget *parent, int maxValue, QRect geometry);
    void changeTab(int index);
    void applyPreset(const QString &text);
    void showPage();
    void readControls();

    SettingsForm m_form;
    UserDialogs &m_dialogs;
    QTabBar *m_tabs = nullptr;
    QWidget *m_page = nullptr;
    QLineEdit *m_note = nullptr;
    std::array<QButtonGroup *, 3> m_radioGroups{};
    std::array<QLineEdit *, DistanceCount> m_labels{};
    std::array<QSpinBox *, DistanceCount> m_thresholds{};
    QComboBox *m_presets = nullptr;
    QSpinBox *m_teamTopCount = nullptr;
    QSpinBox *m_defaultHits = nullptr;
    TieBreakGroup *m_tieBreak = nullptr;
    bool m_showing = false;
};

} // namespace velquon
