// The tool's command line, through the real binary: every malformed one is told apart from a
// failure, and touches nothing.

#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// One temporary directory serves every case and must still be empty after each, so something left
// behind by one case fails the cases after it as well. Missing, empty, surplus and repeated
// arguments each have wording of their own, and an option that one command takes is still refused
// by another.
TEST(CommandLine, EveryMalformedCommandLineSaysWhatIsWrongExits2AndTouchesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    // The text in says need only be part of the error's first line, so a row gives just the words
    // that matter to it.
    const struct
    {
        QStringList args;
        QString says;
    } cases[] = {
        {{}, QStringLiteral("缺少命令")},
        {{QStringLiteral("--password-stdin")}, QStringLiteral("缺少命令")},
        {{QStringLiteral("--allow-partial")}, QStringLiteral("缺少命令")},
        {{QStringLiteral("--user"), QStringLiteral("x")}, QStringLiteral("缺少命令")},
        {{QStringLiteral("--bogus")}, QStringLiteral("缺少命令")},
        {{QStringLiteral("--version"), file}, QStringLiteral("--version")},
        {{QStringLiteral("frobnicate"), file}, QStringLiteral("不认识的命令: frobnicate")},
        {{QStringLiteral("init")}, QStringLiteral("init 缺少参数 FILE")},
        {{QStringLiteral("passwd"), file}, QStringLiteral("passwd 缺少参数 USER")},
        {{QStringLiteral("import"), file}, QStringLiteral("import 缺少参数 NEW")},
        {{QStringLiteral("init"), file, other}, QStringLiteral("多余的参数: ") + other},
        {{QStringLiteral("check"), file, other}, QStringLiteral("多余的参数")},
        {{QStringLiteral("init"), file, QStringLiteral("pw")}, QStringLiteral("多余的参数: pw")},
        {{QStringLiteral("init"), QString()}, QStringLiteral("FILE 不能为空")},
        {{QStringLiteral("check"), QString()}, QStringLiteral("FILE 不能为空")},
        {{QStringLiteral("import"), file, QString()}, QStringLiteral("NEW 不能为空")},
        {{QStringLiteral("init"), file, QStringLiteral("--bogus")},
         QStringLiteral("init 不接受选项 --bogus")},
        {{QStringLiteral("demo"), file, QStringLiteral("--user"), QStringLiteral("x")},
         QStringLiteral("demo 不接受选项 --user")},
        {{QStringLiteral("demo"), file, QStringLiteral("--password-stdin")},
         QStringLiteral("demo 不接受选项 --password-stdin")},
        {{QStringLiteral("check"), file, QStringLiteral("--allow-partial")},
         QStringLiteral("check 不接受选项 --allow-partial")},
        {{QStringLiteral("init"), file, QStringLiteral("--allow-partial")},
         QStringLiteral("init 不接受选项 --allow-partial")},
        {{QStringLiteral("import"), file, other, QStringLiteral("--password-stdin")},
         QStringLiteral("import 不接受选项 --password-stdin")},
        {{QStringLiteral("init"), file, QStringLiteral("--user")},
         QStringLiteral("--user 后面缺少 NAME")},
        {{QStringLiteral("init"), file, QStringLiteral("--user"), QString()},
         QStringLiteral("--user 的 NAME 不能为空")},
        {{QStringLiteral("init"), file, QStringLiteral("--user"), QStringLiteral("a"),
          QStringLiteral("--user"), QStringLiteral("b")},
         QStringLiteral("选项 --user 给了两次")},
        {{QStringLiteral("backup")}, QStringLiteral("backup 缺少参数 LOCATION")},
        {{QStringLiteral("backup"), file, other, QStringLiteral("x")},
         QStringLiteral("多余的参数: x")},
        {{QStringLiteral("backup"), file, QString()}, QStringLiteral("DEST 不能为空")},
        {{QStringLiteral("restore"), file}, QStringLiteral("restore 缺少参数 LOCATION")},
        {{QStringLiteral("restore"), file, other, QStringLiteral("--allow-partial")},
         QStringLiteral("restore 不接受选项 --allow-partial")},
        {{QStringLiteral("moveout"), file}, QStringLiteral("moveout 缺少选项 --class NAME")},
        {{QStringLiteral("moveout"), file, QStringLiteral("--dry-run")},
         QStringLiteral("moveout 缺少选项 --class NAME")},
        // Names the system cannot take, with what is added beside them, or not at all.
        {{QStringLiteral("init"), dir.filePath(QString(240, QLatin1Char('a')))},
         QStringLiteral("名字太长(240 个字节)")},
        {{QStringLiteral("backup"), dir.filePath(QString(240, QLatin1Char('a')))},
         QStringLiteral("还要在它后面加上最多 64 个字节")},
        {{QStringLiteral("check"), dir.filePath(QString(300, QLatin1Char('a')))},
         QStringLiteral("名字太长(300 个字节)")},
        {{QStringLiteral("check"),
          dir.filePath(QStringList(30, QString(200, QLatin1Char('d'))).join(QLatin1Char('/')))},
         QStringLiteral("路径太长")},
        {{QStringLiteral("export"), file, QStringLiteral("students"),
          dir.filePath(QString(240, QLatin1Char('a')) + QStringLiteral(".csv"))},
         QStringLiteral("名字太长")},
    };
    // The long names above pass what Linux takes: 240 bytes fit the 255 of a name, but not with 64
    // more added (304); 300 never fit; thirty names of 200 with 29 slashes between them make 6029
    // bytes, past the 4096 of a path although each name fits.
    for (const auto &c : cases) {
        const QString line = QStringLiteral("tarnwick-db ") + c.args.join(QLatin1Char(' '));
        SCOPED_TRACE(line.toStdString());
        // The password line is there as input, so a command let through by mistake could get as
        // far as writing, which the check of the directory would then show.
        const ToolRun run = runTool(c.args, "pw\n");
        // A command line that cannot be carried out as written ends with 2; work that was
        // understood and then refused ends with 1, as an intake without free beds does.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // What is wrong, the command's own usage line, and where the rest is: not the whole
        // usage.
        const QStringList lines = run.err.trimmed().split(QLatin1Char('\n'));
        // The trimmed() above drops the final newline, which would otherwise add an empty entry
        // and upset the counts of lines below. Even with no error text at all, split gives one
        // entry, so first() has something to return.
        EXPECT_TRUE(lines.first().contains(c.says)) << run.err.toStdString();
        // value(0) gives an empty string for the case without arguments, where at(0) would be out
        // of range.
        const QString command = c.args.value(0);
        // Only a command the tool knows gets its own usage line. A first word such as --version is
        // an option, and frobnicate is the one unknown command in the table; another unknown one
        // would have to be excluded here too.
        const bool named = !command.isEmpty() && !command.startsWith(QLatin1Char('-')) &&
                           command != QLatin1String("frobnicate");
        if (named) {
            // This has to be an ASSERT: at(1) and at(2) below would run past the end of a shorter
            // list.
            ASSERT_EQ(lines.size(), 3) << run.err.toStdString();
            // The space after the command keeps a longer name that merely begins with it from
            // matching.
            EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("用法 / usage: tarnwick-db ") +
                                               command + QLatin1Char(' ')))
                << run.err.toStdString();
            EXPECT_EQ(lines.at(2),
                      QStringLiteral("详见 / more: tarnwick-db %1 --help").arg(command));
        } else {
            // Without a known command there is no usage line to show, so the pointer to the
            // general help follows the error directly.
            ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
            EXPECT_EQ(lines.at(1), QStringLiteral("详见 / more: tarnwick-db --help"));
        }
        // Hidden entries count too, so a leftover whose name begins with a dot is also found.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }
}

