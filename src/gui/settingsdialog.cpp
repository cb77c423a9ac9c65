/*
 * Builds a fixed-size dialog with one tab bar over a single set of controls, and the form's
 * current page is shown in those controls. showPage copies m_form.page into the controls while
 * m_showing is set, so any tab or preset signal they emit during that copy is ignored.
 * readControls copies the radio groups, spin boxes and tie-break group back into the page before
 * the form changes tab, applies a preset or accepts. Text fields are handled differently: they
 * write their CP932 bytes into the page as soon as they are edited. Whenever the form replaces its
 * page, onPageChanged shows it again.
 */
#include "settingsdialog.h"

#include "dialogparts.h"
#include "platform/userdialogs.h"
#include "text/cp932.h"
#include "text/failure.h"
#include "tiebreakgroup.h"
#include "windowtexts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>

namespace velquon {

namespace {

const QString kCaption = QStringLiteral("設定");
const QString kScreenGroup = QStringLiteral("画面設定");
const QStringList kScreenItems{
        QStringLiteral("640 x 480"), QStringLiteral("800 x 600"), QStringLiteral("1024 x 768")};
const QString kInputAssistGroup = QStringLiteral("入力支援");
const QStringList kInputAssistItems{
        QStringLiteral("点数を入れても何もしない"),
        QStringLiteral("点数を入れたときフォーカスを次のエンドに進める"),
        QStringLiteral("点数を入れたときフォーカスを次の人に進める"),
        QStringLiteral(
                "点数を入れたときフォーカスを次のエンドに進め、最終エンド入力後は次の人にする"),
};
const QString kTotalDisplayGroup = QStringLiteral("累計表示");
const QStringList kTotalDisplayItems{QStringLiteral("累計を表示する"),
                                     QStringLiteral("ラウンド毎の累計を表示する"),
                                     QStringLiteral("累計を表示しない")};
const QString kLabelGroup = QStringLiteral("距離の表示と赤色基準");
const QString kTeamGroup = QStringLiteral("団体戦上位者集計基準");
const QString kTeamBefore = QStringLiteral("上位");
const QString kTeamAfter = QStringLiteral("名の合計の点数を集計する");
const QString kHitsGroup = QStringLiteral("ヒット数");
const QString kHitsLabel = QStringLiteral("Ｈｉｔｓ初期値");

// The dialog's fixed client size; the tab bar, frame and buttons below are placed by absolute
// coordinates inside it.
constexpr QSize kClientSize(476, 481);
constexpr int kFieldHeight = 21;
// Object names indexed by distance, one for each of the DistanceCount label fields and threshold
// spin boxes.
const char *const kLabelFieldNames[DistanceCount]
        = {"distanceLabelA", "distanceLabelB", "distanceLabelC", "distanceLabelD"};
const char *const kThresholdNames[DistanceCount]
        = {"redThresholdA", "redThresholdB", "redThresholdC", "redThresholdD"};

// Groups are placed at fixed geometry, not in layouts, like every other control of this dialog.
QGroupBox *addGroup(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(geometry);
    return group;
}

void addLabel(QWidget *parent, const QString &text, QPoint at)
{
    auto *label = new QLabel(text, parent);
    label->move(at);
    // The label is sized to its text, because only its position is given.
    label->adjustSize();
}

// A radio group shows no item by having none checked; an exclusive group cannot uncheck.
void checkItem(QButtonGroup *group, int item)
{
    group->setExclusive(false);
    // An item that matches no id, such as -1, leaves every button unchecked.
    for (QAbstractButton *button : group->buttons())
        button->setChecked(group->id(button) == item);
    group->setExclusive(true);
}

} // namespace

SettingsDialog::SettingsDialog(const QString &settingsFileName,
                               UserDialogs &dialogs,
                               QWidget *parent)
    : QDialog(parent, kFixedDialogFlags)
    , m_form(settingsFileName)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(kCaption);
    setFixedSize(kClientSize);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    // Nine tabs side by side in the dialog's width, none behind a scroll button.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setStyleSheet(QStringLiteral(
            "QTabBar::tab { padding: 3px 7px; margin-right: 1px; border: 1px solid #a0a0a0;"
            " border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px;"
            " background: #d4d4d4; color: #505050; margin-top: 3px; }"
            // The page being edited stands out: raised, white, bold, with a coloured top edge.
            "QTabBar::tab:selected { background: white; color: black; font-weight: bold;"
            " margin-top: 0px; border-top: 3px solid #1f5fbf; }"));
    // Tab captions are the caption followed by a full-width digit counted from '０'. For example, i
    // = 3 gives 設定３.
    for (int i = 1; i <= SettingsPageCount; ++i)
        m_tabs->addTab(kCaption + QChar(u'０' + i));
    // The bar spans the 468-pixel page width at x 4, and its height is whatever the style asks
    // for.
    m_tabs->setGeometry(4, 8, 468, m_tabs->sizeHint().height());
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    // QRect::bottom() is top + height - 1, so the frame overlaps the bar's last pixel row. For
    // example, a bar at y 8 that is 22 high gives top 29 and a frame 407 high, ending at y 436.
    const int top = m_tabs->geometry().bottom();
    frame->setGeometry(4, top, 468, 436 - top);
    // The frame is the parent of every group that addRadioGroup creates.
    m_page = frame;

    // The field writes through a reference into m_form.page itself, so an edit lands in whichever
    // page the form has loaded at that moment.
    m_note = addTextField("noteField", m_page, m_form.page.note, {4, 8, 458, kFieldHeight});

    using namespace SettingsRange;
    // Indexes 0, 1 and 2 are screen, input assist and total display, which is the order
    // readControls and showPage use. The groups are created in layout order instead.
    m_radioGroups[0]
            = addRadioGroup("screenModeGroup", kScreenGroup, kScreenItems, {4, 36, 140, 96}, 3);
    m_radioGroups[2] = addRadioGroup(
            "totalDisplayGroup", kTotalDisplayGroup, kTotalDisplayItems, {152, 36, 310, 96}, 3);
    m_radioGroups[1] = addRadioGroup(
            "inputAssistGroup", kInputAssistGroup, kInputAssistItems, {4, 136, 458, 112}, 4);

    QGroupBox *labels = addGroup(m_page, "distanceLabelGroup", kLabelGroup, {4, 252, 458, 84});
    for (int d = 0; d < DistanceCount; ++d) {
        // Each distance takes a 92-pixel column, so x is 8, 100, 192 and 284. The spin box sits 46
        // pixels right of its 44-pixel text field.
        const int x = 8 + d * 92;
        m_labels[d] = addTextField(
                kLabelFieldNames[d], labels, m_form.page.labels[d], {x, 22, 44, kFieldHeight});
        // The threshold range runs from 0 to MaxRedThreshold.
        m_thresholds[d] = addSpinEdit(
                kThresholdNames[d], labels, MaxRedThreshold, {x + 46, 22, 42, kFieldHeight});
    }
    // The box is editable so a preset can be typed. NoInsert keeps typed text out of the list, and
    // index -1 starts it empty.
    m_presets = new QComboBox(labels);
    m_presets->setObjectName(QStringLiteral("labelPresetBox"));
    m_presets->setEditable(true);
    m_presets->setInsertPolicy(QComboBox::NoInsert);
    // Presets are held as CP932 bytes and converted only for display.
    for (const QByteArray &preset : labelPresets())
        m_presets->addItem(fromCp932(preset));
    m_presets->setCurrentIndex(-1);
    m_presets->setGeometry(8, 52, 160, kFieldHeight);
    // Typing a preset's text applies it, and so does choosing one from the list, also the
    // one the box already shows (which changes no text).
    connect(m_presets, &QComboBox::currentTextChanged, this, &SettingsDialog::applyPreset);
    connect(m_presets, &QComboBox::textActivated, this, &SettingsDialog::applyPreset);

    QGroupBox *team = addGroup(m_page, "teamTopCountGroup", kTeamGroup, {4, 340, 280, 52});
    addLabel(team, kTeamBefore, {8, 25});
    m_teamTopCount
            = addSpinEdit("teamTopCountField", team, MaxTeamTopCount, {36, 21, 42, kFieldHeight});
    addLabel(team, kTeamAfter, {84, 25});
    QGroupBox *hits = addGroup(m_page, "defaultHitsGroup", kHitsGroup, {292, 340, 170, 52});
    addLabel(hits, kHitsLabel, {8, 25});
    m_defaultHits
            = addSpinEdit("defaultHitsField", hits, MaxDefaultHits, {100, 21, 48, kFieldHeight});
    // The tie-break group shows and reads its own part of the page.
    m_tieBreak = new TieBreakGroup(m_page, {4, 394, 458, 40});

    // Return is OK, Escape Cancel: every field holds a whole setting, so there is nothing
    // half filled that Return could close on.
    QPushButton *ok = addDialogButton(this, "okButton", kOkCaption, {300, 444, 80, 25});
    // The default button answers Return.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::accept);
    connect(addDialogButton(this, "cancelButton", kCancelCaption, {388, 444, 80, 25}),
            &QPushButton::clicked,
            this,
            &QDialog::reject);
    // Tab changes are connected only after every control exists, because changeTab reads them all.
    connect(m_tabs, &QTabBar::currentChanged, this, &SettingsDialog::changeTab);
    // Each page the form loads, for example after a tab change or a preset, is copied into the
    // controls.
    m_form.onPageChanged = [this] { showPage(); };
    showPage();
}

