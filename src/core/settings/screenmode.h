#pragma once

#include <QSize>

namespace velquon {

// What applyScreenMode sets for a ScreenMode.
struct ScreenLayout
{
    QSize window;       // outer window size; the client area where clientArea is set
    bool clientArea;    // true for the designed layout, which gives the client area
    QSize table;        // score table scoreTable
    int panelTop;       // top of the entry panel entryPanel
    bool fileListShown; // the file list pane and its label "ファイル一覧"

    bool operator==(const ScreenLayout &) const = default;
};

// Modes 0 ("640 x 480"), 1 ("800 x 600") and 2 ("1024 x 768"); any other mode gives the
// designed layout the window starts with.
ScreenLayout screenLayout(int mode);

} // namespace velquon
