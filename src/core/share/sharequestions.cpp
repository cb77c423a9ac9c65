/*
 * Builds the Japanese question shown for a sharing conflict and asks the operator about each
 * conflict a session holds. cellName names the cell by the archer's bib and name (or as a distance
 * label) and by its column, shown quotes a value or marks it as blank, and conflictQuestion
 * combines them with this station's new value and the other station's value. askConflicts always
 * asks about the front conflict and resolves index 0, so each answer removes one conflict until
 * none are left.
 */
#include "sharequestions.h"

#include "platform/userdialogs.h"
#include "share/sharesession.h"
#include "sheet/sheet.h"
#include "text/cp932.h"

namespace velquon {

namespace {

// What the operator knows the cell by: the archer's bib and name, and the column's header.
QString cellName(const Sheet &sheet, const PendingConflict &conflict)
{
    const ShareChange &mine = conflict.mine;
    // The labels row keeps distance d in column d - 1, so col 0 is named as distance 1.
    if (mine.archer == LabelsRowId)
        return QStringLiteral("距離%1の名前").arg(mine.col + 1);
    const SortGrid &table = sheet.scoreTable;
    // Kept when no data row carries the archer's tag, that is, when the archer is no longer in the
    // table.
    QString archer = QStringLiteral("（削除された選手）");
    for (int r = table.fixedRows(); r < table.rowCount(); ++r) {
        if (table.rowTag(r) == mine.archer) {
            archer = QStringLiteral("ゼッケン %1 %2")
                             .arg(fromCp932(table.cell(TableCol::Bib, r)),
                                  fromCp932(table.cell(TableCol::Name, r)));
            break;
        }
    }
    // The remarks have no header: they go by the name the ranking menu gives them.
    QString column = fromCp932(table.cell(mine.col, 0));
    // Row 0 holds the headers. An empty header gives remarks their menu name and any other column
    // its 1-based number, so col 4 reads as column 5.
    if (column.isEmpty() && mine.col >= TableCol::Remark1 && mine.col <= TableCol::Remark3)
        column = QStringLiteral("備考-%1").arg(mine.col - TableCol::Remark1 + 1);
    else if (column.isEmpty())
        column = QStringLiteral("%1列目").arg(mine.col + 1);
    return archer + QStringLiteral(" の「%1」").arg(column);
}

QString shown(const QByteArray &value)
{
    // An empty value gets its own wording, so a blank cell can be told apart from a value.
    return value.isEmpty() ? QStringLiteral("（空欄）")
                           : QStringLiteral("「%1」").arg(fromCp932(value));
}

} // namespace

QString conflictQuestion(const Sheet &sheet, const PendingConflict &conflict)
{
    return QStringLiteral("%1 は別の端末でも変更されました。\n"
                          "この端末の値：%2\n別の端末の値：%3\n\n"
                          "この端末の値を残しますか？\n"
                          "（いいえ：別の端末の値にします。どちらの値も履歴に残ります）")
            .arg(cellName(sheet, conflict), shown(conflict.mine.newValue), shown(conflict.theirs));
}

void askConflicts(ShareSession &session, const Sheet &sheet, UserDialogs &dialogs)
{
    while (!session.conflicts().empty()) {
        const bool keepMine = confirm(dialogs, conflictQuestion(sheet, session.conflicts().front()))
                              == DialogButton::Yes;
        session.resolve(0, keepMine);
    }
}

} // namespace velquon
