#include "application.h"

#include "windowfont.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velquon {

void setUpApplication(QApplication &app)
{
    app.setApplicationName(QStringLiteral("velquon"));
    app.setWindowIcon(QIcon(QStringLiteral(":/velquon.png")));
    app.setFont(windowFont());
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese),
                         QStringLiteral("qtbase"),
                         QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace velquon
