// A bounded fuzz pass over the sheet reader, the settings reader and the entry list reader: a
// seeded mutator turns the corpus in tests/fuzz into hostile inputs. Each input must be read,
// ranked, summed and written without a crash (a sanitizer build turns any memory or undefined
// behaviour fault into a failure), refusals must be the program's own messages, and what
// is written must read back to itself. VELQUON_FUZZ_RUNS sets the number of inputs.
#include "entrylistfile.h"
#include "exchange/columnmapping.h"
#include "exchange/entrylist.h"
#include "exchange/importpreview.h"
#include "filehelpers.h"
#include "files/rowoperations.h"
#include "files/sheetloader.h"
#include "grid/sortgrid.h"
#include "results/rankings.h"
#include "results/teams.h"
#include "settings/profile.h"
#include "sheet/sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace velquon;

namespace {

int fuzzRuns()
{
    const int runs = qEnvironmentVariableIntValue("VELQUON_FUZZ_RUNS");
    return runs > 0 ? runs : 3000;
}

QList<QByteArray> corpus(const QString &folder)
{
    QList<QByteArray> inputs;
    const QDir dir(QStringLiteral(VELQUON_FUZZ_CORPUS "/") + folder);
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        inputs.append(test::readFile(dir.filePath(name)));
    return inputs;
}

// Mutations that reach the reader's edge cases: the bytes that cut lines and fields, lead
// bytes without their second byte, digits and signs, runs and splices.
class Mutator
{
public:
    Mutator(const QList<QByteArray> &corpus, unsigned seed)
        : m_corpus(corpus)
        , m_random(seed)
    {}

    QByteArray next()
    {
        QByteArray input = m_corpus.at(pick(m_corpus.size()));
        for (int n = 1 + pick(6); n > 0; --n)
            mutate(input);
        // Large inputs only cost time here: the limits have tests of their own.
        input.truncate(kMaxSize);
        return input;
    }

private:
    static constexpr qsizetype kMaxSize = 64 * 1024;

    int pick(qsizetype n) { return n <= 1 ? 0 : int(m_random() % quint64(n)); }

    char interestingByte()
    {
        static const char bytes[] = {',',
                                     ',',
                                     '\r',
                                     '\n',
                                     '\0',
                                     '\x81',
                                     '\xff',
                                     '\x80',
                                     '-',
                                     '0',
                                     '9',
                                     ' ',
                                     '"',
                                     '=',
                                     '[',
                                     ']',
                                     '$',
                                     'x'};
        return pick(4) == 0 ? char(m_random()) : bytes[pick(sizeof bytes)];
    }

    void mutate(QByteArray &input)
    {
        const qsizetype at = pick(input.size() + 1);
        switch (pick(7)) {
        case 0: // replace a byte
            if (!input.isEmpty())
                input[std::min(at, input.size() - 1)] = interestingByte();
            break;
        case 1: // insert bytes
            input.insert(at, QByteArray(1 + pick(3), interestingByte()));
            break;
        case 2: // delete a range
            input.remove(at, 1 + pick(64));
            break;
        case 3: // repeat a range
            input.insert(at, input.mid(at, 1 + pick(128)).repeated(1 + pick(40)));
            break;
        case 4: { // splice another input in
            const QByteArray &other = m_corpus.at(pick(m_corpus.size()));
            const qsizetype from = pick(other.size() + 1);
            input.insert(at, other.mid(from, pick(512)));
            break;
        }
        case 5: // a long run of one byte
            input.insert(at, QByteArray(pick(4096), interestingByte()));
            break;
        default: // a number at the edge of the integer range
            input.insert(at, QByteArray(pick(2) ? "2147483648" : "-2147483649"));
            break;
        }
    }

    QList<QByteArray> m_corpus;
    std::mt19937_64 m_random;
};

QString ramFolder()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                   ? QStringLiteral("/dev/shm/velquon-fuzz-XXXXXX")
                   : QDir::tempPath() + QStringLiteral("/velquon-fuzz-XXXXXX");
}

} // namespace

