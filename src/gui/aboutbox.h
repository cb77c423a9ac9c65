#pragma once

#include <QDialog>

namespace velquon {

// "バージョン情報": the product, its version and the author line.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);
};

} // namespace velquon
