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
    return std::max(sheet.archerCountField.value(), sheet.scoreTable.rowCount() - 1);
}

void refuseMoreArchers(UserDialogs &dialogs)
{
    showMessage(dialogs, QString(), QString::fromUtf16(kTooManyArchers));
}

// An empty row at the current row, loaded into the panel by its selection.
void insertArcherRow(Sheet &sheet)
{
    sheet.scoreTable.insertRow(sheet.scoreTable.row());
}

void raiseArcherCount(Sheet &sheet, int by)
{
    sheet.archerCountField.setValue(sheet.archerCountField.value() + by);
}

} // namespace

void insertArcher(Sheet &sheet, UserDialogs &dialogs)
{
    if (shownArchers(sheet) >= MaxArchers) {
        refuseMoreArchers(dialogs);
        return;
    }
    insertArcherRow(sheet);
    raiseArcherCount(sheet, 1);
}

void deleteArcher(Sheet &sheet)
{
    if (sheet.archerCountField.value() < 2)
        return;
    SortGrid &table = sheet.scoreTable;
    const int row = table.row();
    table.deleteRow(row);
    raiseArcherCount(sheet, -1);
    table.setRow(std::min(row, table.rowCount() - 1));
}

void insertTeam(Sheet &sheet, UserDialogs &dialogs, TeamDialog &dialog)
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
        sheet.bibField.setText(entries->bibs[k]);
        sheet.nameField.setText(entries->names[k]);
        sheet.affiliationField.setText(entries->teamName);
        raiseArcherCount(sheet, 1);
    }
    if (fit < filled.size())
        refuseMoreArchers(dialogs);
}

} // namespace velquon
