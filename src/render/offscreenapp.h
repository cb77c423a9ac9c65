#pragma once

namespace velquon {

// Drawing a chart or a printed page needs a QApplication. The batch tool has none and may
// run without a display: this makes one on Qt's offscreen platform the first time it is
// called (a platform chosen by QT_QPA_PLATFORM is kept) and does nothing when the program
// already has one.
void ensureOffscreenApplication();

} // namespace velquon
