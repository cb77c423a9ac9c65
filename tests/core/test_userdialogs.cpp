/*
 * Checks that the confirm, retry and message boxes carry their fixed captions and button labels
 * and return the scripted answers in order.
 */
#include "scripteddialogs.h"

#include <gtest/gtest.h>

using namespace velquon;

TEST(UserDialogs, BoxesCarryTheSystemCaptionsAndButtons)
{
    ScriptedDialogs dialogs;
    // Answers are used in order, one per box; Retry makes retryError return true.
    dialogs.answer(DialogButton::No).answer(DialogButton::Retry).answer(DialogButton::Ok);
    EXPECT_EQ(confirm(dialogs, QStringLiteral("保存しますか"), true), DialogButton::No);
    EXPECT_TRUE(retryError(dialogs, QStringLiteral("ファイル x は開けません")));
    showMessage(dialogs, QString(), QStringLiteral("チームが多すぎます"));

    ASSERT_EQ(dialogs.asked().size(), 3);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(dialogs.asked()[0].buttons,
              QStringList({QStringLiteral("はい(&Y)"),
                           QStringLiteral("いいえ(&N)"),
                           QStringLiteral("キャンセル")}));
    EXPECT_EQ(dialogs.asked()[1].caption, QStringLiteral("エラー"));
    EXPECT_EQ(dialogs.asked()[1].buttons,
              QStringList({QStringLiteral("キャンセル"), QStringLiteral("再試行(&R)")}));
    EXPECT_EQ(dialogs.asked()[2].caption, QString());
    EXPECT_EQ(dialogs.asked()[2].buttons, QStringList({QStringLiteral("OK")}));
    // Every scripted answer must have been used.
    EXPECT_TRUE(dialogs.allAnswered());
}
