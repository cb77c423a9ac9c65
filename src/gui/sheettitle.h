#pragma once

#include <QObject>

class QWidget;

namespace velquon {

class Sheet;

// The window's title: "Velquon - NAME.csv" after the sheet's file, with "*" while the table
// holds changes that file does not (from the first change after an Open, a Save or New).
class SheetTitle : public QObject
{
    Q_OBJECT

public:
    SheetTitle(Sheet &sheet, QWidget *window);

    // A cell or the layout of the score table changed.
    void changed();
    // The table now equals its file (opened, switched to, saved) or is a new sheet.
    void clean();
    // The file's name as the title shows it; empty for a sheet never saved or opened.
    QString fileName() const;
    void show();
    // The shared tournament's name, shown after the file ("共有: NAME"); empty when none.
    void setShared(const QString &tournament);

private:
    Sheet &m_sheet;
    QWidget *m_window;
    bool m_unsaved = false;
    QString m_shared;
};

} // namespace velquon