QButtonGroup *SettingsDialog::addRadioGroup(const char *name,
                                            const QString &caption,
                                            const QStringList &items,
                                            QRect geometry,
                                            int rows)
{
    QGroupBox *box = addGroup(m_page, name, caption, geometry);
    auto *group = new QButtonGroup(box);
    // The space below the 24-pixel caption area is split evenly among the rows. For example, input
    // assist gets (112 - 24) / 4 = 22, giving buttons at y 20, 42, 64 and 86.
    const int step = (geometry.height() - 24) / rows;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], box);
        // Buttons are named after the group plus their index, such as screenModeGroup0.
        button->setObjectName(QString::fromLatin1(name) + QString::number(i));
        button->setGeometry(6, 20 + i * step, geometry.width() - 10, step);
        // The id is the item's index, so checkedId() gives the item number, or -1 when no button
        // is checked.
        group->addButton(button, i);
    }
    return group;
}

QLineEdit *
SettingsDialog::addTextField(const char *name, QWidget *parent, QByteArray &text, QRect geometry)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    // The page holds the bytes; a text the user never edits stays byte for byte as read.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, &text](const QString &typed) {
        QByteArray bytes;
        // Text that converts to CP932 replaces the page's bytes. Otherwise the field shows the
        // stored bytes again and a message explains why. setText does not emit textEdited, so
        // restoring the text does not come back here.
        if (toCp932(typed, &bytes)) {
            text = bytes;
            return;
        }
        edit->setText(fromCp932(text));
        showMessage(m_dialogs, texts::kTitle, texts::kNotCp932);
    });
    return edit;
}

