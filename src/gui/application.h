#pragma once

#include <QApplication>

namespace velquon {

// Sets the application title, the window font and Qt's Japanese translations.
void setUpApplication(QApplication &app);

} // namespace velquon
