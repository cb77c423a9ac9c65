#include "startedwindow.h"

#include "endgridwidget.h"

#include "sheet/layout.h"

#include <QTimer>
#include <QtTest>

#include <random>

using namespace velquon;

namespace {

constexpr int kArchers = 3;
constexpr int kEnds = DistanceCount * EndsPerDistance;

int score(int archer, int end)
{
    return (archer * 17 + end * 13 + 5) % 61;
}

// What an operator types to fill 3 archers × 24 ends in an advancing mode: digits and
// Enter, and the archer changes the mode leaves to the operator.
QList<Qt::Key> keysFor(int mode)
{
    QList<Qt::Key> keys;
    const auto typeScore = [&keys](int value) {
        for (const QChar digit : QString::number(value))
            keys.append(Qt::Key(Qt::Key_0 + digit.digitValue()));
        keys.append(Qt::Key_Return);
    };
    if (mode == 2) { // one end for every archer, then back to the first
        for (int e = 0; e < kEnds; ++e) {
            for (int a = 0; a < kArchers; ++a)
                typeScore(score(a, e));
            keys.append({Qt::Key_PageUp, Qt::Key_PageUp});
        }
        return keys;
    }
    for (int a = 0; a < kArchers; ++a) {
        for (int e = 0; e < kEnds; ++e)
            typeScore(score(a, e));
        if (mode == 1)
            keys.append(Qt::Key_PageDown);
    }
    return keys;
}

} // namespace

class TestTypeAhead : public QObject
{
    Q_OBJECT

private slots:
    // A stalled GUI thread (a slow disk, a busy machine) meets the keys typed meanwhile all
    // at once, ahead of the end grid's drawing queued by the first of them. Posting the keys
    // in batches of random length does just that, without waiting on a clock: every key
    // must still reach the archer and end that were current when it was typed.
    void everyEndLandsWhereItWasTyped_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("longestStall"); // keys that pile up in one stall, at most
        QTest::newRow("mode 3, short stalls") << 3 << 11u << 4;
        QTest::newRow("mode 3, long stalls") << 3 << 12u << 30;
        QTest::newRow("mode 2") << 2 << 13u << 12;
        QTest::newRow("mode 1") << 1 << 14u << 12;
    }

    void everyEndLandsWhereItWasTyped()
    {
        QFETCH(int, mode);
        QFETCH(unsigned, seed);
        QFETCH(int, longestStall);
        Started window("RADIO2=" + QByteArray::number(mode) + "\r\n");
        window.form->show();
        QApplication::setActiveWindow(window.form.get());
        QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
        Sheet &sheet = *window.sheet;
        sheet.archerCountField.setValue(kArchers);
        // The start-up's focus timer would put the keyboard on the table part way through.
        window.child<QTimer>("focusTimer")->stop();
        auto *grid = window.child<EndGridWidget>("endGrid");
        grid->setFocus();

        const QList<Qt::Key> keys = keysFor(mode);
        std::mt19937 random(seed);
        for (qsizetype next = 0; next < keys.size();) {
            const qsizetype stall = 1 + random() % longestStall;
            for (qsizetype i = 0; i < stall && next < keys.size(); ++i, ++next) {
                const Qt::Key key = keys[next];
                const QString text = key >= Qt::Key_0 && key <= Qt::Key_9
                                             ? QString(QChar(u'0' + (key - Qt::Key_0)))
                                             : QString();
                QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, key, {}, text));
                QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyRelease, key, {}, text));
            }
            QCoreApplication::sendPostedEvents();
            QVERIFY(QTest::qWaitFor([&] { return !sheet.endGridDirty(); }));
        }

        int wrong = 0;
        for (int a = 0; a < kArchers; ++a) {
            for (int e = 0; e < kEnds; ++e) {
                const int col = TableCol::end(e / EndsPerDistance + 1, e % EndsPerDistance + 1);
                const QByteArray stored = sheet.scoreTable.cell(col, a + 1);
                if (stored != QByteArray::number(score(a, e))) {
                    ++wrong;
                    qWarning("archer %d end %d: %s", a + 1, e + 1, stored.constData());
                }
            }
        }
        QCOMPARE(wrong, 0);
        QVERIFY(grid->hasFocus());
    }
};

QTEST_MAIN(TestTypeAhead)
#include "test_typeahead.moc"