QSpinBox *
SettingsDialog::addSpinEdit(const char *name, QWidget *parent, int maxValue, QRect geometry)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    // The range runs from 0 to maxValue, and QSpinBox clamps any value set outside it.
    spin->setRange(0, maxValue);
    spin->setGeometry(geometry);
    return spin;
}

void SettingsDialog::applyPreset(const QString &text)
{
    // Skipped while showPage is filling the controls.
    if (m_showing)
        return;
    // Controls are read first so that changes not yet stored in the page survive when the form
    // applies the preset and the page is shown again.
    readControls();
    QByteArray bytes;
    toCp932(text, &bytes);
    m_form.setPresetText(bytes);
}

void SettingsDialog::readControls()
{
    SettingsPage &page = m_form.page;
    // A group with nothing checked stores -1.
    page.screenItem = m_radioGroups[0]->checkedId();
    page.inputAssistItem = m_radioGroups[1]->checkedId();
    page.totalDisplayItem = m_radioGroups[2]->checkedId();
    for (int d = 0; d < DistanceCount; ++d)
        page.redThresholds[d] = m_thresholds[d]->value();
    page.teamTopCount = m_teamTopCount->value();
    page.defaultHits = m_defaultHits->value();
    m_tieBreak->readPage(page);
}

void SettingsDialog::showPage()
{
    // setCurrentIndex below emits currentChanged, and the flag keeps changeTab from acting on it.
    m_showing = true;
    const SettingsPage &page = m_form.page;
    m_tabs->setCurrentIndex(m_form.tab());
    checkItem(m_radioGroups[0], page.screenItem);
    checkItem(m_radioGroups[1], page.inputAssistItem);
    checkItem(m_radioGroups[2], page.totalDisplayItem);
    m_note->setText(fromCp932(page.note));
    for (int d = 0; d < DistanceCount; ++d) {
        m_labels[d]->setText(fromCp932(page.labels[d]));
        m_thresholds[d]->setValue(page.redThresholds[d]);
    }
    m_teamTopCount->setValue(page.teamTopCount);
    m_defaultHits->setValue(page.defaultHits);
    m_tieBreak->showPage(page);
    m_showing = false;
}

void SettingsDialog::changeTab(int index)
{
    if (m_showing)
        return;
    // The page being left is stored with what the controls show. The tab bar has already moved to
    // index by this point.
    readControls();
    try {
        m_form.changeTab(index);
    } catch (const Failure &e) {
        // On failure the form still has the old page, and showPage moves the tab bar back to
        // m_form.tab().
        showPage(); // back on the page that could not be stored
        showError(m_dialogs, e.message());
    }
}

bool SettingsDialog::runModal()
{
    // The controls are refreshed before every opening, since the form may have changed while the
    // dialog was closed.
    showPage();
    return exec() == QDialog::Accepted;
}

void SettingsDialog::accept()
{
    // When the form refuses to store the page, the error is shown and the dialog stays open with
    // the controls as they were.
    readControls();
    try {
        m_form.accept();
    } catch (const Failure &e) {
        showError(m_dialogs, e.message());
        return;
    }
    QDialog::accept();
}

} // namespace velquon
