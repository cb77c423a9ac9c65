#pragma once

#include <memory>

namespace velquon {

class MainWindow;
class RecoveryStore;
class Sheet;

// The program as it starts: the settings read, the program's folder made, the sheet and
// its main window, and the recovery copy kept in the desktop's data location. Needs the
// application object set up (setUpApplication).
class Program
{
public:
    Program();
    ~Program();

    // Shows the main window; a recovery copy left by a program that did not end is
    // offered right after.
    void start();

    Sheet &sheet() { return *m_sheet; }
    MainWindow &window() { return *m_window; }

private:
    std::unique_ptr<Sheet> m_sheet;
    std::unique_ptr<RecoveryStore> m_recovery;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace velquon
