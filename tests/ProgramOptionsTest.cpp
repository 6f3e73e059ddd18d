/*
 * Parses command lines inside the test process, and starts the built program to see what it prints
 * and returns. parse covers the kinds of outcome (run, help, version, error) and their messages;
 * runProgram covers what a direct call cannot show: the exit code, which stream the text goes to,
 * and that no screen is needed.
 */
#include "common/ProgramOptions.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <vector>

namespace {

ProgramOptions parse(std::vector<const char *> arguments)
{
    // The parser expects its arguments as main gets them, with the program name first; without it
    // the first option would stand in that place.
    arguments.insert(arguments.begin(), "tarnwick");
    return ProgramOptions::parse(int(arguments.size()), arguments.data());
}

struct ProgramRun
{
    int exitCode;
    QString out, err;
};

// The program started as from a terminal without any screen.
ProgramRun runProgram(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display to connect to, a program that set up its graphical side before answering
    // would fail here.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARNWICK_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    // A crash has no exit code of its own, so it is turned into -1, which equals neither the 0 nor
    // the 2 expected below.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(ProgramOptions, TakesTheDatabaseAndQtsOptionsAndRefusesAnythingElse)
{
    EXPECT_EQ(parse({}).kind, ProgramOptions::Kind::Run);
    const ProgramOptions database = parse({"--database", "postgresql://server/tarnwick"});
    EXPECT_EQ(database.kind, ProgramOptions::Kind::Run);
    EXPECT_EQ(database.database, QStringLiteral("postgresql://server/tarnwick"));
    EXPECT_EQ(parse({"--database=/srv/宿舍.mdb"}).database, QStringLiteral("/srv/宿舍.mdb"));
    // -platform takes the next argument as its value, --style carries it after the equals sign and
    // -reverse has none.
    EXPECT_EQ(parse({"-platform", "offscreen", "--style=Fusion", "-reverse"}).kind,
              ProgramOptions::Kind::Run);
    EXPECT_EQ(parse({"--help"}).kind, ProgramOptions::Kind::Help);
    EXPECT_EQ(parse({"-platform", "xcb", "--version"}).kind, ProgramOptions::Kind::Version);

    // In the last case the byte ff cannot occur in UTF-8; the escape ends at the dot, which is no
    // hex digit.
    const struct
    {
        std::vector<const char *> arguments;
        const char *says;
    } refused[] = {
        {{"--bogus"}, "不认识的选项: --bogus"},
        {{"-x"}, "不认识的选项: -x"},
        {{"db.mdb"}, "多余的参数: db.mdb"},
        {{"--database"}, "--database 后面缺少 LOCATION"},
        {{"--database", ""}, "LOCATION 不能为空"},
        {{"-platform"}, "-platform 后面缺少它的值"},
        {{"--database", "bad\xff.mdb"}, "不是 UTF-8 文字"},
    };
    for (const auto &r : refused) {
        const ProgramOptions options = parse(r.arguments);
        EXPECT_EQ(options.kind, ProgramOptions::Kind::Error) << r.says;
        EXPECT_TRUE(options.error.contains(QString::fromUtf8(r.says)))
            << options.error.toStdString();
    }
}

TEST(ProgramOptions, HelpAndVersionAnswerOnATerminalWithoutAScreen)
{
    const ProgramRun help = runProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(
        help.out.startsWith(QStringLiteral("用法 / usage:\n  tarnwick [--database LOCATION]")))
        << help.out.toStdString();
    const ProgramRun version = runProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("tarnwick " TARNWICK_VERSION "\n"));
    const ProgramRun unknown = runProgram({QStringLiteral("--frobnicate")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("不认识的选项: --frobnicate\n用法 / usage:")))
        << unknown.err.toStdString();
}
