#include "application.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velquon {

void setUpApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral("velquon"));
    app.setApplicationDisplayName(QStringLiteral("Velquon"));
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace velquon
