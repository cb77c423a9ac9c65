/*
 * Tests reading registration lists and turning them into table rows. EntryList parses text or
 * bytes into rows of fields and guesses the separator. detectEncoding and readEntryListFile choose
 * the encoding, and lists past the byte, row or column bounds are refused. guessColumnMapping and
 * parseColumnMapping map list columns to the entry fields, and columnChoices labels those columns.
 * previewImport gives each list row a verdict against the current table without writing anything.
 * applyImport then writes the rows taken, asking to save first when the mode replaces the table.
 */
#include "entrylistfile.h"
#include "exchange/columnmapping.h"
#include "exchange/entrylist.h"
#include "exchange/importpreview.h"
#include "filehelpers.h"
#include "scripteddialogs.h"
#include "sheet/sheet.h"
#include "test_sheet_fixture.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velquon::test {
namespace {

// A registration list as a spreadsheet saves it: a header row, Japanese names (髙 from the
// IBM rows), a quoted field.
const QString kList = QString::fromUtf8("ゼッケン,氏名,所属,備考\r\n"
                                        "101,山田 太郎,東京アーチェリークラブ,\r\n"
                                        "102,髙橋 花子,\"大阪弓道会\",初出場\r\n"
                                        "103,佐藤 一郎,名古屋洋弓部,\r\n");

// Encodes text in the named encoding, with a byte order mark when bom is set.
QByteArray encoded(const QString &text, const char *encoding, bool bom)
{
    QStringEncoder encoder(encoding,
                           bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

// Rows as the list holds them, for comparing whole lists.
QList<QStringList> rowsOf(const EntryList &list)
{
    QList<QStringList> rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList fields;
        // fieldCount is per row, so rows of different lengths compare as they are.
        for (int c = 0; c < list.fieldCount(r); ++c)
            fields << list.field(r, c).toString();
        rows << fields;
    }
    return rows;
}

// One encoding of kList and the name that both detectEncoding and the read list must report.
struct EncodingCase
{
    const char *name;
    QByteArray bytes;
    const char *detected;
};

class EntryListEncoding : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(EntryListEncoding, IsDetectedAndReadsTheSameRows)
{
    const EncodingCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    // The bytes go through a real file, so readEntryListFile's own detection is tested as well as
    // detectEncoding.
    writeFile(path, c.bytes);

    EXPECT_EQ(detectEncoding(c.bytes), QString::fromLatin1(c.detected));
    const EntryList list = readEntryListFile(path);
    EXPECT_EQ(list.encoding(), QString::fromLatin1(c.detected));
    // Every encoding must give the same rows as parsing kList with no encoding step at all.
    const QList<QStringList> expected = rowsOf(EntryList::fromText(kList));
    EXPECT_EQ(rowsOf(list), expected);
    ASSERT_EQ(list.rowCount(), 4);
    // Row 2 is the second archer after the header, and the quotes around the team are gone.
    EXPECT_EQ(list.field(2, 1), QString::fromUtf8("髙橋 花子"));
    EXPECT_EQ(list.field(2, 2), QString::fromUtf8("大阪弓道会"));
}

// UTF-8 with and without a BOM, UTF-16 in both byte orders with a BOM, and cp932 bytes detected as
// Shift_JIS.
INSTANTIATE_TEST_SUITE_P(
        Exchange,
        EntryListEncoding,
        ::testing::Values(EncodingCase{"Utf8Bom", encoded(kList, "UTF-8", true), "UTF-8"},
                          EncodingCase{"Utf8", encoded(kList, "UTF-8", false), "UTF-8"},
                          EncodingCase{"Utf16LeBom", encoded(kList, "UTF-16LE", true), "UTF-16LE"},
                          EncodingCase{"Utf16BeBom", encoded(kList, "UTF-16BE", true), "UTF-16BE"},
                          EncodingCase{"ShiftJis", cp932(kList), "Shift_JIS"}),
        [](const auto &info) { return std::string(info.param.name); });

TEST(EntryListText, SplitsQuotedFieldsTabsAndEveryLineEnd)
{
    // Quotes hold separators, line ends and doubled quotes; CR LF, LF and CR each end a row;
    // a trailing separator gives an empty last field; no empty row after the last line end.
    const EntryList csv = EntryList::fromText(
            QString::fromUtf8("a,\"b,c\",\"say \"\"hi\"\"\"\nd,\"two\nlines\",\re,f,\r\n"));
    EXPECT_EQ(csv.separator(), u',');
    // The CR after "lines", ends row 2 with an empty field, and the CR LF after "f," ends row 3
    // without adding a fourth row.
    EXPECT_EQ(rowsOf(csv),
              (QList<QStringList>{
                      {"a", "b,c", "say \"hi\""}, {"d", "two\nlines", ""}, {"e", "f", ""}}));
    // columnCount is the widest row, and a field past a row's end reads as an empty string.
    EXPECT_EQ(csv.columnCount(), 3);
    EXPECT_EQ(csv.field(0, 7), QString());

    // Cells pasted from a spreadsheet: tab-separated, commas are text.
    const EntryList pasted
            = EntryList::fromText(QString::fromUtf8("1\t山田, 太郎\t東京\n2\t\t大阪"));
    // With tab separators, the comma in the name is plain text and an empty tab field stays an
    // empty field.
    EXPECT_EQ(pasted.separator(), u'\t');
    EXPECT_EQ(rowsOf(pasted),
              (QList<QStringList>{{"1", QString::fromUtf8("山田, 太郎"), QString::fromUtf8("東京")},
                                  {"2", "", QString::fromUtf8("大阪")}}));

    // Empty text gives no rows; an unclosed quote takes the rest of the text as its field.
    EXPECT_EQ(EntryList::fromText(QString()).rowCount(), 0);
    EXPECT_EQ(rowsOf(EntryList::fromText(QStringLiteral("\"open"))),
              (QList<QStringList>{{"open"}}));
}

TEST(EntryListText, RefusesHostileListsAsAWhole)
{
    const QString wide = QString(MaxEntryColumns, u',');       // 1001 fields
    const QString longList = QString(MaxEntryRows + 1, u'\n'); // 100001 rows
    const QByteArray large(MaxEntryListBytes + 1, 'a');
    // The largest list allowed: MaxEntryColumns fields in the first row and, since no row follows
    // the last line end, exactly MaxEntryRows rows.
    const QString atLimits = QString(MaxEntryColumns - 1, u',') + QString(MaxEntryRows, u'\n');

    EXPECT_THROW(EntryList::fromText(wide), EntryListRefused);
    EXPECT_THROW(EntryList::fromText(longList), EntryListRefused);
    // fromBytes checks the byte size and throws EntryListTooLarge for it; an unknown encoding name
    // is refused.
    EXPECT_THROW(EntryList::fromBytes(large, QStringLiteral("UTF-8")), EntryListTooLarge);
    EXPECT_THROW(EntryList::fromBytes("a", QStringLiteral("no-such-encoding")), EntryListRefused);
    const EntryList full = EntryList::fromText(atLimits);
    EXPECT_EQ(full.rowCount(), MaxEntryRows);
    EXPECT_EQ(full.columnCount(), MaxEntryColumns);

    // The refusal message names the 1000-column bound.
    try {
        EntryList::fromText(wide);
    } catch (const EntryListRefused &refused) {
        EXPECT_EQ(refused.message(),
                  QString::fromUtf8("参加者リストの列数が多すぎます（最大1000列）"));
    }

    // A file beyond the bound is refused before it is read; a folder or a missing file
    // cannot be opened.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    writeFile(path, large);
    EXPECT_THROW(readEntryListFile(path), EntryListTooLarge);
    EXPECT_THROW(readEntryListFile(dir.path()), FileOpenError);
    EXPECT_THROW(readEntryListFile(dir.filePath(QStringLiteral("none.csv"))), FileOpenError);
}

// The first row of a list, the column expected for each entry field in order, with -1 where none
// fits, and whether that row counts as a header.
struct MappingCase
{
    const char *name;
    const char *firstRow;
    std::array<int, EntryFieldCount> columns;
    bool header;
};

class ColumnMappingGuess : public ::testing::TestWithParam<MappingCase>
{
};

TEST_P(ColumnMappingGuess, ReadsTheHeaderRow)
{
    const MappingCase &c = GetParam();
    // A data row of six fields follows, so every column exists whether or not the first row is a
    // header.
    const ColumnMapping mapping = guessColumnMapping(
            EntryList::fromText(QString::fromUtf8(c.firstRow) + QStringLiteral("\n1,2,3,4,5,6")));
    EXPECT_EQ(mapping.columns, c.columns);
    EXPECT_EQ(mapping.headerRow, c.header);
}

// FormExport takes column 2 for the name and leaves the timestamp and phone columns unmapped. A
// first row of data is no header even with a full-width digit or a word like "Team", and gives the
// order 0, 1, 2.
INSTANTIATE_TEST_SUITE_P(
        Exchange,
        ColumnMappingGuess,
        ::testing::Values(
                MappingCase{"Sheet", "ゼッケン,氏　名,所　属", {0, 1, 2, -1, -1, -1}, true},
                MappingCase{"FormExport",
                            "タイムスタンプ,氏名（フリガナ）,氏名（漢字）,所属団体名,電話番号,"
                            "ゼッケン番号,備考",
                            {5, 2, 3, 6, -1, -1},
                            true},
                MappingCase{"English", "No.,Name,Club,Remarks,Notes", {0, 1, 2, 3, 4, -1}, true},
                MappingCase{"FullWidth", "ＮＯ．\tﾁｰﾑ\t名前", {0, 2, 1, -1, -1, -1}, true},
                MappingCase{"NoHeader", "7,山田,東京,x", {0, 1, 2, -1, -1, -1}, false},
                MappingCase{"ArcherOfTheClubTeam", "７,山田,Team", {0, 1, 2, -1, -1, -1}, false}),
        [](const auto &info) { return std::string(info.param.name); });

TEST(ColumnMappingText, ReadsFieldsCountedFromOne)
{
    // Field numbers count from one, so bib=2 becomes column 1; spaces after a comma are allowed,
    // and fields not named get -1.
    const std::optional<ColumnMapping> mapping
            = parseColumnMapping(QStringLiteral("bib=2, name=1,affiliation=5,remark=3"));
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->columns, (std::array<int, EntryFieldCount>{1, 0, 4, 2, -1, -1}));
    // Refused: empty text, a field without a number, zero, a field named twice, an unknown field,
    // a non-number, and a separator other than a comma.
    for (const char *bad : {"", "bib", "bib=0", "bib=1,bib=2", "club=1", "bib=x", "bib=1;name=2"})
        EXPECT_FALSE(parseColumnMapping(QString::fromLatin1(bad))) << bad;
}

TEST(ColumnMappingText, OffersTheColumnsByHeadingOrNumber)
{
    // A header with an empty second heading and a 24-character third one, over a data row with a
    // fourth column.
    const EntryList list = EntryList::fromText(QString::fromUtf8(
            "ゼッケン,,とても長い見出しとても長い見出しとても長い見出し\n1,2,3,4\n"));
    // With a header, each column shows its number and heading, cut here from 24 characters to 20.
    // Columns with an empty or missing heading fall back to their number. Without a header, every
    // column goes by number.
    EXPECT_EQ(columnChoices(list, true).join(u'|'),
              QString::fromUtf8(
                      "1: ゼッケン|2列目|3: とても長い見出しとても長い見出しとても長|4列目"));
    EXPECT_EQ(columnChoices(list, false).join(u'|'), QString::fromUtf8("1列目|2列目|3列目|4列目"));
}

class ImportPreviewTest : public SheetFixture
{
protected:
    // Previews a list against the guessed mapping, the current table and the archer count, in
    // Append mode unless stated.
    ImportPreview preview(const char *utf8, ImportMode mode = ImportMode::Append)
    {
        const EntryList list = EntryList::fromText(QString::fromUtf8(utf8));
        return previewImport(list,
                             guessColumnMapping(list),
                             sheet.scoreTable,
                             sheet.archerCountField.value(),
                             mode);
    }
    void putArcher(int row, const char *bib, const char *name)
    {
        sheet.scoreTable.setCell(TableCol::Bib, row, sj(bib));
        sheet.scoreTable.setCell(TableCol::Name, row, sj(name));
    }
};

TEST_F(ImportPreviewTest, GivesEveryRowItsVerdict)
{
    // Bib 7 in table row 1 makes list bib 7 a duplicate and moves the first free table row to 2.
    putArcher(1, "7", "既存 一人");
    const ImportPreview p = preview("ゼッケン,氏名,所属,備考\n"
                                    "1,山田 太郎,東京,\n"
                                    "\"2\",\"佐藤, 次郎\",大阪,\n"
                                    "3,金 한,ソウル,\n"
                                    "4,絵文字 😀,東京,\n"
                                    "7,重複 表,東京,\n"
                                    "1,重複 リスト,東京,\n"
                                    "8,=cmd|' /C calc'!A0,東京,\n"
                                    "9,田中,@SUM(A1),\n"
                                    "10,  鈴木  ,-,-5\n"
                                    ",,,\n"
                                    "11,\"改\n行\",東京,\n"
                                    "12,中村\x7f,東京,\n");
    struct Expected
    {
        int listRow;
        const char *refusal;
    };
    // List rows count from 1 with the header as row 1; the blank row 11 gets no verdict, and the
    // quoted line break in row 12 is refused like the DEL character in row 13.
    const Expected expected[] = {
            {2, ""},
            {3, "カンマを含む項目があります: 佐藤, 次郎"},
            {4, "Shift-JISにない文字があります: 한"},
            {5, "Shift-JISにない文字があります: 😀"},
            {6, "ゼッケン 7 は表の 1 行目に既にあります"},
            {7, "ゼッケン 1 はリストの 2 行目と重なります"},
            {8, "数式のような項目があります: =cmd|' /C calc'!A0"},
            {9, "数式のような項目があります: @SUM(A1)"},
            {10, ""},
            {12, "改行などの制御文字があります"},
            {13, "改行などの制御文字があります"},
    };
    ASSERT_EQ(p.rows.size(), std::size(expected));
    for (size_t i = 0; i < p.rows.size(); ++i) {
        EXPECT_EQ(p.rows[i].listRow, expected[i].listRow) << i;
        EXPECT_EQ(p.rows[i].refusal, QString::fromUtf8(expected[i].refusal)) << i;
    }
    // Only rows 2 and 10 are taken; the other nine verdicts are refusals, which the summary
    // counts.
    EXPECT_EQ(p.takenCount, 2);
    EXPECT_EQ(p.firstTableRow, 2);
    // Spaces around the name are trimmed, and "-" and "-5" are not taken for formulas.
    EXPECT_EQ(p.rows[8].cells[1], sj("鈴木"));
    EXPECT_EQ(p.rows[8].cells[2], QByteArray("-"));
    EXPECT_EQ(p.rows[8].cells[3], QByteArray("-5"));
    EXPECT_EQ(importSummary(p), QString::fromUtf8("2 名を読み込みます（読み込めない行 9）"));
    // Nothing is written before the operator confirms.
    EXPECT_EQ(cell(TableCol::Name, 2), QByteArray());
}

TEST_F(ImportPreviewTest, UnreadableBytesRefuseTheirRowOnly)
{
    // The first row's bytes are read and come back unchanged in the cell; the second row's bytes
    // cannot be read, and only that row is refused.
    const EntryList list
            = EntryList::fromBytes(QByteArray("1,\x82\xA0\n2,\x82\n"), QStringLiteral("Shift_JIS"));
    const ImportPreview p = previewImport(
            list, guessColumnMapping(list), sheet.scoreTable, 20, ImportMode::Append);
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_TRUE(p.rows[0].taken());
    EXPECT_EQ(p.rows[0].cells[1], QByteArray("\x82\xA0"));
    EXPECT_EQ(p.rows[1].refusal,
              QString::fromUtf8("読めないバイトがあります（文字コードを確かめてください）"));
}

TEST_F(ImportPreviewTest, TakesNoMoreArchersThanTheTableHolds)
{
    // 100,000 rows (the most a list may have): 999 are taken, the rest refused for room,
    // but for the last, whose own fault is named.
    QString text;
    for (int i = 1; i < MaxEntryRows; ++i)
        text += QStringLiteral("%1,N%1\n").arg(i);
    text += QStringLiteral("%1,=1+1\n").arg(MaxEntryRows);
    putArcher(1, "0", "既存");
    const EntryList list = EntryList::fromText(text);
    // With row 1 in use, Append has room for 998 more before the 999-archer bound. The rows after
    // that are refused for room, except the last, which is refused for its formula.
    const ImportPreview append = previewImport(
            list, guessColumnMapping(list), sheet.scoreTable, 20, ImportMode::Append);
    EXPECT_EQ(append.takenCount, 998);
    EXPECT_EQ(append.archersAfter, 999);
    EXPECT_EQ(append.rows.end()[-2].refusal, QString::fromUtf8("表に入りません（最大999名）"));
    EXPECT_EQ(append.rows.back().refusal, QString::fromUtf8("数式のような項目があります: =1+1"));
    // Replace starts at table row 1 and so takes all 999.
    const ImportPreview replace = previewImport(
            list, guessColumnMapping(list), sheet.scoreTable, 20, ImportMode::Replace);
    EXPECT_EQ(replace.takenCount, 999);
    EXPECT_EQ(replace.firstTableRow, 1);
}

TEST_F(ImportPreviewTest, AppendFillsTheRowsBelowTheLastArcher)
{
    // Row 2 is empty but lies above the last archer, so the appended rows go to 4 and 5, not 2.
    putArcher(1, "1", "一");
    putArcher(3, "3", "三");
    ScriptedDialogs dialogs;
    // Append asks no question, and the archer count field keeps its value.
    ASSERT_TRUE(applyImport(sheet, dialogs, preview("5,五,東京\n6,六,大阪\n")));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(cell(TableCol::Name, 3), sj("三"));
    EXPECT_EQ(cell(TableCol::Bib, 4), QByteArray("5"));
    EXPECT_EQ(cell(TableCol::Affiliation, 5), sj("大阪"));
    EXPECT_EQ(sheet.archerCountField.value(), 20);
    // A later draw keeps the archers that were already in the table.
    settle();
    EXPECT_EQ(cell(TableCol::Name, 1), sj("一"));
}

TEST_F(ImportPreviewTest, ReplaceAsksToSaveFirst)
{
    putArcher(1, "1", "一");
    const ImportPreview p = preview("5,五,東京\n6,六,大阪\n", ImportMode::Replace);

    // はい, then the save dialog cancelled: the table is left as it was.
    ScriptedDialogs cancelled;
    cancelled.answer(DialogButton::Yes).file(std::nullopt);
    EXPECT_FALSE(applyImport(sheet, cancelled, p));
    EXPECT_EQ(cell(TableCol::Name, 1), sj("一"));
    EXPECT_EQ(cancelled.asked().front().text,
              QString::fromUtf8("現在編集中のシートを保存しますか"));

    ScriptedDialogs declined;
    // Answering no skips saving: the table is replaced by the two list rows, the archer count
    // becomes 2, and the name field shows the first new archer.
    declined.answer(DialogButton::No);
    ASSERT_TRUE(applyImport(sheet, declined, p));
    settle();
    EXPECT_EQ(sheet.archerCountField.value(), 2);
    EXPECT_EQ(sheet.scoreTable.rowCount(), 3);
    EXPECT_EQ(cell(TableCol::Name, 1), sj("五"));
    EXPECT_EQ(cell(TableCol::Bib, 2), QByteArray("6"));
    EXPECT_EQ(sheet.nameField.text(), sj("五"));
}

} // namespace
} // namespace velquon::test
