#include "sharedserver.h"

namespace velquon::test {

namespace {

class ServerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!TestPgServer::missingReason().isEmpty())
            return;
        server = std::make_unique<TestPgServer>();
        if (!server->start())
            problem = server->error();
    }
    void TearDown() override { server.reset(); }

    std::unique_ptr<TestPgServer> server;
    QString problem;
};

ServerEnvironment *const environment = static_cast<ServerEnvironment *>(
        ::testing::AddGlobalTestEnvironment(new ServerEnvironment));

} // namespace

void requireSharedServer()
{
    if (const QString why = TestPgServer::missingReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(environment->server && environment->server->running())
            << environment->problem.toStdString();
}

ShareAddress sharedServerAddress()
{
    return environment->server->address();
}

QString testTournament(const QString &suffix)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("大会 %1.%2%3")
            .arg(QString::fromUtf8(info->test_suite_name()),
                 QString::fromUtf8(info->name()),
                 suffix);
}

} // namespace velquon::test