TEST(Fuzz, SheetReaderRankingsAndTeamTotals)
{
    const QList<QByteArray> seeds = corpus(QStringLiteral("sheets"));
    ASSERT_GE(seeds.size(), 10);
    Mutator mutator(seeds, 18);
    QTemporaryDir dir(ramFolder());
    const QString in = dir.filePath("in.csv"), out = dir.filePath("out.csv");
    Sheet sheet{ProgramSettings{}};
    const TeamGrids grids{
            sheet.teamList, sheet.memberTable, sheet.sortedMembers, sheet.teamSummary};
    const RankingOrder orders[] = {RankingOrder::Score,
                                   RankingOrder::ScoreWithRanks,
                                   RankingOrder::Affiliation,
                                   RankingOrder::Name};

    for (int run = 0, runs = fuzzRuns(); run < runs; ++run) {
        const QByteArray input = mutator.next();
        test::writeFile(in, input);

        // The grid tools' reading: what is written once reads back to itself.
        SortGrid grid(1, 2, 0, 1);
        try {
            grid.loadFromFile(in, ',');
        } catch (const SheetRefused &) {
            continue;
        }
        grid.saveToFile(out, ',');
        const QByteArray once = test::readFile(out);
        SortGrid again(1, 2, 0, 1);
        again.loadFromFile(out, ',');
        again.saveToFile(out, ',');
        ASSERT_EQ(test::readFile(out), once)
                << "input " << run << ": " << input.toHex().constData();

        // The score table's reading and the results commands on it.
        SortGrid table(TableCol::Count, 2, 0, 1);
        try {
            loadSheetTable(table, in);
        } catch (const SheetRefused &) {
            continue;
        }
        try {
            rankTable(table, orders[run % std::size(orders)], nullptr);
            teamTotals(table, table.rowCount() - 1, 6, grids);
        } catch (const Failure &) {
            // A cell that is no number ends a command with its message, as in the window.
        }
    }
}

TEST(Fuzz, SettingsReaderAndWriter)
{
    const QList<QByteArray> seeds = corpus(QStringLiteral("settings"));
    ASSERT_GE(seeds.size(), 3);
    Mutator mutator(seeds, 19);
    const char *keys[] = {"a", "b", "RADIO2", "EDIT1", "k"};
    for (int run = 0, runs = fuzzRuns(); run < runs; ++run) {
        const QByteArray content = mutator.next();
        const char *key = keys[run % std::size(keys)];
        const profile::Snapshot snapshot(content);
        snapshot.ReadString("SETTEI0", key, "default");
        snapshot.ReadInteger("SETTEI0", key, 7);

        // A value written is the value read back, and the rest of the file is kept.
        const QByteArray value = "v" + QByteArray::number(run);
        const QByteArray written = profile::writeValue(content, "SETTEI0", key, value);
        ASSERT_EQ(profile::readValue(written, "SETTEI0", key), std::optional<QByteArray>(value))
                << "input " << run << ": " << content.toHex().constData();
        ASSERT_EQ(profile::writeValue(written, "SETTEI0", key, value), written) << run;
    }
}

// The entry list reader, the column guess and the import preview on hostile lists: a list
// is read or refused with its own message, and every row taken holds only what the sheet
// file can keep (code page 932, no comma, no line end), never more archers than the table.
TEST(Fuzz, EntryListReaderAndImportPreview)
{
    const QList<QByteArray> seeds = corpus(QStringLiteral("lists"));
    ASSERT_GE(seeds.size(), 8);
    Mutator mutator(seeds, 29);
    Sheet sheet{ProgramSettings{}};
    sheet.scoreTable.setCell(TableCol::Bib, 2, "7");
    for (int run = 0, runs = fuzzRuns(); run < runs; ++run) {
        const QByteArray input = mutator.next();
        std::optional<EntryList> list;
        try {
            list = EntryList::fromBytes(input, detectEncoding(input));
        } catch (const EntryListRefused &refused) {
            ASSERT_FALSE(refused.message().isEmpty());
            continue;
        }
        const ColumnMapping mapping = guessColumnMapping(*list);
        for (const ImportMode mode : {ImportMode::Append, ImportMode::Replace}) {
            const ImportPreview preview = previewImport(*list, mapping, sheet.scoreTable, 20, mode);
            ASSERT_LE(preview.archersAfter, MaxArchers);
            int taken = 0;
            for (const EntryRow &row : preview.rows) {
                if (!row.taken())
                    continue;
                ++taken;
                for (const QByteArray &cell : row.cells) {
                    ASSERT_FALSE(cell.contains(',') || cell.contains('\r') || cell.contains('\n'))
                            << "input " << run << ": " << input.toHex().constData();
                }
            }
            ASSERT_EQ(taken, preview.takenCount);
            SortGrid copy(TableCol::Count, 2, 0, 1);
            copy.setRowCount(21);
            writeImportedRows(copy, preview, 20);
            ASSERT_EQ(copy.rowCount(), preview.archersAfter + 1);
        }
    }
}
