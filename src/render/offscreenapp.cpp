#include "offscreenapp.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace velquon {

namespace {

// Qt wants a private runtime folder and complains on standard error when a batch job's
// environment names none: give it a fresh one of its own for the life of the program.
void ensureRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/velquon-runtime-XXXXXX"));
    if (folder.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
}

} // namespace

void ensureOffscreenApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ensureRuntimeFolder();
    // QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "velquon-cli";
    static char *argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = std::make_unique<QApplication>(argc, argv);
}

} // namespace velquon
