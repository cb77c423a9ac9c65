#pragma once

#include "mainwindow.h"

#include "../core/scripteddialogs.h"

#include "platform/locations.h"
#include "settings/iniprofile.h"
#include "settings/startupsettings.h"
#include "sheet/sheet.h"
#include "text/cp932.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <memory>

namespace velquon {

// A window started the way the program starts, on a settings file with the given lines
// and with the given sheet files (name, content) already in the program's folder.
struct Started
{
    QTemporaryDir home;
    QString folder;
    std::unique_ptr<Sheet> sheet;
    std::unique_ptr<MainWindow> form;

    explicit Started(const QByteArray &settingsLines,
                     const QList<std::pair<QString, QByteArray>> &sheets = {})
    {
        ProgramLocations locations;
        locations.programFile = home.filePath(QStringLiteral("bin/velquon"));
        locations.documentsDir = home.filePath(QStringLiteral("Documents"));
        locations.configDir = home.filePath(QStringLiteral("config"));
        locations.applicationsDir = home.filePath(QStringLiteral("applications"));
        makeProgramFolder(locations);
        folder = programFolder(locations);
        for (const auto &[name, content] : sheets) {
            QFile file(folder + QLatin1Char('/') + name);
            file.open(QIODevice::WriteOnly);
            file.write(content);
        }
        QDir().mkpath(configFolder(locations));
        QFile ini(settingsFileName(locations));
        if (!settingsLines.isEmpty()) {
            ini.open(QIODevice::WriteOnly);
            ini.write("[SETTEI0]\r\n" + settingsLines);
            ini.close();
        }
        IniProfile settings(locations);
        settings.setFileName(settingsFileName(locations));
        sheet = std::make_unique<Sheet>(readStartupSettings(settings), programsDir(locations));
        sheet->settingsFileName = settings.FileName();
        form = std::make_unique<MainWindow>(*sheet, programFolder(locations));
    }

    template<typename T>
    T *child(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
};

// Types text the way an input method commits it: one key event carrying the characters.
inline void type(QWidget *field, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}

} // namespace velquon
