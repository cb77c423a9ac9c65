#pragma once

#include "filehelpers.h"
#include "scripteddialogs.h"
#include "test_sheet_fixture.h"

#include <QTemporaryDir>

namespace velquon::test {

// A sheet with scripted dialogs and a folder for sheet files.
class FilesFixture : public SheetFixture
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    static void write(const QString &fileName, const QByteArray &bytes)
    {
        writeFile(fileName, bytes);
    }
    static QByteArray read(const QString &fileName) { return readFile(fileName); }

    // Archer r of a written sheet: bib r, name "name<r>", Hits 100 + r, 10s r % 7, Xs 1,
    // ends of 5, a remark.
    static QList<QByteArray> archer(int r)
    {
        QList<QByteArray> fields(TableCol::Count);
        fields[TableCol::Bib] = QByteArray::number(r);
        fields[TableCol::Name] = "name" + QByteArray::number(r);
        fields[TableCol::Affiliation] = "club" + QByteArray::number(r % 3);
        fields[TableCol::Total] = "120";
        for (int d = 1; d <= DistanceCount; ++d) {
            fields[TableCol::subtotal(d)] = "30";
            for (int e = 1; e <= EndsPerDistance; ++e)
                fields[TableCol::end(d, e)] = "5";
        }
        fields[TableCol::Hits] = QByteArray::number(100 + r % 40);
        fields[TableCol::Tens] = QByteArray::number(r % 7);
        fields[TableCol::Xs] = "1";
        fields[TableCol::Remark1] = "r" + QByteArray::number(r);
        return fields;
    }

    // A sheet file as the program writes it: header texts "H0".."H37", then the archers;
    // edit may change an archer's fields.
    static QByteArray sheetFile(int archers,
                                const std::function<void(int, QList<QByteArray> &)> &edit = {})
    {
        QList<QByteArray> header;
        for (int c = 0; c < TableCol::Count; ++c)
            header.append("H" + QByteArray::number(c));
        QByteArray content = header.join(',') + "\r\n";
        for (int r = 1; r <= archers; ++r) {
            QList<QByteArray> fields = archer(r);
            if (edit)
                edit(r, fields);
            content += fields.join(',') + "\r\n";
        }
        return content;
    }

    QString sheetAt(const QString &name, int archers)
    {
        const QString fileName = path(name);
        write(fileName, sheetFile(archers));
        return fileName;
    }

    QList<QList<QByteArray>> tableCells() const
    {
        QList<QList<QByteArray>> rows;
        for (int r = 0; r < sheet.scoreTable.rowCount(); ++r)
            rows.append(sheet.scoreTable.rowTexts(r));
        return rows;
    }

    // A path whose file cannot be created, also by root: its folder is a regular file.
    QString uncreatable(const QString &name)
    {
        write(path("plain-file"), "x");
        return path("plain-file/" + name);
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
};

} // namespace velquon::test
