/*
 * Moves the settings dialog's pages between the settings file and the form, and from the form onto
 * the sheet. loadPage reads one section into a SettingsPage and keeps its values within the
 * controls' ranges. storePage checks the labels first and then writes the whole page in a single
 * writeValues call. SettingsForm holds the page on show and stores it before loading another page,
 * and again on OK. editSettings presets the form from the sheet, runs the dialog, applies the page
 * on OK and then lets the end grid redraw.
 */
#include "settingspages.h"

#include "iniprofile.h"
#include "sheet/sheet.h"
#include "startupsettings.h"
#include "text/cp932.h"
#include "text/failure.h"

#include <algorithm>

namespace velquon {

namespace {

const char *const kLabelKeys[DistanceCount] = {"a", "b", "c", "d"};
const char *const kThresholdKeys[DistanceCount] = {"a2", "b2", "c2", "d2"};

// A key is there when it reads as itself whatever the default.
bool hasKey(const profile::Snapshot &ini, QByteArrayView section, QByteArrayView key)
{
    // A missing key returns whichever default is passed, so the two reads differ; only a key in
    // the file reads the same with "0" and with "1".
    return ini.ReadString(section, key, "0") == ini.ReadString(section, key, "1");
}

// A spin edit's value: every spin edit of the dialog starts at 0.
int spinValueShown(int value, int maxValue)
{
    // A threshold of 75 shows as 60, and -3 shows as 0.
    return std::clamp(value, 0, maxValue);
}

struct Preset
{
    QByteArray text;
    DistanceLabels labels;
};

const QList<Preset> &presets()
{
    // applyLabelPreset matches these texts byte for byte, including the leading blank of the first
    // one.
    static const QList<Preset> list{
            {" A - B - C - D", {"A", "B", "C", "D"}},
            {"90 -70 -50 -30", {"90", "70", "50", "30"}},
            {"70 -60 -50 -30", {"70", "60", "50", "30"}},
    };
    return list;
}

} // namespace

QByteArray settingsSection(int pageIndex)
{
    return "SETTEI" + QByteArray::number(pageIndex);
}

int radioItemShown(int item, int itemCount)
{
    // With 3 items, item 5 shows as 2 and item -4 shows as -1.
    return item < 0 ? -1 : std::min(item, itemCount - 1);
}

SettingsPage loadPage(const IniProfile &settingsFile, int pageIndex)
{
    using namespace SettingsRange;
    const QByteArray section = settingsSection(pageIndex);
    // One snapshot serves every read of the page, so the file is read once.
    const profile::Snapshot ini = settingsFile.snapshot();
    SettingsPage page;
    page.screenItem = radioItemShown(ini.ReadInteger(section, "RADIO1", 0), ScreenItems);
    page.inputAssistItem = radioItemShown(ini.ReadInteger(section, "RADIO2", 0), InputAssistItems);
    page.totalDisplayItem
            = radioItemShown(ini.ReadInteger(section, "RADIO3", 0), TotalDisplayItems);
    page.note = ini.ReadString(section, "e", {});
    for (int d = 0; d < DistanceCount; ++d)
        page.labels[d] = ini.ReadString(section, kLabelKeys[d], page.labels[d]);
    replaceLabelCommas(page.labels);
    for (int d = 0; d < DistanceCount; ++d) {
        page.redThresholds[d]
                = spinValueShown(ini.ReadInteger(section, kThresholdKeys[d], page.redThresholds[d]),
                                 MaxRedThreshold);
    }
    page.teamTopCount = spinValueShown(ini.ReadInteger(section, "f2", 6), MaxTeamTopCount);
    page.defaultHits = spinValueShown(ini.ReadInteger(section, "g2", 144), MaxDefaultHits);
    page.tieBreakItem = radioItemShown(ini.ReadInteger(section, TieKey::Rule, 0), TieBreakItems);
    page.tieBreakOnPage = ini.ReadInteger(section, TieKey::OnPage, 0) != 0;
    page.tieMarkPlaces = ini.ReadString(section, TieKey::Places, {});
    return page;
}

void storePage(IniProfile &settingsFile, int pageIndex, const SettingsPage &page)
{
    // A label with a comma would split the sheet's header row.
    for (const QByteArray &label : page.labels) {
        // The check comes before any write, so a label with a comma leaves the whole section
        // untouched.
        if (containsCp932Comma(label))
            throw Failure(QStringLiteral("距離の表示名にカンマ（,）は使えません"));
    }
    const auto number = [](int value) { return QByteArray::number(value); };
    QList<std::pair<QByteArray, QByteArray>> values{
            {"RADIO1", number(page.screenItem)},
            {"RADIO2", number(page.inputAssistItem)},
            {"RADIO3", number(page.totalDisplayItem)},
            {"e", page.note},
    };
    for (int d = 0; d < DistanceCount; ++d)
        values.append({kLabelKeys[d], page.labels[d]});
    for (int d = 0; d < DistanceCount; ++d)
        values.append({kThresholdKeys[d], number(page.redThresholds[d])});
    values.append({"f2", number(page.teamTopCount)});
    values.append({"g2", number(page.defaultHits)});
    const SettingsPage defaults;
    const profile::Snapshot ini = settingsFile.snapshot();
    const QByteArray section = settingsSection(pageIndex);
    const std::pair<QByteArray, QByteArray> tieKeys[] = {
            {TieKey::Rule, number(page.tieBreakItem)},
            {TieKey::OnPage, number(page.tieBreakOnPage ? 1 : 0)},
            {TieKey::Places, page.tieMarkPlaces},
    };
    const bool tieKeysDiffer = page.tieBreakItem != defaults.tieBreakItem
                               || page.tieBreakOnPage != defaults.tieBreakOnPage
                               || page.tieMarkPlaces != defaults.tieMarkPlaces;
    // Tie keys are written when any of them differs from its default, or when that key is already
    // in the file. If the file holds TieBreak=2 and the page goes back to 0, nothing differs, but
    // hasKey is true, so TieBreak=0 overwrites the old value.
    for (const auto &key : tieKeys) {
        if (tieKeysDiffer || hasKey(ini, section, key.first))
            values.append(key);
    }
    settingsFile.writeValues(settingsSection(pageIndex), values);
}

const QList<QByteArray> &labelPresets()
{
    static const QList<QByteArray> texts = [] {
        QList<QByteArray> list;
        for (const Preset &preset : presets())
            list.append(preset.text);
        return list;
    }();
    return texts;
}

bool applyLabelPreset(QByteArrayView text, DistanceLabels &labels)
{
    for (const Preset &preset : presets()) {
        if (text == preset.text) {
            labels = preset.labels;
            return true;
        }
    }
    return false;
}

SettingsForm::SettingsForm(QString settingsFileName)
    : m_settingsFileName(std::move(settingsFileName))
{}

void SettingsForm::changeTab(int index)
{
    // Re-selecting the same tab or an index outside 0..8 stores nothing.
    if (index == m_tab || index < 0 || index >= SettingsPageCount)
        return;
    // The dialog sets the file name afresh for every step; the profile reads the file afresh.
    IniProfile settingsFile(ProgramLocations{});
    settingsFile.setFileName(m_settingsFileName);
    // The store runs before m_tab and page change, so if it throws, the tab and the typed controls
    // stay as they were.
    storePage(settingsFile, m_tab, page);
    m_tab = index;
    // The whole page is replaced, the note and tie keys included.
    page = loadPage(settingsFile, m_tab);
    pageChanged();
}

void SettingsForm::accept()
{
    IniProfile settingsFile(ProgramLocations{});
    settingsFile.setFileName(m_settingsFileName);
    storePage(settingsFile, m_tab, page);
}

void SettingsForm::setPresetText(const QByteArray &text)
{
    presetText = text;
    // presetText keeps any text; onPageChanged fires only when a preset actually replaced the
    // labels.
    if (applyLabelPreset(text, page.labels))
        pageChanged();
}

void SettingsForm::presetFrom(const Sheet &sheet)
{
    using namespace SettingsRange;
    // The sheet's ScreenMode goes through the item range, so a mode of 7 shows item 2.
    page.screenItem = radioItemShown(sheet.settings.ScreenMode, ScreenItems);
    page.inputAssistItem = radioItemShown(sheet.settings.Radio2Item, InputAssistItems);
    page.totalDisplayItem = radioItemShown(sheet.settings.Radio3Item, TotalDisplayItems);
    for (int d = 0; d < DistanceCount; ++d)
        page.labels[d] = sheet.endGrid.cell(0, d + 1);
    pageChanged();
}

void SettingsForm::pageChanged()
{
    if (onPageChanged)
        onPageChanged();
}

void applySettings(Sheet &sheet, const SettingsPage &page)
{
    ProgramSettings &settings = sheet.settings;
    settings.TeamTopCount = page.teamTopCount;
    writeDistanceHeaders(sheet.scoreTable, page.labels);
    // TeamTopCount is set first so the summary header uses the new count.
    sheet.teamSummary.setCell(1, 0, teamTopHeader(settings.TeamTopCount));
    sheet.teamSummary.setCell(2, 0, cp932(QStringLiteral("合計")));
    settings.ScreenMode = page.screenItem;
    settings.Radio2Item = page.inputAssistItem;
    settings.Radio3Item = page.totalDisplayItem;
    for (int d = 0; d < DistanceCount; ++d)
        sheet.endGrid.setCell(0, d + 1, page.labels[d]);
    settings.DistanceLabel = page.labels;
    settings.RedThreshold = page.redThresholds;
    sheet.hitsField.setValue(page.defaultHits);
    settings.DefaultHits = page.defaultHits;
    for (int d = 0; d < DistanceCount; ++d)
        sheet.rankingMenuCaptions[d] = rankingMenuCaption(page.labels[d]);
    // The current modes are passed on, so an item of -1 keeps the mode the sheet already had.
    settings.InputAssistMode = inputAssistModeFor(page.inputAssistItem, settings.InputAssistMode);
    settings.TotalDisplayMode
            = totalDisplayModeFor(page.totalDisplayItem, settings.TotalDisplayMode);
    settings.TieBreak = tieBreakRuleFromNumber(page.tieBreakItem);
    settings.TieBreakOnResultsPage = page.tieBreakOnPage;
    settings.TieMarkPlaces = page.tieMarkPlaces;
}

std::optional<int>
editSettings(Sheet &sheet, SettingsForm &form, const std::function<bool()> &runDialog)
{
    form.presetFrom(sheet);
    std::optional<int> layout;
    if (runDialog()) {
        applySettings(sheet, form.page);
        // With no screen item chosen (-1), no layout is returned and the window keeps its own.
        if (form.page.screenItem >= 0)
            layout = form.page.screenItem;
    }
    // The part of the end grid the dialog covered is drawn again now, with the new
    // thresholds and modes; drawing stores the panel into the current row.
    sheet.endGridDrawn();
    return layout;
}

} // namespace velquon
