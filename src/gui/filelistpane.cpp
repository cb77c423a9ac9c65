#include "filelistpane.h"

#include "commandrunner.h"
#include "entrypanel.h"
#include "windowtexts.h"

#include "files/sheetcommands.h"
#include "sheet/sheet.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

namespace velquon {

FileListPane::FileListPane(Sheet &sheet,
                           UserDialogs &dialogs,
                           const QString &folder,
                           QWidget *panel)
    : QObject(panel)
    , m_sheet(sheet)
    , m_dialogs(dialogs)
{
    m_fileListLabel = EntryPanel::addLabel(panel, texts::kFileListLabel, 576, 8);
    fileList = new QListWidget(panel);
    fileList->setObjectName(QStringLiteral("fileList"));
    fileList->setGeometry(576, 24, 121, 257);
    m_folder = folder;
    reload();
    // A pick is a selection by mouse or arrow keys. Keyboard focus alone only makes an
    // entry current, which selects nothing.
    connect(fileList, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> picked = fileList->selectedItems();
        if (m_showingHeldSheet || picked.isEmpty())
            return;
        const QString path = picked.first()->data(Qt::UserRole).toString();
        bool switched = false;
        runCommand(m_dialogs, [&] { switched = switchToListedSheet(m_sheet, m_dialogs, path); });
        onPicked(switched);
    });
}

void FileListPane::reload()
{
    m_showingHeldSheet = true;
    fileList->clear();
    QFileIconProvider icons;
    for (const QString &path : sheetFileList(m_folder)) {
        const QFileInfo info(path);
        auto *item = new QListWidgetItem(icons.icon(info), info.fileName(), fileList);
        item->setData(Qt::UserRole, path);
    }
    m_showingHeldSheet = false;
    showHeldSheet();
}

void FileListPane::showHeldSheet()
{
    // After a cancelled or failed switch the picked entry must not stay selected: it could
    // not be picked again, and it does not name the sheet in the table.
    QListWidgetItem *held = nullptr;
    for (int i = 0; i < fileList->count() && !held; ++i) {
        if (fileList->item(i)->data(Qt::UserRole).toString() == m_sheet.sheetFileName)
            held = fileList->item(i);
    }
    m_showingHeldSheet = true;
    if (held)
        fileList->setCurrentItem(held);
    else
        fileList->clearSelection();
    m_showingHeldSheet = false;
}

void FileListPane::setShown(bool shown)
{
    m_fileListLabel->setVisible(shown);
    fileList->setVisible(shown);
}

} // namespace velquon
