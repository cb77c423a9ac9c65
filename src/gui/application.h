#pragma once

#include <QApplication>

namespace velquon {

// Registers the program's resources (the icon), which live in the window library: the
// linker keeps them only when something asks for them.
void registerResources();
// Sets the application title, the window font and Qt's Japanese translations.
void setUpApplication(QApplication &app);

} // namespace velquon
