#include "application.h"

#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    velquon::setUpApplication(app);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velquon"));
    window.show();
    return app.exec();
}
