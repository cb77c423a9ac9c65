/*
 * Builds the startup objects in order: the program folder, the settings read into a new Sheet, the
 * main window over that sheet, then a recovery store when a recovery folder is known. start shows
 * the window before recovery copies begin.
 */
#include "program.h"

#include "mainwindow.h"

#include "files/recovery.h"
#include "platform/locations.h"
#include "settings/iniprofile.h"
#include "settings/startupsettings.h"
#include "sheet/sheet.h"

namespace velquon {

Program::Program()
{
    const ProgramLocations locations = ProgramLocations::current();
    makeProgramFolder(locations);
    IniProfile settingsFile(locations);
    settingsFile.setFileName(settingsFileName(locations));
    QString settingsNote;
    m_sheet = std::make_unique<Sheet>(readStartupSettings(settingsFile, &settingsNote),
                                      programsDir(locations));
    m_sheet->settingsFileName = settingsFile.FileName();
    m_window = std::make_unique<MainWindow>(*m_sheet, programFolder(locations));
    // A note from reading the settings goes to the status line rather than to a dialog.
    if (!settingsNote.isEmpty())
        m_window->showStatus(settingsNote);
    const QString recovery = recoveryFolder(locations);
    if (!recovery.isEmpty())
        m_recovery = std::make_unique<RecoveryStore>(recovery);
}

Program::~Program() = default;

void Program::start()
{
    m_window->show();
    if (m_recovery)
        m_window->keepRecoveryCopies(*m_recovery);
}

} // namespace velquon
