/*
 * Builds the window title from three pieces of state: the sheet's file name, an unsaved mark and
 * the shared tournament's name. changed, clean and setShared each update one piece, then call
 * show, which rebuilds the whole title from all three.
 */
#include "sheettitle.h"

#include "windowtexts.h"

#include "files/sheetcommands.h"
#include "sheet/sheet.h"

#include <QFileInfo>
#include <QWidget>

namespace velquon {

SheetTitle::SheetTitle(Sheet &sheet, QWidget *window)
    : QObject(window)
    , m_sheet(sheet)
    , m_window(window)
{}

void SheetTitle::changed()
{
    // Only the first change after clean sets the mark and redraws the title; later changes leave
    // both as they are.
    if (m_unsaved)
        return;
    m_unsaved = true;
    show();
}

void SheetTitle::clean()
{
    m_unsaved = false;
    show();
}

QString SheetTitle::fileName() const
{
    const QString &name = m_sheet.sheetFileName;
    if (name.isEmpty())
        return {};
    // An opened sheet is its own file; a saved one went to the name with ".csv" added.
    return QFileInfo(QFileInfo(name).isFile() ? name : saveTarget(name)).fileName();
}

void SheetTitle::show()
{
    const QString file = fileName();
    // For example, a sheet opened from "a.csv", then changed and shared as tournament "T", gives
    // kTitle + " - a.csv * [共有: T]".
    QString title = file.isEmpty() ? texts::kTitle : texts::kTitle + QStringLiteral(" - ") + file;
    if (m_unsaved)
        title += QStringLiteral(" *");
    if (!m_shared.isEmpty())
        title += QStringLiteral(" [共有: %1]").arg(m_shared);
    m_window->setWindowTitle(title);
}

void SheetTitle::setShared(const QString &tournament)
{
    m_shared = tournament;
    show();
}

} // namespace velquon
