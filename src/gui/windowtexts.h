#pragma once

#include <QColor>
#include <QString>

namespace velquon::texts {

// The main window's own texts, in one place.
inline const QString kTitle = QStringLiteral("Velquon");
inline const QString kFileListLabel = QStringLiteral("ファイル一覧");
inline const QString kArcherCountLabel = QStringLiteral("人数設定");
inline const QString kFieldLabels[] = {
        QStringLiteral("ゼッケン"),
        QStringLiteral("氏　名"),
        QStringLiteral("所　属"),
        QStringLiteral("Hits"),
        QStringLiteral("１０"),
        QStringLiteral("Ｘ"),
        QStringLiteral("Ｔｏｔａｌ"),
        QStringLiteral("備考-1"),
        QStringLiteral("備考-2"),
        QStringLiteral("備考-3"),
};
inline const QString kHitsTip = QStringLiteral(
        "ヒット数です、ショートハーフ等射つ本数が７２本の時は設定で変えてください");
inline const QString kTensTip = QStringLiteral("１０金数です");
inline const QString kXsTip = QStringLiteral("Ｘ数です");
inline const QString kTotalTip = QStringLiteral("グランドトータルです");
inline const QString kRemark1Tip
        = QStringLiteral("備考となっていますがHTML表示では順位が入る事が念頭になっています");
inline const QString kRemark2Tip
        = QStringLiteral("備考となっていますがHTML表示では年齢、学年が入る事が念頭になっています");
inline const QString kRemark3Tip = QStringLiteral("自由にお使いください");
inline const QString kUp = QStringLiteral("↑");
inline const QString kDown = QStringLiteral("↓");
inline const QString kPreviousArcherTip = QStringLiteral("前の人 (Page Up)");
inline const QString kNextArcherTip = QStringLiteral("次の人 (Page Down)");
inline const QString kBibSearchTip = QStringLiteral("ゼッケンで選手を選ぶ (Ctrl+G)");
inline const QString kBibNotFound = QStringLiteral("ゼッケン %1 は見つかりません");
inline const QString kSaved = QStringLiteral("保存しました: %1");
inline const QString kResultsPageWritten = QStringLiteral("HTMLファイルを作成しました: %1");
inline const QString kPdfWritten = QStringLiteral("PDFファイルに出力しました: %1");
// The focused field stands out, so the operator always sees where a key will go.
inline const QString kFocusStyle = QStringLiteral(
        "QLineEdit:focus, QAbstractSpinBox:focus { border: 2px solid rgb(0, 90, 200); }");
// Fields and rows whose numbers cannot be right.
inline const QColor kMarkedBackground{255, 218, 218};
// A typed score that is no score (above 60, or three digits): %1 the typed digits.
inline const QString kNoScoreTyped = QStringLiteral(
        "%1 は 0～60 の点数ではありません。Backspace で直すか Esc で取り消してください");
// Rows that share a rank after a score order.
inline const QColor kTieBackground{255, 244, 196};
inline const QString kNotCp932
        = QStringLiteral("この文字はシートに保存できません（シフトJISにない文字です）");

} // namespace velquon::texts
