#pragma once

#include <QDialog>

namespace velquon {

// "バージョン情報": the product, its version and the author line.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);
};

} // namespace velquon
