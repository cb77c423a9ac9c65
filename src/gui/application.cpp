#include "application.h"

#include <QFont>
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
    registerResources();
    app.setApplicationName(QStringLiteral("velquon"));
    app.setWindowIcon(QIcon(QStringLiteral(":/velquon.png")));
    // The window font; IPA P Gothic is the metric-compatible stand-in the set-up installs.
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"),
                      QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAGothic")});
    app.setFont(font);
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese),
                         QStringLiteral("qtbase"),
                         QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace velquon
