#include "application.h"
#include "program.h"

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

    Program program;
    program.start();
    return app.exec();
}
