/*
 * Builds the version dialog: the product name in bold, six points above the default font size, the
 * version from the VELQUON_VERSION build macro, an author line, and an OK button that accepts the
 * dialog.
 */
#include "aboutbox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velquon {

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    auto *layout = new QVBoxLayout(this);
    auto *product = new QLabel(QStringLiteral("Velquon"), this);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    auto *version
            = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(VELQUON_VERSION)), this);
    version->setObjectName(QStringLiteral("Version"));
    auto *author = new QLabel(QStringLiteral("Velquon の開発者一同"), this);
    author->setObjectName(QStringLiteral("Copyright"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(product);
    layout->addWidget(version);
    layout->addWidget(author);
    layout->addWidget(buttons);
    // The size is fixed at no less than 260 × 140, and grows only if the labels need more.
    setFixedSize(sizeHint().expandedTo(QSize(260, 140)));
}

} // namespace velquon
