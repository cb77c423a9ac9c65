/*
 * A settings group box holding a tie-break rule, a show-on-page flag and a list of places.
 * showPage copies one SettingsPage into the widgets and readPage copies them back, so the caller
 * decides when a page is loaded or saved.
 */
#include "tiebreakgroup.h"

#include "results/tiebreak.h"
#include "settings/settingspages.h"
#include "text/cp932.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace velquon {

namespace {

const QString kGroup = QStringLiteral("順位の規則");
const QString kOnPage = QStringLiteral("HTMLに表示");
const QString kOnPageTip = QStringLiteral("HTMLファイルのタイトルに規則を書き添えます");
const QString kPlacesLabel = QStringLiteral("同順位の印");
const QString kPlacesTip = QStringLiteral(
        "この順位をまたぐ同順位だけに印を付けます（例：3, 8）。空欄ではすべての同順位に付けます");
const QString kPlacesPlaceholder = QStringLiteral("すべて");
constexpr int kRowTop = 15;
constexpr int kRowHeight = 21;

} // namespace

TieBreakGroup::TieBreakGroup(QWidget *parent, QRect geometry)
    : QGroupBox(kGroup, parent)
{
    setObjectName(QStringLiteral("tieBreakGroup"));
    setGeometry(geometry);
    m_rule = new QComboBox(this);
    m_rule->setObjectName(QStringLiteral("tieBreakRuleBox"));
    // Items are added in rule order, so a combo index equals the rule's number, and the page
    // stores that index directly.
    for (int rule = 0; rule < TieBreakRuleCount; ++rule)
        m_rule->addItem(tieBreakCaption(TieBreakRule(rule)));
    m_rule->setGeometry(8, kRowTop, 170, kRowHeight);
    m_onPage = new QCheckBox(kOnPage, this);
    m_onPage->setObjectName(QStringLiteral("tieBreakOnPageBox"));
    m_onPage->setToolTip(kOnPageTip);
    m_onPage->setGeometry(186, kRowTop, 100, kRowHeight);
    auto *label = new QLabel(kPlacesLabel, this);
    label->setGeometry(292, kRowTop, 66, kRowHeight);
    m_places = new QLineEdit(this);
    m_places->setObjectName(QStringLiteral("tieMarkPlacesField"));
    m_places->setToolTip(kPlacesTip);
    m_places->setPlaceholderText(kPlacesPlaceholder);
    m_places->setGeometry(360, kRowTop, 90, kRowHeight);
    // Places are digits, commas and blanks: nothing code page 932 could refuse.
    m_places->setMaxLength(60);
    // Makes the label's buddy the places field, so activating the label moves focus to the field.
    label->setBuddy(m_places);
}

void TieBreakGroup::showPage(const SettingsPage &page)
{
    m_rule->setCurrentIndex(page.tieBreakItem);
    m_onPage->setChecked(page.tieBreakOnPage);
    // Stored places are code page 932 bytes, decoded here for display.
    m_places->setText(fromCp932(page.tieMarkPlaces));
}

void TieBreakGroup::readPage(SettingsPage &page) const
{
    page.tieBreakItem = m_rule->currentIndex();
    page.tieBreakOnPage = m_onPage->isChecked();
    QByteArray places;
    // A text that fails conversion leaves the page's earlier places unchanged rather than storing
    // a partial value.
    if (toCp932(m_places->text(), &places))
        page.tieMarkPlaces = places;
}

} // namespace velquon
