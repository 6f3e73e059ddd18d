/*
 * Stores an office setting twice through one engine and reads it through a second one on the same
 * database, on each kind of engine.
 */
#include "support/EngineTest.h"
#include "support/TestDatabase.h"

#include "data/store/Connection.h"
#include "data/store/OfficeSettings.h"

#include <gtest/gtest.h>

namespace {

class Settings : public EngineTest
{
};

} // namespace

RUN_ON_EACH_ENGINE(Settings);

TEST_P(Settings, ASettingIsSharedByWhoeverOpensTheDatabaseAndReplacedWhole)
{
    TestDatabase db(standardSeed());
    EngineError error;
    const std::shared_ptr<Engine> desk = openDatabase(db.path(), &error);
    ASSERT_NE(desk, nullptr) << error.message().toStdString();
    // A setting that was never stored gives no value and leaves the error unset, so callers can
    // tell it from a failed read.
    EXPECT_EQ(OfficeSettings::value(*desk, QStringLiteral("入住检查"), &error), std::nullopt);
    EXPECT_FALSE(error) << "never set is no failure";
    ASSERT_TRUE(
        OfficeSettings::setValue(*desk, QStringLiteral("入住检查"), QStringLiteral("询问"), &error))
        << error.message().toStdString();
    ASSERT_TRUE(OfficeSettings::setValue(*desk, QStringLiteral("入住检查"), QStringLiteral("拒绝"),
                                         &error));
    const std::shared_ptr<Engine> other = openDatabase(db.path(), &error);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(OfficeSettings::value(*other, QStringLiteral("入住检查"), &error),
              QStringLiteral("拒绝"));
    // The second setValue replaced the first row; a plain insert would have left two for the same
    // name.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 办公室设置")), QStringLiteral("1"));
}
