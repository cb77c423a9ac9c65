#pragma once

#include "testpgserver.h"

#include <gtest/gtest.h>

namespace velquon::test {

// The one throwaway server of the share tests, started before the first test and stopped
// after the last. Each test works on tournaments named after itself.

// Skips the current test when PostgreSQL is not installed, fails it when the server did not
// start: a fixture's SetUp calls it and returns on IsSkipped() or HasFatalFailure().
void requireSharedServer();
ShareAddress sharedServerAddress();
// A tournament name of the current test's own (Japanese, as clubs name them).
QString testTournament(const QString &suffix = QString());

class SharedServerTest : public ::testing::Test
{
protected:
    void SetUp() override { requireSharedServer(); }
    static ShareAddress address() { return sharedServerAddress(); }
    static QString tournament(const QString &suffix = QString()) { return testTournament(suffix); }
};

} // namespace velquon::test
