/*
 * Maps the columns of an entry list to archer fields. Each cell is normalised and scored against
 * kHeadings: 2 for a whole heading, 1 for a cell that holds a part word. looksLikeHeaderRow
 * decides from row 0 whether there is a header, and guessColumnMapping then lets each field, in
 * kHeadings order, claim free columns by score. parseColumnMapping builds a mapping from typed
 * text instead. The key and caption arrays are indexed by EntryField's value, so they must list
 * the fields in the enum's order.
 */
#include "columnmapping.h"

#include "entrylist.h"

#include <QRegularExpression>

namespace velquon {

namespace {

struct Heading
{
    EntryField field;
    std::initializer_list<const char16_t *> whole; // compared after normalising
    std::initializer_list<const char16_t *> part;  // a heading holding one of these
};

const Heading kHeadings[] = {
        {EntryField::Bib,
         {u"ゼッケン",
          u"ゼッケン番号",
          u"ゼッケンno",
          u"背番号",
          u"番号",
          u"選手番号",
          u"bib",
          u"bibno",
          u"no",
          u"number"},
         {u"ゼッケン"}},
        {EntryField::Name,
         {u"氏名", u"名前", u"選手名", u"競技者名", u"name", u"fullname"},
         {u"氏名", u"選手名"}},
        {EntryField::Affiliation,
         {u"所属",
          u"所属名",
          u"団体",
          u"団体名",
          u"チーム",
          u"チーム名",
          u"クラブ",
          u"学校",
          u"学校名",
          u"affiliation",
          u"club",
          u"team"},
         {u"所属"}},
        {EntryField::Remark1,
         {u"備考", u"メモ", u"remark", u"remarks", u"note", u"notes"},
         {u"備考"}},
};

// A column of readings is never the name column, though its heading holds "氏名".
const char16_t *const kReadingWords[]
        = {u"フリガナ", u"ふりがな", u"カナ", u"かな", u"よみ", u"読み"};

// Width-folded (full-width letters and half-width kana), lower case, without spaces or
// punctuation around the words: "氏　名" and "Ｎｏ．" read as "氏名" and "no".
QString normalised(QStringView cell)
{
    QString text = cell.toString().normalized(QString::NormalizationForm_KC).toLower();
    text.removeIf([](QChar c) { return c.isSpace() || c == u'.' || c == u':' || c == u'：'; });
    return text;
}

bool isReading(const QString &heading)
{
    for (const char16_t *word : kReadingWords) {
        if (heading.contains(QString::fromUtf16(word)))
            return true;
    }
    return false;
}

// 2 for a whole heading, 1 for one that holds a distinctive word, 0 for none.
int headingMatch(const Heading &heading, const QString &cell)
{
    if (heading.field == EntryField::Name && isReading(cell))
        return 0;
    // Whole headings outrank part words: "所属" scores 2 for Affiliation, while "所属クラブ" scores 1
    // through its part word "所属".
    for (const char16_t *word : heading.whole) {
        if (cell == QStringView(word))
            return 2;
    }
    for (const char16_t *word : heading.part) {
        if (cell.contains(QStringView(word)))
            return 1;
    }
    return 0;
}

} // namespace

bool ColumnMapping::isEmpty() const
{
    // A freshly built mapping, whose columns are all -1, counts as empty, as does any mapping in
    // which no field has a column.
    return std::all_of(columns.begin(), columns.end(), [](int col) { return col < 0; });
}

QString entryFieldKey(EntryField field)
{
    // parseColumnMapping finds its field by comparing against these keys, so renaming one changes
    // the mapping text it accepts.
    static const char *const keys[]
            = {"bib", "name", "affiliation", "remark1", "remark2", "remark3"};
    return QString::fromLatin1(keys[int(field)]);
}

QString entryFieldCaption(EntryField field)
{
    static const char16_t *const captions[]
            = {u"ゼッケン", u"氏名", u"所属", u"備考1", u"備考2", u"備考3"};
    return QString::fromUtf16(captions[int(field)]);
}

bool looksLikeHeaderRow(const EntryList &list)
{
    if (list.rowCount() == 0)
        return false;
    bool heading = false;
    for (int col = 0; col < list.fieldCount(0); ++col) {
        const QString cell = normalised(list.field(0, col));
        // A number is an archer's bib, not a heading: a first archer of the club "Team"
        // stays an archer.
        if (!cell.isEmpty()
            && std::all_of(cell.begin(), cell.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        // The loop keeps checking for numbers even after a heading has been found, so a numeric
        // cell anywhere in row 0 rules out the header: "番号,1" is not a header row.
        heading = heading
                  || std::any_of(std::begin(kHeadings), std::end(kHeadings), [&](const Heading &h) {
                         return headingMatch(h, cell) > 0;
                     });
    }
    return heading;
}

ColumnMapping guessColumnMapping(const EntryList &list)
{
    ColumnMapping mapping;
    mapping.headerRow = looksLikeHeaderRow(list);
    if (!mapping.headerRow) {
        // Columns 0, 1 and 2 go to bib, name and affiliation only as far as the widest row
        // reaches: a two-column list maps only bib and name.
        for (int col = 0; col < std::min(3, list.columnCount()); ++col)
            mapping.columns[col] = col;
        return mapping;
    }
    std::vector<QString> cells;
    for (int col = 0; col < list.fieldCount(0); ++col)
        cells.push_back(normalised(list.field(0, col)));
    std::vector<bool> used(cells.size(), false);
    // A column that suits two fields goes to the one earlier in kHeadings, and used keeps any
    // column from being mapped twice.
    for (const Heading &heading : kHeadings) {
        // Up to three remark columns, every other field once: whole headings first.
        const int wanted = heading.field == EntryField::Remark1 ? 3 : 1;
        int found = 0;
        // With the cells "備考", "メモ" and "備考2", Remark1 and Remark2 take "備考" and "メモ" at strength
        // 2, and "備考2" becomes Remark3 at strength 1.
        for (int strength = 2; strength >= 1 && found < wanted; --strength) {
            for (size_t col = 0; col < cells.size() && found < wanted; ++col) {
                if (!used[col] && headingMatch(heading, cells[col]) == strength) {
                    used[col] = true;
                    mapping.columns[int(heading.field) + found++] = int(col);
                }
            }
        }
    }
    return mapping;
}

QStringList columnChoices(const EntryList &list, bool headerRow)
{
    QStringList choices;
    for (int col = 0; col < list.columnCount(); ++col) {
        // The heading text is shown only when headerRow is set; a blank heading also falls back to
        // the numbered form, so column index 2 reads "3列目".
        const QStringView heading = headerRow ? list.field(0, col).trimmed() : QStringView();
        choices << (heading.isEmpty()
                            ? QStringLiteral("%1列目").arg(col + 1)
                            : QStringLiteral("%1: %2").arg(col + 1).arg(heading.left(20)));
    }
    return choices;
}

std::optional<ColumnMapping> parseColumnMapping(const QString &text)
{
    ColumnMapping mapping;
    // Keys are lower-case letters and digits, and columns have one to four digits. Each part is
    // trimmed, so " bib=1 " passes while "bib = 1" fails.
    static const QRegularExpression item(QStringLiteral("^([a-z0-9]+)=([0-9]{1,4})$"));
    for (const QString &part : text.split(u',')) {
        const QRegularExpressionMatch match = item.match(part.trimmed());
        if (!match.hasMatch())
            return std::nullopt;
        QString key = match.captured(1);
        if (key == QLatin1String("remark"))
            key = QStringLiteral("remark1");
        const int col = match.captured(2).toInt();
        int field = 0;
        while (field < EntryFieldCount && entryFieldKey(EntryField(field)) != key)
            ++field;
        // An unknown key, a column outside 1..MaxEntryColumns or a field named twice is refused;
        // empty text splits into one empty part and is refused as well. "name=2,bib=1" gives bib
        // column 0 and name column 1.
        if (field == EntryFieldCount || col < 1 || col > MaxEntryColumns
            || mapping.columns[field] >= 0)
            return std::nullopt;
        mapping.columns[field] = col - 1;
    }
    return mapping;
}

} // namespace velquon
