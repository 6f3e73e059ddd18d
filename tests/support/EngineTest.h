#pragma once

#include "TestDatabase.h"

#include <gtest/gtest.h>

// A test of the data store that runs once on each engine: its databases are made on the
// engine of the run. Without a test server the server's run says why and is skipped.
class EngineTest : public testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override
    {
        QString why;
        if (GetParam() == TestEngine::Postgres && testServer(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        TestDatabase::useEngine(GetParam());
    }
    void TearDown() override { TestDatabase::useEngine(TestEngine::Sqlite); }

    bool onServer() const { return GetParam() == TestEngine::Postgres; }
};

// A test that needs the test server: without one it says why and is skipped.
class OnTheTestServer : public testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (testServer(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
};

#define RUN_ON_EACH_ENGINE(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(, suite, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),   \
                             [](const testing::TestParamInfo<TestEngine> &info) {                  \
                                 return std::string(                                               \
                                     info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres");    \
                             })
