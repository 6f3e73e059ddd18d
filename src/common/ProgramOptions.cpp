/*
 * Reads the arguments from left to right into one result, stopping at the first that settles it: a
 * request for help or the version, or a mistake. Qt's options are matched by name only to be
 * stepped over, together with their values. If the loop reaches the end, the kind is still Run and
 * the database is the last one given, or empty.
 */
#include "ProgramOptions.h"

#include "data/base/PathCheck.h"

#include <QByteArray>

namespace {

// Qt's own options, which QApplication takes from the command line: with a value, and without.
const QList<QByteArray> qtOptionsWithValue = {"platform",
                                              "platformpluginpath",
                                              "platformtheme",
                                              "plugin",
                                              "qwindowgeometry",
                                              "geometry",
                                              "qwindowicon",
                                              "icon",
                                              "qwindowtitle",
                                              "title",
                                              "display",
                                              "name",
                                              "session",
                                              "style",
                                              "stylesheet",
                                              "qmljsdebugger",
                                              "visual",
                                              "fn",
                                              "font",
                                              "bg",
                                              "background",
                                              "fg",
                                              "foreground",
                                              "btn",
                                              "button",
                                              "im",
                                              "inputstyle",
                                              "qwindowcolors"};
// These take no value, so parse() must not skip the argument after them. A name in neither list is
// refused as unknown.
const QList<QByteArray> qtFlags = {"reverse", "widgetcount", "nograb", "dograb",
                                   "sync",    "cmap",        "ncols"};

// "-platform" and "--platform" alike, as Qt takes them.
QByteArray qtName(const QByteArray &argument)
{
    // Expects an argument that starts with a dash. "--style=fusion" loses two characters and then
    // all from the equals sign on, leaving "style"; "-platform" loses one and is "platform".
    QByteArray name = argument.mid(argument.startsWith("--") ? 2 : 1);
    const qsizetype equals = name.indexOf('=');
    return equals >= 0 ? name.left(equals) : name;
}

ProgramOptions failed(const QString &why)
{
    ProgramOptions options;
    options.kind = ProgramOptions::Kind::Error;
    options.error = why;
    return options;
}

} // namespace

// The order of arguments matters: --help before an unknown option gives Help, after it Error.
// argv[0] is the program itself, so the loop starts at 1.
ProgramOptions ProgramOptions::parse(int argc, const char *const *argv)
{
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // Checked before anything else, as the messages below quote the argument decoded from
        // UTF-8.
        if (!isUtf8Text(argument))
            return failed(notUtf8Text(argument));
        if (argument == "--help" || argument == "-h") {
            options.kind = Kind::Help;
            return options;
        }
        if (argument == "--version") {
            options.kind = Kind::Version;
            return options;
        }
        if (argument == "--database" || argument.startsWith("--database=")) {
            QByteArray value;
            // "--database=" is 11 characters long, so "--database=a.mdb" gives "a.mdb". In the
            // other form the next argument is taken whatever it looks like, even "--help".
            if (argument.startsWith("--database="))
                value = argument.mid(11);
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return failed(QStringLiteral("--database 后面缺少 LOCATION。"));
            // A value taken from the next argument has not been through the check at the top of
            // the loop.
            if (!isUtf8Text(value))
                return failed(notUtf8Text(value));
            // An empty database means that the option was not given, so an empty location must not
            // pass as one.
            if (value.isEmpty())
                return failed(QStringLiteral("--database 的 LOCATION 不能为空。"));
            options.database = QString::fromUtf8(value);
            continue;
        }
        // A lone "-" is no option and falls through to the surplus arguments.
        if (argument.startsWith('-') && argument.size() > 1) {
            const QByteArray name = qtName(argument);
            if (qtFlags.contains(name))
                continue;
            if (qtOptionsWithValue.contains(name)) {
                // "-platform=xcb" carries its value. For "-platform xcb" the increment moves i
                // onto "xcb" and the loop's own increment passes it; with nothing left to take, i
                // reaches argc and the value is reported missing.
                if (!argument.contains('=') && ++i >= argc)
                    return failed(
                        QStringLiteral("%1 后面缺少它的值。").arg(QString::fromUtf8(argument)));
                continue;
            }
            return failed(QStringLiteral("不认识的选项: %1").arg(QString::fromUtf8(argument)));
        }
        return failed(QStringLiteral("多余的参数: %1").arg(QString::fromUtf8(argument)));
    }
    return options;
}

// Written by hand apart from parse(), so a change to the options there needs one here too.
QString ProgramOptions::usage()
{
    return QStringLiteral(
        "用法 / usage:\n"
        "  tarnwick [--database LOCATION] [Qt 的选项 / Qt options]\n"
        "      学生宿舍管理:登录后管理房间类型、房间和住宿学生,入住和迁出,入住情况统计,\n"
        "      导出列表,备份和恢复数据库。界面为简体中文。\n"
        "      The register of a student dormitory's room types, rooms and students, behind\n"
        "      a login: moving in and out, the occupancy report, lists saved as spreadsheets,\n"
        "      backups and restore. Its windows are in Simplified Chinese.\n"
        "  --database LOCATION\n"
        "      要打开的数据库:文件,或 PostgreSQL 服务器上的数据库(postgresql://主机/数据库、\n"
        "      \"host=... dbname=...\" 或 service=名称)。不给时用 TARNWICK_DATABASE 或设置文件\n"
        "      中的位置,都没有时用默认的 db.mdb。\n"
        "      The database to open: a file, or a database on a PostgreSQL server. Without it:\n"
        "      TARNWICK_DATABASE, the settings file, else the default db.mdb.\n"
        "  -platform NAME, -display DISPLAY, ...\n"
        "      Qt 程序的标准选项。The standard options of Qt programs.\n"
        "  tarnwick --help | --version\n"
        "\n"
        "数据库工具见 tarnwick-db --help。See tarnwick-db --help for the database tool.\n"
        "退出状态 / exit status: 0 成功 success, 2 用法错误 usage error.\n");
}
