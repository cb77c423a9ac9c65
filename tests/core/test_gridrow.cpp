#include "grid/gridrow.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace velquon;

namespace {

// The row as a plain list of texts, the shape GridRow packs into two buffers.
using Model = std::vector<QByteArray>;

void expectSame(const GridRow &row, const Model &model)
{
    ASSERT_EQ(row.size(), int(model.size()));
    for (int c = 0; c < int(model.size()) + 2; ++c)
        ASSERT_EQ(row.at(c).toByteArray(), c < int(model.size()) ? model[c] : QByteArray())
                << "cell " << c;
}

} // namespace

// Every operation, mixed at random, against the plain list: each shifts the ends of the
// cells after the one it changes, so an offset slip shows in a neighbouring cell.
TEST(GridRow, EveryOperationKeepsEachCellsText)
{
    std::mt19937 random(18);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const auto text = [&] {
        return pick(4) == 0 ? QByteArray() : QByteArray(pick(6) + 1, char('a' + pick(26)));
    };
    GridRow row;
    Model model;
    const auto setInModel = [&](int col, const QByteArray &t) {
        if (col >= int(model.size()) && !t.isEmpty())
            model.resize(col + 1);
        if (col < int(model.size()))
            model[col] = t;
    };
    for (int step = 0; step < 4000; ++step) {
        const int col = pick(12);
        switch (pick(8)) {
        case 0: {
            const QByteArray t = text();
            row.set(col, t);
            setInModel(col, t);
            break;
        }
        case 1: {
            const QByteArray t = text();
            row.append(t);
            model.push_back(t);
            break;
        }
        case 2:
            row.resize(col);
            model.resize(col);
            break;
        case 3: {
            GridRow tail = row.takeFrom(col);
            const Model modelTail(model.begin() + std::min(col, int(model.size())), model.end());
            model.resize(std::min(col, int(model.size())));
            expectSame(tail, modelTail);
            const int at = col + pick(3);
            row.resize(at);
            row.append(tail);
            model.resize(at);
            model.insert(model.end(), modelTail.begin(), modelTail.end());
            break;
        }
        case 4:
            row.clearFirst(col);
            std::fill(
                    model.begin(), model.begin() + std::min(col, int(model.size())), QByteArray());
            break;
        case 5: {
            const int to = pick(12);
            row.moveCell(col, to);
            if (int(model.size()) > std::min(col, to)) {
                model.resize(std::max<size_t>(model.size(), size_t(std::max(col, to) + 1)));
                const QByteArray moved = model[col];
                model.erase(model.begin() + col);
                model.insert(model.begin() + to, moved);
            }
            break;
        }
        case 6: {
            // A text read from the row itself, whose buffer the write moves.
            const int from = pick(12);
            const QByteArray t = from < int(model.size()) ? model[from] : QByteArray();
            if (pick(2)) {
                row.set(col, row.at(from));
                setInModel(col, t);
            } else {
                row.append(row.at(from));
                model.push_back(t);
            }
            break;
        }
        default:
            if (pick(20) == 0) {
                row.clear();
                model.clear();
            }
            break;
        }
        expectSame(row, model);
        if (HasFatalFailure())
            FAIL() << "after step " << step;
    }
}

// Empty cells past the last text cost nothing: a line of bare separators stores no cell.
TEST(GridRow, EmptyTextsBeyondTheStoredCellsStoreNothing)
{
    GridRow row;
    row.set(1000, {});
    EXPECT_EQ(row.size(), 0);
    row.set(2, "x");
    EXPECT_EQ(row.size(), 3);
    row.set(7, {});
    row.moveCell(5, 9);
    EXPECT_EQ(row.size(), 3);
    EXPECT_EQ(row.at(2), "x");
}
