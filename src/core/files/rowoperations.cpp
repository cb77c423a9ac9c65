#include "rowoperations.h"

#include "platform/userdialogs.h"
#include "sheet/sheet.h"

#include <QList>

#include <algorithm>

namespace velquon {

namespace {

const char16_t kTooManyArchers[] = u"これ以上選手を追加できません（最大999人）";

// Archers the table shows; the count field and the table disagree at start-up.
int shownArchers(const Sheet &sheet)
{
    return std::max(sheet.SpinEdit4.value(), sheet.StrSortGrid1.rowCount() - 1);
}

void refuseMoreArchers(UserDialogs &dialogs)
{
    showMessage(dialogs, QString(), QString::fromUtf16(kTooManyArchers));
}

// An empty row at the current row, loaded into the panel by its selection.
void insertArcherRow(Sheet &sheet)
{
    sheet.StrSortGrid1.InsertRow(sheet.StrSortGrid1.row());
}

void raiseArcherCount(Sheet &sheet, int by)
{
    sheet.SpinEdit4.setValue(sheet.SpinEdit4.value() + by);
}

} // namespace

void N13Click(Sheet &sheet, UserDialogs &dialogs)
{
    if (shownArchers(sheet) >= MaxArchers) {
        refuseMoreArchers(dialogs);
        return;
    }
    insertArcherRow(sheet);
    raiseArcherCount(sheet, 1);
}

void N14Click(Sheet &sheet)
{
    if (sheet.SpinEdit4.value() < 2)
        return;
    TSortGrid &table = sheet.StrSortGrid1;
    const int row = table.row();
    table.DeleteRow(row);
    raiseArcherCount(sheet, -1);
    table.setRow(std::min(row, table.rowCount() - 1));
}

void N24Click(Sheet &sheet, UserDialogs &dialogs, TeamDialog &dialog)
{
    dialog.clear();
    const std::optional<TeamEntries> entries = dialog.runModal();
    if (!entries)
        return;

    QList<int> filled;
    for (int k = 0; k < TeamEntries::PairCount; ++k) {
        if (!entries->bibs[k].isEmpty() || !entries->names[k].isEmpty())
            filled.append(k);
    }
    // The pairs on top of the dialog are the ones that fit.
    const int fit = std::clamp(MaxArchers - shownArchers(sheet), 0, int(filled.size()));
    // Each pair goes in above the one inserted before it, so the last pairs go in first.
    for (int i = fit - 1; i >= 0; --i) {
        const int k = filled[i];
        insertArcherRow(sheet);
        sheet.Edit2.setText(entries->bibs[k]);
        sheet.Edit1.setText(entries->names[k]);
        sheet.Edit3.setText(entries->teamName);
        raiseArcherCount(sheet, 1);
    }
    if (fit < filled.size())
        refuseMoreArchers(dialogs);
}

} // namespace velquon
