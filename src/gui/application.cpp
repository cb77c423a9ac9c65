/*
 * Registers the compiled-in resources and applies application-wide setup: the name, the window
 * icon from those resources, the window font and Qt's Japanese base translations.
 */
#include "application.h"

#include "windowfont.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Q_INIT_RESOURCE declares its function at global scope.
static void initVelquonResources()
{
    Q_INIT_RESOURCE(velquon);
}

namespace velquon {

void registerResources()
{
    initVelquonResources();
}

void setUpApplication(QApplication &app)
{
    // Registration must come first, or ":/velquon.png" would not be found when the icon loads.
    registerResources();
    app.setApplicationName(QStringLiteral("velquon"));
    app.setWindowIcon(QIcon(QStringLiteral(":/velquon.png")));
    app.setFont(windowFont());
    // The translator is parented to the application so it lives as long as the application. It is
    // installed only when the qtbase Japanese file loads.
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese),
                         QStringLiteral("qtbase"),
                         QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace velquon
