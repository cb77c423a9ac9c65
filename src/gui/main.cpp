#include "application.h"
#include "mainwindow.h"

#include "platform/locations.h"
#include "settings/iniprofile.h"
#include "settings/startupsettings.h"
#include "sheet/sheet.h"
#include "text/cp932.h"

#include <QMessageBox>

using namespace velquon;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    if (!cp932Available()) {
        // Without the converter every Japanese text would be corrupted: refuse to start.
        QMessageBox::critical(
                nullptr,
                QStringLiteral("Velquon"),
                QStringLiteral(
                        "シフトJIS（コードページ932）の文字変換が使えないため起動できません。"));
        return 1;
    }

    const ProgramLocations locations = ProgramLocations::current();
    makeProgramFolder(locations);
    IniProfile settingsFile(locations);
    settingsFile.setFileName(settingsFileName(locations));

    Sheet sheet(readStartupSettings(settingsFile), programsDir(locations));
    sheet.settingsFileName = settingsFile.FileName();
    MainWindow form(sheet, programFolder(locations));
    form.show();
    return app.exec();
}
