/*
 * Lets the user reorder one group of tied archers. Each list item carries its index into the
 * ShootOff passed in. The up and down buttons, the place field and drag-and-drop all move list
 * items, and order() reads the list back through those indices. The place field follows the
 * current row, so it shows the selected archer's 1-based place, and every button move goes through
 * moveSelected.
 */
#include "shootoffdialog.h"

#include "dialogparts.h"

#include "text/cp932.h"

#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

namespace velquon {

namespace {

const QString kCaption = QStringLiteral("順位決定戦の結果");
const QString kHint = QStringLiteral("同順位（%1 位）の選手を決定戦の順に並べてください");
const QString kPlaceLabel = QStringLiteral("選んだ選手を");
const QString kPlaceAfter = QStringLiteral("番目に");
const QString kUp = QStringLiteral("↑");
const QString kDown = QStringLiteral("↓");
constexpr int kWidth = 320;

QString archerText(const ShootOffArcher &archer)
{
    return fromCp932(archer.bib) + QStringLiteral("　") + fromCp932(archer.name);
}

} // namespace

ShootOffDialog::ShootOffDialog(const ShootOff &archers, int rank, QWidget *parent)
    : QDialog(parent, kFixedDialogFlags)
    , m_archers(archers)
{
    setObjectName(QStringLiteral("shootOffDialog"));
    setWindowTitle(kCaption);
    const int count = int(archers.order.size());
    // The list is at most ten rows tall, 20 pixels a row plus 6, and further archers scroll. For
    // example, 3 archers give 66 and 15 give 206.
    const int listHeight = std::min(count, 10) * 20 + 6;
    // The extra 110 pixels hold the hint above the list and the place row and buttons below it.
    setFixedSize(kWidth, listHeight + 110);

    auto *hint = new QLabel(kHint.arg(rank), this);
    hint->setGeometry(8, 8, kWidth - 16, 20);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("shootOffList"));
    m_list->setGeometry(8, 32, kWidth - 60, listHeight);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    for (int i = 0; i < count; ++i) {
        auto *item = new QListWidgetItem(archerText(archers.order[i]), m_list);
        // The stored index maps the item back to its archer in m_archers, whatever position drag
        // or the buttons give it later.
        item->setData(Qt::UserRole, i);
    }
    m_list->setCurrentRow(0);

    const int right = kWidth - 44;
    // Moving up from row 0 asks for place -1, and moving down from the last row asks for place
    // count; moveSelected ignores both.
    connect(addDialogButton(this, "shootOffUpButton", kUp, {right, 32, 36, 25}),
            &QPushButton::clicked,
            this,
            [this] { moveSelected(m_list->currentRow() - 1); });
    connect(addDialogButton(this, "shootOffDownButton", kDown, {right, 61, 36, 25}),
            &QPushButton::clicked,
            this,
            [this] { moveSelected(m_list->currentRow() + 1); });

    const int row = 40 + listHeight;
    auto *before = new QLabel(kPlaceLabel, this);
    before->setGeometry(8, row, 90, 22);
    m_place = new QSpinBox(this);
    m_place->setObjectName(QStringLiteral("shootOffPlaceField"));
    // Places are 1-based, so the range runs from 1 to the number of tied archers.
    m_place->setRange(1, count);
    m_place->setGeometry(100, row, 50, 22);
    auto *after = new QLabel(kPlaceAfter, this);
    after->setGeometry(156, row, 50, 22);
    connect(addDialogButton(
                    this, "shootOffPlaceButton", QStringLiteral("移動"), {210, row, 60, 24}),
            &QPushButton::clicked,
            this,
            [this] { moveSelected(m_place->value() - 1); });
    // A row of -1, meaning no selection, leaves the place field as it was.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int current) {
        if (current >= 0)
            m_place->setValue(current + 1);
    });

    const int buttons = row + 34;
    connect(addDialogButton(this, "okButton", kOkCaption, {kWidth - 176, buttons, 80, 25}),
            &QPushButton::clicked,
            this,
            &QDialog::accept);
    connect(addDialogButton(this, "cancelButton", kCancelCaption, {kWidth - 88, buttons, 80, 25}),
            &QPushButton::clicked,
            this,
            &QDialog::reject);
}

void ShootOffDialog::moveSelected(int place)
{
    const int from = m_list->currentRow();
    // Nothing moves without a selection, to a place outside the list, or onto the item's own row.
    if (from < 0 || place < 0 || place >= m_list->count() || place == from)
        return;
    QListWidgetItem *item = m_list->takeItem(from);
    // After takeItem the list is one item shorter, yet inserting at place still leaves the item at
    // index place. For example, moving row 0 of A,B,C to place 2 gives B,C,A.
    m_list->insertItem(place, item);
    // Reselecting the moved item also updates the place field through currentRowChanged.
    m_list->setCurrentRow(place);
}

ShootOff ShootOffDialog::order() const
{
    ShootOff shootOff;
    for (int i = 0; i < m_list->count(); ++i)
        shootOff.order.push_back(m_archers.order[m_list->item(i)->data(Qt::UserRole).toInt()]);
    return shootOff;
}

} // namespace velquon
