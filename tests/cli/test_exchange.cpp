/*
 * Runs the program's import and export verbs on small files in the fixture's folder and checks the
 * exit status, standard output and error, and the bytes written. Import turns a registration list
 * (UTF-8 or Shift-JIS, with or without a header, or mapped by hand) into a CP932 sheet of 38
 * fields a line. Export turns such a sheet into .xlsx, .csv or .json. Refusals must leave no
 * output file behind.
 */
#include "cli_fixture.h"

#include "text/cp932.h"

#include <QByteArrayList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace velquon;

namespace {

class ExchangeCli : public velquon::test::Cli
{
protected:
    // Splits on LF only, so each line keeps its CR and the end after the last CR LF adds one empty
    // element.
    QByteArrayList outLines() const { return read(path("out.csv")).split('\n'); }
};

// A form's export of 999 archers in UTF-8 with a byte-order mark, a column of readings
// beside the names, and one hostile row.
QByteArray registrationList()
{
    QString text = QString::fromUtf8("氏名（フリガナ）,氏名,所属,ゼッケン\r\n");
    // i % 7 gives clubs クラブ0 to クラブ6; archer 999 is in クラブ5, since 999 = 7 × 142 + 5.
    for (int i = 1; i <= 999; ++i)
        text += QString::fromUtf8("ヤマダ,山田 %1,クラブ%2,%1\r\n").arg(i).arg(i % 7);
    text += QString::fromUtf8("ワル,=cmd|' /C calc'!A0,x,1000\r\n");
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

TEST_F(ExchangeCli, ImportTakesA999RowListInOnePreview)
{
    write(path("list.csv"), registrationList());
    ASSERT_EQ(run({"import", path("list.csv"), path("out.csv")}), 0) << err.toStdString();
    EXPECT_EQ(out,
              QString::fromUtf8("文字コード UTF-8、列 ゼッケン=4, 氏名=2, 所属=3\n"
                                "999 名を読み込みます（読み込めない行 1）\n"));
    EXPECT_EQ(err,
              QString::fromUtf8("1001 行目: 数式のような項目があります: =cmd|' /C calc'!A0\n"));
    const QByteArrayList lines = outLines();
    ASSERT_EQ(lines.size(), 1001); // the header, 999 archers, nothing after the last CR LF
    // 37 commas make the 38 fields of a sheet line; lines[1000] is the empty end and is left out.
    for (const QByteArray &line : lines.mid(0, 1000))
        EXPECT_EQ(line.count(','), 37);
    EXPECT_TRUE(lines[0].startsWith(cp932(QString::fromUtf8("ゼッケン,氏　名,所　属,Total,A計"))));
    // Only the text before the first empty field is compared, so the padding after it does not
    // matter.
    EXPECT_EQ(lines[1].left(lines[1].indexOf(",,")), cp932(QString::fromUtf8("1,山田 1,クラブ1")));
    EXPECT_TRUE(lines[999].startsWith(cp932(QString::fromUtf8("999,山田 999,クラブ5,"))));
}

TEST_F(ExchangeCli, ImportFollowsTheGivenMapAndEncoding)
{
    // Shift-JIS without a header row, read as the operator says.
    write(path("list.tsv"), cp932(QString::fromUtf8("東京\t佐藤\t5\t初\n大阪\t田中\t6\t\n")));
    // --map takes 1-based columns of the list: bib is column 3 ("5"), name 2, affiliation 1,
    // remark 4; the bib=0 case below is refused as unreadable.
    ASSERT_EQ(run({"import",
                   path("list.tsv"),
                   path("out.csv"),
                   "--map",
                   "bib=3,name=2,affiliation=1,remark=4",
                   "--encoding",
                   "Shift_JIS"}),
              0)
            << err.toStdString();
    const QByteArrayList lines = outLines();
    // The header, two archers and the empty end after the last line break.
    ASSERT_EQ(lines.size(), 4);
    // The remark 初 lands in a later field, after 33 empty ones; the line keeps its CR.
    EXPECT_EQ(lines[1],
              cp932(QString::fromUtf8("5,佐藤,東京")) + QByteArray(33, ',')
                      + cp932(QString::fromUtf8("初,,\r")));
    EXPECT_TRUE(lines[2].startsWith(cp932(QString::fromUtf8("6,田中,大阪,"))));
}

TEST_F(ExchangeCli, ImportRefusesWithoutWriting)
{
    struct Case
    {
        QByteArray list;
        QStringList options;
        int status;
        const char *message; // the start of standard error
    };
    // Status 2 is a usage error in the arguments; 1 is a list that cannot be taken. 1001 commas
    // make 1002 columns, beyond the 1000 allowed.
    const Case cases[] = {
            {"1,a\n", {"--map", "bib=0"}, 2, "velquon-cli: unreadable --map 'bib=0'"},
            {"1,a\n", {"--map", "club=1"}, 2, "velquon-cli: unreadable --map 'club=1'"},
            {"1,a\n", {"--encoding", "klingon"}, 1, "文字コード klingon は読めません"},
            {",\n,\n", {}, 1, "読み込める行がありません"},
            {QByteArray(1001, ','), {}, 1, "参加者リストの列数が多すぎます（最大1000列）"},
            {"1,=1+1\n", {}, 1, "1 行目: 数式のような項目があります: =1+1\n"},
    };
    for (const Case &c : cases) {
        write(path("list.csv"), c.list);
        EXPECT_EQ(run(QStringList{"import", path("list.csv"), path("out.csv")} + c.options),
                  c.status)
                << c.message;
        EXPECT_TRUE(err.startsWith(QString::fromUtf8(c.message))) << err.toStdString();
        EXPECT_FALSE(QFile::exists(path("out.csv")));
    }
}

// Header and archer line are each padded to 38 fields: 7 + 30 and 13 + 23 commas.
const QByteArray kSheet = [] {
    QByteArray bytes = cp932(QString::fromUtf8("ゼッケン,氏　名,所　属,Total,A計,B計,C計,D計"));
    bytes += QByteArray(30, ',') + "\r\n";
    bytes += cp932(QString::fromUtf8("7,山田,東京,30,30,,,,144,1,0,10,10,10"));
    bytes += QByteArray(23, ',') + "\r\n";
    return bytes;
}();

TEST_F(ExchangeCli, ExportWritesEachFormat)
{
    write(path("sheet.csv"), kSheet);
    ASSERT_EQ(run({"export", path("sheet.csv"), path("r.xlsx")}), 0) << err.toStdString();
    // An .xlsx file is a zip archive, and those start with "PK".
    EXPECT_TRUE(read(path("r.xlsx")).startsWith("PK"));

    ASSERT_EQ(run({"export", path("sheet.csv"), path("r.csv"), "--top", "3"}), 0)
            << err.toStdString();
    const QByteArrayList csv = read(path("r.csv")).split('\n');
    // The header, the one archer, and the empty end after the last line break.
    ASSERT_EQ(csv.size(), 3);
    // QString::fromUtf8 would drop a leading byte-order mark, so it is spelt as bytes.
    EXPECT_TRUE(csv[0].startsWith("\xEF\xBB\xBF" + QString::fromUtf8("ゼッケン,氏　名").toUtf8()));
    EXPECT_TRUE(csv[1].startsWith(
            QString::fromUtf8("7,山田,東京,30,30,,,,144,1,0,10,10,10,,,").toUtf8()));

    ASSERT_EQ(run({"export", path("sheet.csv"), path("r.json"), "--top", "3"}), 0)
            << err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(read(path("r.json"))).object();
    EXPECT_EQ(doc.value("teamTopCount").toInt(), 3);
    EXPECT_EQ(doc.value("archers").toArray()[0].toObject().value("total").toInt(), 30);
    EXPECT_EQ(doc.value("teams").toArray()[0].toObject().value("name").toString(),
              QString::fromUtf8("東京"));
}

TEST_F(ExchangeCli, ExportRefusesAnUnknownFormatOrSheet)
{
    write(path("sheet.csv"), kSheet);
    EXPECT_EQ(run({"export", path("sheet.csv"), path("r.ods")}), 2);
    EXPECT_TRUE(err.startsWith("velquon-cli: OUT must end in .xlsx, .csv or .json"))
            << err.toStdString();
    EXPECT_EQ(run({"export", path("none.csv"), path("r.xlsx")}), 1);
    EXPECT_FALSE(QFile::exists(path("r.xlsx")));
    // A --top of 16 is refused as a usage error.
    EXPECT_EQ(run({"export", path("sheet.csv"), path("r.json"), "--top", "16"}), 2);
}

} // namespace
