/*
 * Tests the settings dialog as opened from the main window's 設定 menu item. Each test builds a
 * Started window from given settings-file text and opens the dialog through openSettings. It then
 * works the controls from inside the modal loop, finding them by object name. Afterwards it checks
 * the table headers, the menu texts, the sheet's applied settings and the bytes of the settings
 * file. The tests cover OK, Cancel, the close box, Return, Escape and a write that fails.
 */
#include "startedwindow.h"

#include "settingsdialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace velquon;

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private:
    // Chooses 設定 → 設定; `user` acts on the dialog once it is shown modally.
    static void openSettings(Started &started, const std::function<void(SettingsDialog &)> &user)
    {
        // The dialog already exists as a child of the window before the action shows it, so the
        // same pointer serves the callback and the visibility check at the end.
        auto *dialog = started.child<SettingsDialog>("settingsDialog");
        QVERIFY(dialog);
        QAction *item = started.form->action("actionSettings");
        QVERIFY(item->isEnabled());
        bool ran = false;
        // A zero-delay timer fires only once an event loop runs, which here is the modal loop
        // started by trigger. Capturing by reference holds because trigger returns only after that
        // loop ends.
        QTimer::singleShot(0, dialog, [&] {
            // A failing QCOMPARE or QVERIFY inside the callback returns from the lambda early,
            // leaving `ran` false so the check after trigger reports it.
            QCOMPARE(QApplication::activeModalWidget(), dialog);
            user(*dialog);
            ran = true;
        });
        item->trigger();
        QVERIFY(ran);
        // Every callback must close the dialog itself, by OK, Cancel, reject, the close box or a
        // key.
        QVERIFY(!dialog->isVisible());
    }

    template<typename T>
    static T *control(SettingsDialog &dialog, const char *name)
    {
        // findChild searches the whole widget tree by object name. QVERIFY cannot be used in a
        // function that returns a pointer, so a missing control aborts the run with qFatal.
        T *found = dialog.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    static int checkedItem(SettingsDialog &dialog, const char *group)
    {
        // Buttons are scanned in findChildren order. The result comes from the last character of
        // the checked button's object name: "screenModeGroup1" gives 1. It is -1 when no button is
        // checked or the name does not end in a digit.
        const auto buttons = control<QGroupBox>(dialog, group)->findChildren<QRadioButton *>();
        for (int i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isChecked())
                return buttons[i]->objectName().back().digitValue();
        }
        return -1;
    }

    static QStringList labels(SettingsDialog &dialog)
    {
        // Collects the texts of label fields A to D in that order, so a test compares all four at
        // once.
        QStringList texts;
        for (const char *name :
             {"distanceLabelA", "distanceLabelB", "distanceLabelC", "distanceLabelD"})
            texts << control<QLineEdit>(dialog, name)->text();
        return texts;
    }

    static QByteArray settingsFile(const Started &started)
    {
        QFile file(started.sheet->settingsFileName);
        // The "<missing>" marker stands in for an unreadable file, so an equality check can assert
        // no file was written and contains() checks on it fail.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    void dialogWindowAndControls()
    {
        // No settings text, so every control shows its default.
        Started started({});
        openSettings(started, [](SettingsDialog &dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("設定"));
            QCOMPARE(dialog.size(), QSize(476, 481));
            // Equal minimum and maximum sizes keep the dialog at its fixed 476 × 481.
            QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
            auto *tabs = control<QTabBar>(dialog, "settingsTabs");
            QCOMPARE(tabs->count(), 9);
            QCOMPARE(tabs->tabText(0), QStringLiteral("設定１"));
            QCOMPARE(tabs->tabText(8), QStringLiteral("設定９"));
            QCOMPARE(tabs->currentIndex(), 0);
            // Each entry pairs a group box's object name with its expected title followed by its
            // radio-button texts in findChildren order. The first button of each group must start
            // out checked.
            const std::pair<const char *, QStringList> groups[] = {
                    {"screenModeGroup", {"画面設定", "640 x 480", "800 x 600", "1024 x 768"}},
                    {"inputAssistGroup",
                     {"入力支援",
                      "点数を入れても何もしない",
                      "点数を入れたときフォーカスを次のエンドに進める",
                      "点数を入れたときフォーカスを次の人に進める",
                      "点数を入れたときフォーカスを次のエンドに進め、最終エンド入力後は次の人にす"
                      "る"}},
                    {"totalDisplayGroup",
                     {"累計表示",
                      "累計を表示する",
                      "ラウンド毎の累計を表示する",
                      "累計を表示しない"}},
            };
            for (const auto &[name, texts] : groups) {
                auto *group = control<QGroupBox>(dialog, name);
                QStringList shown{group->title()};
                for (QRadioButton *button : group->findChildren<QRadioButton *>())
                    shown << button->text();
                QCOMPARE(shown, texts);
                QCOMPARE(checkedItem(dialog, name), 0);
            }
            QCOMPARE(control<QGroupBox>(dialog, "distanceLabelGroup")->title(),
                     QStringLiteral("距離の表示と赤色基準"));
            QCOMPARE(control<QGroupBox>(dialog, "teamTopCountGroup")->title(),
                     QStringLiteral("団体戦上位者集計基準"));
            QCOMPARE(control<QGroupBox>(dialog, "defaultHitsGroup")->title(),
                     QStringLiteral("ヒット数"));
            auto *presets = control<QComboBox>(dialog, "labelPresetBox");
            QVERIFY(presets->isEditable());
            QCOMPARE(presets->itemText(1), QStringLiteral("90 -70 -50 -30"));
            QCOMPARE(labels(dialog), (QStringList{"A", "B", "C", "D"}));
            QCOMPARE(control<QSpinBox>(dialog, "redThresholdB")->value(), 55);
            QCOMPARE(control<QSpinBox>(dialog, "teamTopCountField")->maximum(), 15);
            QCOMPARE(control<QSpinBox>(dialog, "defaultHitsField")->value(), 144);
            QCOMPARE(control<QPushButton>(dialog, "cancelButton")->text(),
                     QStringLiteral("キャンセル"));
            // Each visible child's bottom-right corner, mapped into dialog coordinates, must lie
            // within the dialog, so nothing is cut off at the fixed size. The failing widget's
            // object name is reported.
            for (QWidget *child : dialog.findChildren<QWidget *>()) {
                if (child->isVisible())
                    QVERIFY2(dialog.rect().contains(
                                     child->mapTo(&dialog, child->rect().bottomRight())),
                             qPrintable(child->objectName()));
            }
            dialog.close(); // the close box is Cancel
        });
        // Closing without OK wrote nothing: the settings file still cannot be opened.
        QCOMPARE(settingsFile(started), QByteArray("<missing>"));
    }

    // The walk at the scoring table: a preset and OK, then page 2 and Cancel, then a refused
    // write that keeps the dialog open.
    void presetOkPagesCancelAndARefusedWrite()
    {
        // The [SETTEI1] section carries values outside the controls' ranges. The second visit
        // checks how they show on page 2: no input-assist button checked, the team count at its
        // maximum of 15 and the hits field at 0.
        Started started("RADIO1=0\r\n[SETTEI1]\r\nRADIO2=-1\r\nf2=999\r\ng2=-5\r\na=x\r\n");
        // Row 5 becomes the current table row, so the new default hits can be seen in that row at
        // the cell check after OK.
        started.sheet->scoreTable.setRow(5);
        // The file list starts hidden; choosing screen mode 1 and OK is expected to show it.
        QVERIFY(!started.child<QListWidget>("fileList")->isVisibleTo(started.form.get()));

        openSettings(started, [](SettingsDialog &dialog) {
            // Item 1 is the "90 -70 -50 -30" preset; choosing it fills the four label fields with
            // 90, 70, 50 and 30.
            control<QComboBox>(dialog, "labelPresetBox")->setCurrentIndex(1);
            QCOMPARE(labels(dialog), (QStringList{"90", "70", "50", "30"}));
            control<QSpinBox>(dialog, "defaultHitsField")->setValue(72);
            control<QRadioButton>(dialog, "screenModeGroup1")->click();
            control<QPushButton>(dialog, "okButton")->click();
        });
        auto *table = started.child<QTableView>("scoreTable");
        // After OK the table headers carry the new labels: column 4 reads "90計" and column 34
        // reads "30-6".
        QCOMPARE(table->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("90計"));
        QCOMPARE(table->model()->headerData(34, Qt::Horizontal).toString(), QStringLiteral("30-6"));
        QCOMPARE(started.form->action("actionRankByDistanceD")->text(),
                 QStringLiteral("個人30点数順"));
        QCOMPARE(started.child<QAbstractSpinBox>("hitsField")->text(), QStringLiteral("72"));
        QCOMPARE(started.sheet->scoreTable.cell(8, 5), "72");
        QVERIFY(started.child<QListWidget>("fileList")->isVisibleTo(started.form.get()));
        // OK writes the labels to the file as lowercase a to d keys with CRLF line ends.
        QVERIFY(settingsFile(started).contains("a=90\r\nb=70\r\nc=50\r\nd=30\r\n"));

        // Page 2 shows its file values inside the controls' ranges; Cancel applies nothing.
        openSettings(started, [](SettingsDialog &dialog) {
            // Label A is edited on page 1 before switching pages, so the checks after Cancel can
            // tell what reached the file from what reached the sheet.
            control<QLineEdit>(dialog, "distanceLabelA")->clear();
            QTest::keyClicks(control<QLineEdit>(dialog, "distanceLabelA"), "P1");
            // Switching to tab index 1 loads page 2's stored values into the same controls.
            control<QTabBar>(dialog, "settingsTabs")->setCurrentIndex(1);
            QCOMPARE(labels(dialog), (QStringList{"x", "B", "C", "D"}));
            QCOMPARE(checkedItem(dialog, "inputAssistGroup"), -1);
            QCOMPARE(control<QSpinBox>(dialog, "teamTopCountField")->value(), 15);
            QCOMPARE(control<QSpinBox>(dialog, "defaultHitsField")->value(), 0);
            control<QPushButton>(dialog, "cancelButton")->click();
        });
        // Even after Cancel the file holds RADIO1=1 under [SETTEI0] and page 1's edited label
        // "P1". The third visit also opens on tab index 1.
        QVERIFY(settingsFile(started).contains("[SETTEI0]\r\nRADIO1=1\r\n"));
        QVERIFY(settingsFile(started).contains("a=P1\r\n"));
        // The sheet's applied label stays "90", so Cancel changed the file only.
        QCOMPARE(started.sheet->settings.DistanceLabel[0], "90");

        // The settings file turned into a folder: OK shows the error and stays open.
        const QString path = started.sheet->settingsFileName;
        // A folder in place of the file makes opening it for writing fail.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        // One queued Ok answer dismisses the expected error box.
        ScriptedDialogs dialogs;
        dialogs.answer(DialogButton::Ok);
        started.form->setDialogs(&dialogs);
        openSettings(started, [&](SettingsDialog &dialog) {
            QCOMPARE(control<QTabBar>(dialog, "settingsTabs")->currentIndex(), 1);
            QCOMPARE(labels(dialog), (QStringList{"90", "70", "50", "30"}));
            control<QSpinBox>(dialog, "teamTopCountField")->setValue(3);
            control<QPushButton>(dialog, "okButton")->click();
            // A failed write keeps the dialog open, so reject is needed for openSettings to
            // return.
            QVERIFY(dialog.isVisible());
            dialog.reject();
        });
        QVERIFY(dialogs.allAnswered());
        QCOMPARE(dialogs.asked().size(), 1);
        QCOMPARE(dialogs.asked()[0].text, path + QStringLiteral(" に書き込めません"));
        // The team count stays 6 rather than the 3 set before OK: the failed write applied
        // nothing.
        QCOMPARE(started.sheet->settings.TeamTopCount, 6);
    }

    // Choosing the preset the box already shows applies it again: after a label was edited,
    // and after the dialog was closed and opened again.
    void choosingTheShownPresetAppliesItAgain()
    {
        Started started("");
        // Clicking the item in the open popup is the user's path: the box signals the choice even
        // when that item is already current, which setCurrentIndex would not do.
        const auto choose = [](SettingsDialog &dialog, int item) {
            auto *box = control<QComboBox>(dialog, "labelPresetBox");
            box->showPopup();
            QAbstractItemView *list = box->view();
            QTest::mouseClick(list->viewport(),
                              Qt::LeftButton,
                              {},
                              list->visualRect(list->model()->index(item, 0)).center());
        };
        openSettings(started, [&](SettingsDialog &dialog) {
            choose(dialog, 1);
            QCOMPARE(labels(dialog), (QStringList{"90", "70", "50", "30"}));
            QTest::keyClicks(control<QLineEdit>(dialog, "distanceLabelA"), "x");
            // Item 1 is already shown, yet choosing it again must overwrite the "x" typed into
            // label A.
            choose(dialog, 1);
            QCOMPARE(labels(dialog), (QStringList{"90", "70", "50", "30"}));
            dialog.reject();
        });
        openSettings(started, [&](SettingsDialog &dialog) {
            // After the earlier reject the box still shows item 1 while the labels are back to A
            // to D. Only choosing item 1 again fills them.
            QCOMPARE(control<QComboBox>(dialog, "labelPresetBox")->currentIndex(), 1);
            QCOMPARE(labels(dialog), (QStringList{"A", "B", "C", "D"}));
            choose(dialog, 1);
            QCOMPARE(labels(dialog), (QStringList{"90", "70", "50", "30"}));
            dialog.reject();
        });
    }

    // Return in a field is OK, Escape is Cancel.
    void returnIsOkAndEscapeIsCancel()
    {
        Started started("");
        openSettings(started, [](SettingsDialog &dialog) {
            // OK being the default button is what lets Return in a line edit press it.
            QVERIFY(control<QPushButton>(dialog, "okButton")->isDefault());
            QLineEdit *label = control<QLineEdit>(dialog, "distanceLabelA");
            label->setFocus();
            // Selecting all first makes the typed "R" replace the current label rather than add to
            // it.
            label->selectAll();
            QTest::keyClicks(label, "R");
            QTest::keyClick(label, Qt::Key_Return);
            QVERIFY(!dialog.isVisible());
        });
        QCOMPARE(started.sheet->settings.DistanceLabel[0], "R");
        openSettings(started, [](SettingsDialog &dialog) {
            QSpinBox *hits = control<QSpinBox>(dialog, "defaultHitsField");
            hits->setFocus();
            // The digit typed into the hits field is dropped by Escape, and the label stays "R".
            QTest::keyClicks(hits, "1");
            QTest::keyClick(hits, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        });
        QCOMPARE(started.sheet->settings.DistanceLabel[0], "R");
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settingsdialog.moc"
