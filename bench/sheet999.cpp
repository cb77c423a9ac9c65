/*
 * Generates the benchmark score sheet as CSV bytes and loads it into a grid. Names, clubs and
 * years are picked from fixed lists by a Mersenne Twister seeded with 999, so every call yields
 * the same bytes. End scores are drawn one by one, and the subtotals and total are summed from
 * them. sheet999Grid writes those bytes to a temporary file and reads them back through the grid's
 * own loader.
 */
#include "sheet999.h"

#include "text/cp932.h"

#include <QStringList>
#include <QTemporaryDir>

#include <random>

namespace velquon::bench {

QByteArray sheet999Bytes()
{
    const QStringList families = QStringLiteral("佐藤 鈴木 高橋 田中 伊藤 渡辺 山本 中村 小林 加藤 "
                                                "吉田 山田 佐々木 山口 松本 井上 "
                                                "木村 林 斎藤 清水 山崎 森 池田 橋本 阿部 石川 "
                                                "山下 中島 石井 小川 前田 岡田 長谷川")
                                         .split(' ');
    const QStringList given = QStringLiteral("太郎 花子 一郎 美咲 翔太 陽菜 大輝 結衣 健太 さくら "
                                             "拓海 愛 蓮 葵 悠斗 七海 颯 凛")
                                      .split(' ');
    const QStringList clubs = QStringLiteral("東京 大阪 京都 北海道 福岡 愛知 神奈川 埼玉 千葉 "
                                             "兵庫 広島 宮城 新潟 静岡 長野 熊本")
                                      .split(' ');
    const QStringList years = QStringLiteral("高1 高2 高3 大1 大2 一般").split(' ');

    const QString fixedHeaders[] = {QStringLiteral("ゼッケン"),
                                    QStringLiteral("氏　名"),
                                    QStringLiteral("所　属"),
                                    QStringLiteral("Total")};
    // Field layout: 0-3 bib, name, club, total; 4-7 distance subtotals; 8-10 hits, tens, Xs; 11-34
    // the 24 ends, six per distance. Fields 35-37 stay empty in the header, and rows use 36 for
    // the year.
    QList<QByteArray> header(38);
    for (int i = 0; i < 4; ++i)
        header[i] = cp932(fixedHeaders[i]);
    const char labels[] = {'A', 'B', 'C', 'D'};
    for (int d = 0; d < 4; ++d) {
        header[4 + d] = QByteArray(1, labels[d]) + cp932(QStringLiteral("計"));
        for (int e = 0; e < 6; ++e)
            header[11 + 6 * d + e] = QByteArray(1, labels[d]) + '-' + QByteArray::number(e + 1);
    }
    header[8] = "Hits";
    header[9] = cp932(QStringLiteral("１０"));
    header[10] = cp932(QStringLiteral("Ｘ"));

    std::mt19937 random(999);
    // End scores run from 30 to 58 inclusive, so a subtotal lies in 180..348 and a total in
    // 720..1392.
    std::uniform_int_distribution<int> end(30, 58);
    QByteArray bytes = header.join(',') + "\r\n";
    for (int archer = 1; archer <= 999; ++archer) {
        QList<QByteArray> row(38);
        row[0] = QByteArray::number(archer);
        // Each draw consumes the next engine value, and the modulo turns it into a list index.
        // Reordering the draws in this loop changes every later field.
        row[1] = cp932(families[random() % families.size()] + QStringLiteral("　")
                       + given[random() % given.size()]);
        row[2] = cp932(clubs[random() % clubs.size()]);
        int total = 0;
        for (int d = 0; d < 4; ++d) {
            int subtotal = 0;
            for (int e = 0; e < 6; ++e) {
                const int score = end(random);
                subtotal += score;
                row[11 + 6 * d + e] = QByteArray::number(score);
            }
            row[4 + d] = QByteArray::number(subtotal);
            total += subtotal;
        }
        row[3] = QByteArray::number(total);
        // Hits fall in 130..144, tens in 0..39 and Xs in 0..14.
        row[8] = QByteArray::number(130 + int(random() % 15));
        row[9] = QByteArray::number(int(random() % 40));
        row[10] = QByteArray::number(int(random() % 15));
        row[36] = cp932(years[random() % years.size()]);
        bytes += row.join(',') + "\r\n";
    }
    return bytes;
}

SortGrid sheet999Grid()
{
    // The directory and its file are removed on return, after loadFromFile has already read them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet999.csv"));
    SortGrid grid(38, 2, 0, 1);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(sheet999Bytes());
    file.close();
    grid.loadFromFile(path, ',');
    return grid;
}

} // namespace velquon::bench
