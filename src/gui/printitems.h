#pragma once

#include "publish/gridprinter.h"

#include <QObject>

class QTableView;
class QWidget;

namespace velquon {

class Printer;
class Sheet;
class UserDialogs;

// The 印刷, 印刷プレビュー and PDFファイルに出力 items: the score table laid out by the grid
// printer with its defaults (no handlers attached), on the desktop's default printer, in a
// preview dialog, or into a PDF file the operator names. Pages are measured at the table's
// own resolution and font.
class PrintItems : public QObject
{
    Q_OBJECT

public:
    PrintItems(Sheet &sheet, UserDialogs &dialogs, QTableView *scoreTable, QWidget *window);

    // Tests replace the desktop's default printer with a double; null gives it back.
    void setPrinter(Printer *printer);

    void printTable();
    void previewPrint();
    void printToPdfFile();

private:
    QSize tableDpi() const;

    UserDialogs &m_dialogs;
    QTableView *scoreTable;
    QWidget *m_window;
    GridPrinter m_gridPrinter;
    Printer *m_printer = nullptr;
};

} // namespace velquon