TEST(CommandLine, HelpAndVersionSucceed)
{
    for (const QStringList &args :
         {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")}}) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("用法 / usage:"))) << run.out.toStdString();
        // These commands are a sample; others, such as backup and useradd, are not looked for
        // here.
        for (const char *command : {"init", "demo", "passwd", "check", "import", "moveout"})
            EXPECT_TRUE(run.out.contains(QStringLiteral("tarnwick-db ") + QLatin1String(command)));
        // The newline at the end of the expected text makes sure that nothing follows [--dry-run]
        // on that line.
        EXPECT_TRUE(run.out.contains(QStringLiteral("tarnwick-db moveout LOCATION --class NAME "
                                                    "[--dry-run]\n")))
            << "a required option is no option in brackets";
        EXPECT_TRUE(run.err.isEmpty());
    }
    // A command's --help: its own usage, with the notes that concern it.
    const struct
    {
        QStringList args;
        QString line;
        // Whether the note on --password-stdin belongs in this command's help.
        bool passwords;
    } commands[] = {
        {{QStringLiteral("check"), QStringLiteral("--help")},
         QStringLiteral("  tarnwick-db check FILE\n"),
         false},
        {{QStringLiteral("moveout"), QStringLiteral("x.mdb"), QStringLiteral("-h")},
         QStringLiteral("  tarnwick-db moveout LOCATION --class NAME [--dry-run]\n"),
         false},
        {{QStringLiteral("useradd"), QStringLiteral("--help")},
         QStringLiteral("  tarnwick-db useradd LOCATION NAME [--role admin|clerk] "
                        "[--password-stdin]\n"),
         true},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The moveout case has no --class, which is an error by itself, but -h is answered before
        // that is checked.
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("用法 / usage:\n") + c.line))
            << run.out.toStdString();
        // Each usage line starts with these words after two spaces, so a count of one means that
        // no other command's line came along.
        EXPECT_EQ(run.out.count(QStringLiteral("  tarnwick-db ")), 1) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("PostgreSQL")));
        // Comparing with the flag tests both ways: useradd must show the note, check and moveout
        // must not.
        EXPECT_EQ(run.out.contains(QStringLiteral("--password-stdin 从标准输入读一行")),
                  c.passwords);
        EXPECT_TRUE(run.out.contains(QStringLiteral("退出状态 / exit status")));
        EXPECT_TRUE(run.err.isEmpty());
    }
    const ToolRun version = runTool({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // TARNWICK_VERSION has to be a string literal from the build, since it is joined to the name
    // at compile time.
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("tarnwick-db " TARNWICK_VERSION));
}

