#pragma once

#include "sheet/layout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace velquon {

class IniProfile;
class Sheet;

// The settings dialog keeps nine pages, page i in section "SETTEI" + i of the settings file.
inline constexpr int SettingsPageCount = 9;

// The choices of the dialog's radio groups and the highest values of its spin edits (the
// lowest are all 0).
namespace SettingsRange {
inline constexpr int ScreenItems = 3;       // "640 x 480", "800 x 600", "1024 x 768"
inline constexpr int InputAssistItems = 4;  // what a score button does next
inline constexpr int TotalDisplayItems = 3; // running totals in the end grid
inline constexpr int MaxRedThreshold = 60;
inline constexpr int MaxTeamTopCount = 15;
inline constexpr int MaxDefaultHits = 144;
inline constexpr int TieBreakItems = 3; // the tie-break rules, in TieBreakRule order
} // namespace SettingsRange

// What the controls of one settings page hold; a radio item of -1 is no item chosen. The
// member initialisers are the dialog's initial values and the defaults of a missing key.
struct SettingsPage
{
    int screenItem = 0;                                           // "画面設定", key "RADIO1"
    int inputAssistItem = 0;                                      // "入力支援", "RADIO2"
    int totalDisplayItem = 0;                                     // "累計表示", "RADIO3"
    QByteArray note;                                              // the free text, "e"
    DistanceLabels labels{"A", "B", "C", "D"};                    // "a" to "d"
    std::array<int, DistanceCount> redThresholds{45, 55, 45, 55}; // "a2" to "d2"
    int teamTopCount = 6;                                         // "f2"
    int defaultHits = 144;                                        // "g2"
    // "順位の規則" (written only once one differs from its default, so a settings file
    // of pages left at the defaults keeps its keys): the tie-break rule, "TieBreak"; the
    // rule named on the results page, "TieTitle"; the places whose ties are marked (empty:
    // every tie), "TiePlaces".
    int tieBreakItem = 0;
    bool tieBreakOnPage = false;
    QByteArray tieMarkPlaces;

    bool operator==(const SettingsPage &) const = default;
};

// "SETTEI" + pageIndex.
QByteArray settingsSection(int pageIndex);

// An item as a radio group of itemCount items shows it: above the last item the last one,
// a negative item none (-1).
int radioItemShown(int item, int itemCount);

// Reads the page with the defaults of SettingsPage for missing or unreadable keys. A number
// above its control's range shows as the highest value or the last item; a negative number
// shows a spin edit at 0 and a radio group with no item.
SettingsPage loadPage(const IniProfile &settingsFile, int pageIndex);
// Writes the page's keys, "RADIO1" to "g2" and the tie keys, in one replace of the settings file. A
// refused write raises Failure "<path> に書き込めません" and writes nothing of the page.
void storePage(IniProfile &settingsFile, int pageIndex, const SettingsPage &page);

// The label presets of the combo box: " A - B - C - D", "90 -70 -50 -30", "70 -60 -50 -30".
const QList<QByteArray> &labelPresets();
// When text is exactly one of the presets, puts its four labels into labels and returns
// true; any other text changes nothing.
bool applyLabelPreset(QByteArrayView text, DistanceLabels &labels);

// The settings dialog without widgets: one set of controls shared by the nine pages. The
// window shows page and presetText, writes the user's edits into them and calls the steps.
class SettingsForm
{
public:
    explicit SettingsForm(QString settingsFileName);

    int tab() const { return m_tab; } // the page showing, 0 to 8
    SettingsPage page;                // the controls' contents
    QByteArray presetText;            // the label preset combo box; never stored

    // The tab changes: stores the page showing into its section, then loads the page
    // entered. A refused store raises Failure and leaves the tab and controls as they were,
    // so nothing typed on the page is lost.
    void changeTab(int index);
    // OK: stores the page showing. A refused store raises Failure; the dialog stays open.
    void accept();
    // The combo box text changed: a preset fills the four labels.
    void setPresetText(const QByteArray &text);
    // Before each opening: the radio groups from the raw items the sheet holds, the labels
    // from the end grid's column 0. The other controls and the tab stay as they were.
    void presetFrom(const Sheet &sheet);

    // Raised when a step changes page (loading, presets), for the window to show it.
    std::function<void()> onPageChanged;

private:
    void pageChanged();

    QString m_settingsFileName;
    int m_tab = 0;
};

// The steps of OK on the main window's sheet, in order: team top count, the label headers of
// the score table and the summary grid's columns 1 and 2, the raw radio items (ScreenMode
// the first), the end grid's labels, red thresholds, the panel's Hits field (which writes the
// current row's Hits cell when it changes), DefaultHits, the ranking menu captions, then the
// input assist and running-total modes where their items are valid. The layout is the
// window's: see editSettings.
void applySettings(Sheet &sheet, const SettingsPage &page);

// Menu "設定" → "設定": presets the form from the sheet, runs the dialog (runDialog returns
// true when it closed with OK), applies the page on OK, and then lets the end grid carry out
// its pending drawing whatever the result. Returns the screen mode the window lays itself
// out in: set on OK with a layout item chosen.
std::optional<int>
editSettings(Sheet &sheet, SettingsForm &form, const std::function<bool()> &runDialog);

} // namespace velquon
