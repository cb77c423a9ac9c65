#pragma once

#include "testpgserver.h"

#include <gtest/gtest.h>

namespace velquon::test {

// The one throwaway server of the share tests, started before the first test and stopped
// after the last. Each test works on tournaments named after itself.
class SharedServerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    static ShareAddress address();
    // A tournament name of this test's own (Japanese, as clubs name them).
    static QString tournament(const QString &suffix = QString());
};

} // namespace velquon::test
