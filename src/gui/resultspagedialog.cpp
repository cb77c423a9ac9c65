/*
 * Shows a fixed-size dialog that writes the score table as an HTML results page. It has a title
 * field, a layout list, two action buttons, an output path field and a folder tree. The title is
 * checked against code page 932 as it is typed. Choosing a folder in the tree rewrites the path
 * field. publish gathers the title bytes, the layout row, the path and the folder into a
 * ResultsPageChoice. It then either writes the page or, for the browser button, calls
 * showResultsPage with the shell. A Failure thrown by either call is shown as an error, and
 * onWritten runs only when nothing was thrown.
 */
#include "resultspagedialog.h"

#include "platform/userdialogs.h"
#include "publish/resultspage.h"
#include "text/cp932.h"
#include "text/failure.h"
#include "windowtexts.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>

#include <optional>

namespace velquon {

namespace {

const QString kCaption = QStringLiteral("HTML");
const QString kTitleLabel = QStringLiteral("タイトル");
const QString kCreateButton = QStringLiteral("HTMLファイルの作成");
const QString kBrowserButton = QStringLiteral("ブラウザで表示");
const QString kNotCp932Title
        = QStringLiteral("この文字はHTMLファイルに書けません（シフトJISにない文字です）");

} // namespace

ResultsPageDialog::ResultsPageDialog(Sheet &sheet,
                                     UserDialogs &dialogs,
                                     Shell &shell,
                                     const QString &programFolder,
                                     QWidget *parent)
    : QDialog(parent)
    , m_sheet(sheet)
    , m_dialogs(dialogs)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("resultsPageDialog"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // Every widget is placed with absolute geometry inside this 520 by 295 size, so moving or
    // resizing one means checking the coordinates of the others.
    setFixedSize(520, 295);

    auto *titleLabel = new QLabel(kTitleLabel, this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setGeometry(8, 8, 56, 21);
    m_titleField = new QLineEdit(this);
    m_titleField->setObjectName(QStringLiteral("titleField"));
    m_titleField->setGeometry(64, 8, 448, 21);
    // The page is code page 932: a character it cannot hold is refused where it is typed.
    connect(m_titleField, &QLineEdit::textEdited, this, [this](const QString &text) {
        QByteArray bytes;
        // The title is accepted only if the whole text converts. setText does not emit textEdited,
        // so putting back the last accepted title does not run this check again.
        if (toCp932(text, &bytes)) {
            m_acceptedTitle = text;
            return;
        }
        // The field goes back to the last accepted text as a whole, not to the text before this
        // single edit.
        m_titleField->setText(m_acceptedTitle);
        showMessage(m_dialogs, texts::kTitle, kNotCp932Title);
    });

    m_layoutList = new QListWidget(this);
    m_layoutList->setObjectName(QStringLiteral("layoutList"));
    m_layoutList->setGeometry(8, 36, 504, 114);
    m_layoutList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_layoutList->addItems(resultsPageLayoutNames());
    m_layoutList->setCurrentRow(0);

    m_createButton = new QPushButton(kCreateButton, this);
    m_createButton->setObjectName(QStringLiteral("createPageButton"));
    m_createButton->setGeometry(8, 158, 150, 25);
    // With auto-default off, pressing Enter in the title or path field does not start a write.
    m_createButton->setAutoDefault(false);
    connect(m_createButton, &QPushButton::clicked, this, [this] { publish(false); });
    m_browserButton = new QPushButton(kBrowserButton, this);
    m_browserButton->setObjectName(QStringLiteral("showInBrowserButton"));
    m_browserButton->setGeometry(166, 158, 150, 25);
    m_browserButton->setAutoDefault(false);
    connect(m_browserButton, &QPushButton::clicked, this, [this] { publish(true); });

    m_pathField = new QLineEdit(this);
    m_pathField->setObjectName(QStringLiteral("pathField"));
    m_pathField->setGeometry(8, 191, 504, 21);
    m_pathField->setText(defaultResultsPagePath(programFolder));
    m_folder = programFolder;

    m_folders = new QFileSystemModel(this);
    // The tree lists only folders and drives, without the dot entries.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QDir::rootPath());
    m_folderTree = new QTreeView(this);
    m_folderTree->setObjectName(QStringLiteral("folderTree"));
    m_folderTree->setGeometry(8, 218, 504, 69);
    m_folderTree->setModel(m_folders);
    m_folderTree->setHeaderHidden(true);
    // Only the name column stays visible. Every other column the model offers is hidden.
    for (int col = 1; col < m_folders->columnCount(); ++col)
        m_folderTree->hideColumn(col);
    connect(m_folderTree->selectionModel(),
            &QItemSelectionModel::currentChanged,
            this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    folderChanged(m_folders->filePath(current));
            });
    // The model reads folders in the background: once the shown folder's parents are read,
    // the tree opens down to it.
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        // A loaded folder that is a prefix of m_folder is one of its parents. For example, with
        // m_folder C:/a/b, loading C:/a scrolls the tree again so the current entry comes into
        // view.
        if (m_folder.startsWith(loaded))
            m_folderTree->scrollTo(m_folderTree->currentIndex());
    });
    // If the index is valid, setting it as current emits currentChanged. folderChanged then
    // rewrites the path field, which is why m_pathField and m_folder are set before this call.
    showFolder(programFolder);
}

void ResultsPageDialog::showFolder(const QString &folder)
{
    const QModelIndex index = m_folders->index(folder);
    m_folderTree->setCurrentIndex(index);
    m_folderTree->scrollTo(index);
}

void ResultsPageDialog::folderChanged(const QString &folder)
{
    m_folder = folder;
    // outputPathInFolder gets both the new folder and the field's current text, so text typed in
    // the path field takes part in the new path.
    m_pathField->setText(outputPathInFolder(folder, m_pathField->text()));
}

void ResultsPageDialog::publish(bool openInBrowser)
{
    ResultsPageChoice choice;
    // The title was kept convertible while it was typed, so the result of the conversion is not
    // checked here. The layout is the list's row index.
    toCp932(m_titleField->text(), &choice.title);
    choice.layout = m_layoutList->currentRow();
    choice.path = m_pathField->text();
    choice.folder = m_folder;

    std::optional<QString> failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (openInBrowser)
            showResultsPage(m_sheet, choice, m_shell);
        else
            writeResultsPage(m_sheet, choice);
    } catch (const Failure &e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    // The error box opens only after the busy cursor is restored, so the operator does not answer
    // it under a wait cursor.
    if (failure)
        showError(m_dialogs, *failure);
    else if (onWritten)
        onWritten(choice.path);
}

} // namespace velquon