TEST(CommandLine, AFileNameThatLooksLikeAnOptionComesAfterTwoDashes)
{
    QTemporaryDir dir;
    ToolRun run;
    {
        const QString previous = QDir::currentPath();
        // The name must be relative to look like an option, as an absolute path starts with a
        // slash. The tool therefore has to run inside the temporary directory, which it takes over
        // from this process.
        QDir::setCurrent(dir.path());
        // --password-stdin stands before the two dashes because whatever follows them is read as a
        // plain argument.
        run = runTool({QStringLiteral("init"), QStringLiteral("--password-stdin"),
                       QStringLiteral("--"), QStringLiteral("--odd.mdb")},
                      "pw\n");
        // The current directory belongs to the whole process, so it is set back before anything is
        // checked and before the temporary directory is removed.
        QDir::setCurrent(previous);
    }
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("--odd.mdb"))));
}

TEST(CommandLine, AnArgumentThatIsNoUtf8IsRefusedRatherThanNamingAnotherFile)
{
    QTemporaryDir dir;
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    // A QString cannot carry the lone byte 377 (octal) to the tool, so bash makes it with printf.
    // The argument after the script becomes $0, here the tool's path, and the exit code of the
    // pipe is that of its last command, the tool.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("echo pw | \"$0\" init \"$(printf 'bad\\377.mdb')\" "
                                "--password-stdin"),
                 QStringLiteral(TARNWICK_DB_TOOL)});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 2);
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    // The byte that could not be read is shown as U+FFFD in the message.
    EXPECT_TRUE(err.startsWith(QStringLiteral("“bad\uFFFD.mdb”中有不是 UTF-8 文字的字节")))
        << err.toStdString();
    // Neither the name with the raw byte nor one with U+FFFD in its place may have been created.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}
