#pragma once

#include <QPushButton>
#include <QString>

namespace velquon {

// What the program's fixed-size modal dialogs share: their frame and their buttons.
inline constexpr Qt::WindowFlags kFixedDialogFlags
        = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

inline const QString kOkCaption = QStringLiteral("OK");
inline const QString kCancelCaption = QStringLiteral("キャンセル");

// A push button named `name`. Enter in a field must not close a dialog half filled, so no
// button is the default.
inline QPushButton *
addDialogButton(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

} // namespace velquon
