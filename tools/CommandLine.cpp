/*
 * Holds the table of the tool's commands and derives everything else from it: reading the
 * arguments, the help and the text of usage errors. parseCommandLine finds the entry named by the
 * first argument, sorts the rest into operands and options as that entry allows, and returns a
 * Parsed that tells whether to run, show help or report an error. It runs no command itself; the
 * entry carries the function to call. An operand's name matters too: addedBeside decides by it
 * whether the typed text is checked as a path and whether the help explains locations.
 */
#include "CommandLine.h"

#include "Commands.h"

#include "data/base/PathCheck.h"
#include "data/files/DatabaseLocation.h"

namespace {

// The options below are written once and copied into the entries of commands(). The copying
// happens on its first call, which must therefore come after this file's constants are
// constructed, as a call from main does.
const CommandOption userOption{QStringLiteral("--user"), QStringLiteral("NAME")};
// An empty value name makes an option a flag: parsing takes no argument after it and stores an
// empty value, so that only its presence counts.
const CommandOption passwordStdin{QStringLiteral("--password-stdin"), QString()};
const CommandOption allowPartial{QStringLiteral("--allow-partial"), QString()};
const CommandOption csvOption{QStringLiteral("--csv"), QString()};
const CommandOption progress{QStringLiteral("--progress"), QString()};
const CommandOption dryRun{QStringLiteral("--dry-run"), QString()};
const CommandOption studentOption{QStringLiteral("--student"), QStringLiteral("N")};
const CommandOption roomOption{QStringLiteral("--room"), QStringLiteral("N")};
// The value is kept as text; that it is a date is not checked while parsing. An option's name has
// its meaning only within its command: rooms-add declares its own --from and --to for room
// numbers, and price-set its own --from for a term.
const CommandOption fromOption{QStringLiteral("--from"), QStringLiteral("DATE")};
const CommandOption toOption{QStringLiteral("--to"), QStringLiteral("DATE")};
// The rooms of a building, by its name; 未分楼栋 for those of none. Given as often as needed.
const CommandOption buildingOption{QStringLiteral("--building"), QStringLiteral("NAME"), false,
                                   true};
// The value name is only shown in the usage line. Parsing does not compare what was typed with the
// two words, so the command has to.
const CommandOption roleOption{QStringLiteral("--role"), QStringLiteral("admin|clerk")};

// Makes the result for a command line that is refused. The command stays null while none has been
// recognized; usageErrorText then points to the general help instead of the command's own. The
// kind is left as Parsed sets it, since only success, help and version assign one.
Parsed failed(const QString &why, const Command *command = nullptr)
{
    Parsed parsed;
    parsed.error = why;
    parsed.command = command;
    return parsed;
}

// Compares the whole argument exactly, so --student=5 does not match --student: a value has to be
// an argument of its own. Returns null when the command does not take the option. The pointer
// leads into the command's own list and is valid as long as the command is.
const CommandOption *findOption(const Command &command, const QString &name)
{
    for (const CommandOption &option : command.options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// No option begins with a digit: "-5" is a negative number (a student's, an amount typed
// wrongly), which its operand's reading tells about.
bool isOption(const QString &argument)
{
    // The length is tested first, which lets a lone - count as an operand and keeps at(1) within
    // the text. So --csv and -x are options, while -5 and - are not.
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-')) &&
           !argument.at(1).isDigit();
}

// Both spellings also pass isOption, so callers must ask for help first; otherwise -h would be
// refused as an unknown option.
bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

// How many bytes a command adds beside a file it is given (its temporary file, SQLite's
// journal, a backup's name); -1 for an operand that is no file.
int addedBeside(const QString &command, const QString &operand)
{
    // A name with | in it lists the words to choose from, as students|rooms|types|stays does, so
    // what is typed there is a word and not a path.
    if (operand == QLatin1String("USER") || operand == QLatin1String("VISIT") ||
        operand.contains(QLatin1Char('|')))
        return -1;
    // The fees' operands: numbers, amounts, names and days.
    for (const char *value : {"STUDENT", "AMOUNT", "TERM", "FIRST", "LAST", "TYPE"}) {
        // An operand that is no file has to be named here or above. A name that is not listed
        // falls through to the cases below, and what is typed for it is then checked as a path.
        if (operand == QLatin1String(value))
            return -1;
    }
    // Decided by the operand alone, before the command is looked at: export is among the reading
    // commands below, yet its OUT is a file it creates and needs this room.
    if (operand == QLatin1String("OUT"))
        return 32; // ".OUT.PID.RANDOM.tmp"
    // These commands add nothing beside the database they are given.
    static const QStringList reading = {QStringLiteral("check"),       QStringLiteral("report"),
                                        QStringLiteral("export"),      QStringLiteral("repairs"),
                                        QStringLiteral("inspections"), QStringLiteral("visits"),
                                        QStringLiteral("late")};
    // The operand's name counts as well as the command's, because one command can read one place
    // and write another. For copy, FROM gives 0 while TO gets the room of a database that is
    // written; import does the same with OLD.mdb and NEW, restore with BACKUP and LOCATION.
    const bool read = reading.contains(command) || operand == QLatin1String("OLD.mdb") ||
                      operand == QLatin1String("FROM") || operand == QLatin1String("BACKUP");
    if (read)
        return 0;
    // What is left is written to, such as the FILE of init or the TO of copy.
    return command == QLatin1String("passwd") ? 8 : addedBesideDatabase;
}

} // namespace

// The list is built on the first call and is not changed afterwards. It lives until the program
// ends, so the pointers to its entries that parseCommandLine hands out stay valid. An entry gives
// the name, the operands, the options, the description and the function to run; then, where
// needed, the optional operands and a last flag, which only import sets.
const QList<Command> &commands()
{
    // The order here is the order of the help. Operands are matched by position, and the run
    // functions fetch them by index, so changing their order in an entry means changing its
    // function too. Names must differ, as the search in parseCommandLine would keep the last
    // match. The line breaks in a description are printed as they stand.
    static const QList<Command> all = {
        {QStringLiteral("init"),
         {QStringLiteral("FILE")},
         {userOption, passwordStdin},
         QStringLiteral("建立一个空的 Tarnwick 数据库和第一个用户(默认 admin)。\n"
                        "Create an empty database with a first user (default: admin)."),
         runInit},
        {QStringLiteral("demo"),
         {QStringLiteral("FILE")},
         {},
         QStringLiteral("建立一个演示数据库:几种房间类型、约 30 个房间、约 100 名学生,\n"
                        "以及用户 admin,其随机口令只显示这一次。\n"
                        "Create a demo database; the random password of \"admin\" is printed "
                        "once."),
         runDemo},
        {QStringLiteral("passwd"),
         {QStringLiteral("FILE"), QStringLiteral("USER")},
         {passwordStdin},
         QStringLiteral("为用户设置新口令(例如忘记口令时)。Set a user's password."),
         runPasswd},
        {QStringLiteral("check"),
         {QStringLiteral("FILE")},
         {},
         QStringLiteral("检查文件的完整性、表结构和数据。Check integrity, tables and data."),
         runCheck},
        {QStringLiteral("import"),
         {QStringLiteral("OLD.mdb"), QStringLiteral("NEW")},
         {allowPartial, progress},
         QStringLiteral("把旧版 Access (Jet 4.0) 数据库 OLD.mdb 的房间类型、房间、学生和用户导入"
                        "新数据库\nNEW;用户仍用原来的口令登录。有内容无法导入时列出各项并不建立 "
                        "NEW,\n加 --allow-partial 则导入其余内容;加 --progress 则在标准错误上"
                        "逐行报告进度\n(progress 已完成/总数)。\n"
                        "Bring an old Access (Jet 4.0) file over into a new database; users keep "
                        "their\npasswords. When something cannot come along, it is listed and NEW "
                        "is not made,\nunless --allow-partial is given. --progress: how far it is, "
                        "as lines\n\"progress DONE/ALL\" on standard error."),
         runImport,
         {},
         true},
        {QStringLiteral("report"),
         {QStringLiteral("LOCATION")},
         {csvOption},
         QStringLiteral(
             "入住情况统计:按房间类型、性别及两者的房间数、床位数、停用床位、已住人数、\n"
             "空床位数和入住率,以及需要注意的记录;对齐的表格,或加 --csv 输出给脚本\n"
             "用的 CSV(文字原样输出,不加防公式的撇号)。\n"
             "Print the occupancy figures per room type, per sex and per both, and "
             "what needs\nattention; as aligned tables, or with --csv as CSV for "
             "scripts (every text as\nstored, without the apostrophe against "
             "formulas)."),
         runReport},
        {QStringLiteral("export"),
         {QStringLiteral("LOCATION"), QStringLiteral("students|rooms|types|stays"),
          QStringLiteral("OUT")},
         {},
         QStringLiteral("把整个表(学生、房间、房间类型或住宿记录)导出为 OUT,按扩展名为 .xlsx 或\n"
                        ".csv。\n"
                        "Write a whole table (students, rooms, types or stays) to OUT as .xlsx or "
                        ".csv,\nby the name's ending."),
         runExport},
        {QStringLiteral("history"),
         {QStringLiteral("LOCATION")},
         {studentOption, roomOption, buildingOption, fromOption, toOption, csvOption},
         QStringLiteral("住宿记录:谁在哪个房间(哪个床位)从何时住到何时,由谁登记;可按学号、房间、\n"
                        "楼栋(可以多次)和住宿时间(在 --from 与 --to 之间的某个时候住过)筛选;\n"
                        "对齐的表格,或加 --csv 输出 CSV。\n"
                        "Print the stays: who lived in which room (and bed) from when to when, and "
                        "who\nrecorded it; of one student, one room, the buildings given, or those "
                        "who lived\nthere at some time between --from and --to; as aligned "
                        "columns, or as CSV\nwith --csv."),
         runHistory},
        {QStringLiteral("repairs"),
         {QStringLiteral("LOCATION")},
         {fromOption, toOption, buildingOption, csvOption},
         QStringLiteral("报修登记:未完成的在前,各按报修时间从早到晚;可按报修日期(在 --from 与\n"
                        "--to 之间,含首尾两天)和楼栋筛选;对齐的表格,或加 --csv 输出 CSV(时间为\n"
                        "UTC)。\n"
                        "Print the repair requests, the open ones first, each part oldest first; "
                        "of the\ndays between --from and --to (both included) and of the buildings "
                        "given; as\naligned columns, or as CSV with times in UTC with --csv."),
         runRepairs},
        {QStringLiteral("inspections"),
         {QStringLiteral("LOCATION")},
         {fromOption, toOption, buildingOption, csvOption},
         QStringLiteral("卫生检查的结果:每个房间每次检查的分数或等级和备注,最近的检查在前;可按\n"
                        "检查日期和楼栋筛选;对齐的表格,或加 --csv 输出 CSV。\n"
                        "Print the hygiene inspections' results, each room's score or grade and "
                        "remark,\nthe latest round first; by inspection date and building; as "
                        "aligned columns, or\nas CSV with --csv."),
         runInspections},
        {QStringLiteral("visits"),
         {QStringLiteral("LOCATION")},
         {fromOption, toOption, buildingOption, csvOption},
         QStringLiteral("访客登记:最近来访的在前,证件号码只显示前四位和后四位;可按来访日期和楼栋\n"
                        "筛选;对齐的表格,或加 --csv 输出 CSV(时间为 UTC)。\n"
                        "Print the visitors' book, the latest visit first, each document number "
                        "masked\nbut for its first and last four characters; by day of the visit "
                        "and building;\nas aligned columns, or as CSV with times in UTC with "
                        "--csv."),
         runVisits},
        {QStringLiteral("late"),
         {QStringLiteral("LOCATION")},
         {fromOption, toOption, buildingOption, csvOption},
         QStringLiteral("晚归登记:最近的在前;可按返回日期和楼栋筛选;对齐的表格,或加 --csv 输出\n"
                        "CSV(时间为 UTC)。\n"
                        "Print the late returns, the latest first; by day and building; as "
                        "aligned\ncolumns, or as CSV with times in UTC with --csv."),
         runLate},
        {QStringLiteral("repair-add"),
         {QStringLiteral("LOCATION")},
         {{QStringLiteral("--room"), QStringLiteral("N"), true},
          {QStringLiteral("--kind"), QStringLiteral("KIND"), true},
          {QStringLiteral("--bed"), QStringLiteral("N")},
          {QStringLiteral("--text"), QStringLiteral("TEXT")},
          {QStringLiteral("--reporter"), QStringLiteral("NAME")},
          studentOption},
         QStringLiteral(
             "登记一张报修单(待处理):房间、报修类别(办公室设置中的一种)、床号、报修内容\n"
             "和报修人(不给时为 --student 的学生,再不给时为运行本程序的用户)。\n"
             "Enter a repair request (待处理): the room, one of the office's kinds, "
             "the bed, what\nis broken and who reported it (the student of "
             "--student, else whoever runs the tool)."),
         runRepairAdd},
        {QStringLiteral("visit-in"),
         {QStringLiteral("LOCATION")},
         {{QStringLiteral("--name"), QStringLiteral("NAME"), true},
          {QStringLiteral("--student"), QStringLiteral("N"), true},
          {QStringLiteral("--id-number-stdin"), QString(), true},
          {QStringLiteral("--phone"), QStringLiteral("PHONE")}},
         QStringLiteral(
             "登记访客来访(现在),看望一位在住的学生;证件号码从标准输入读一行,不从命令行\n"
             "读取。输出访客编号。\n"
             "Register a visitor coming in now to see a student living here; the "
             "document number\nis read as one line from standard input, never from "
             "the command line. Prints the\nvisit's number."),
         runVisitIn},
        {QStringLiteral("visit-out"),
         {QStringLiteral("LOCATION"), QStringLiteral("VISIT")},
         {},
         QStringLiteral("登记访客编号为 VISIT 的访客离开(现在)。\n"
                        "Register the visitor of the number VISIT leaving now."),
         runVisitOut},
        {QStringLiteral("copy"),
         {QStringLiteral("FROM"), QStringLiteral("TO")},
         {},
         QStringLiteral("把整个数据库逐行复制到一个新的位置(例如从文件到服务器,或反过来),\n"
                        "在一个事务中完成;目标已有 Tarnwick 的表时不复制。\n"
                        "Copy a whole database, row for row, to a new location (a file onto a "
                        "server,\nor back), in one transaction; a target holding our tables is "
                        "refused."),
         runCopy},
        {QStringLiteral("backup"),
         {QStringLiteral("LOCATION")},
         {},
         QStringLiteral("备份数据库文件(SQLite 在线备份,程序运行时也可以):不给 DEST 时备份到\n"
                        "数据库旁边的 backups 文件夹,以日期和时间命名,并删除不再保留的旧备份;\n"
                        "DEST 是文件夹时备份到其中,否则 DEST 是要建立的备份文件。\n"
                        "Back a database file up, consistently, even while the program runs: into "
                        "the\nbackups folder beside it (named by date and time; old ones removed "
                        "as the\nretention rule says), into the folder DEST, or as the new file "
                        "DEST."),
         runBackup,
         {QStringLiteral("DEST")}},
        {QStringLiteral("restore"),
         {QStringLiteral("BACKUP"), QStringLiteral("LOCATION")},
         {},
         QStringLiteral("用备份恢复数据库:先像 check 一样检查备份,把被替换的数据库另存为一个备份,\n"
                        "再一步换上(rename)。请先关闭使用这个数据库的程序。\n"
                        "Put a backup in place of a database: the backup is checked as check does, "
                        "the\ndatabase it replaces is kept as a backup, then it is replaced in one "
                        "step.\nClose the programs that use the database first."),
         runRestore},
        {QStringLiteral("upgrade"),
         {QStringLiteral("LOCATION")},
         {},
         QStringLiteral(
             "把较旧版本的数据库升级到本程序的版本(文件先备份到 backups 文件夹),\n"
             "例如在各台电脑换上新程序之前升级服务器上的数据库;已是最新版本时不作改动。\n"
             "Upgrade a database of an older version to this program's (a file is backed "
             "up\nfirst), e.g. a server's before the desks get the new program; a "
             "current one\nis left as it is."),
         runUpgrade},
        {QStringLiteral("server-setup"),
         {QStringLiteral("LOCATION")},
         {{QStringLiteral("--desk-role"), QStringLiteral("NAME")},
          passwordStdin,
          {QStringLiteral("--no-password"), QString()}},
         QStringLiteral(
             "让服务器掌管数据库的权限(以数据库所有者的身份运行,可以重复运行):装好服务器的\n"
             "触发器和函数,建立各台电脑连接用的角色(默认 tarnwick_desk,新建时要输入它的\n"
             "口令;--no-password 则不设口令),只给它登录之后所需的权限。\n"
             "Make the server keep the database's rights (run as its owner; running it again "
             "is\nharmless): install the server's triggers and functions, make the role the "
             "desks\nconnect as (tarnwick_desk unless --desk-role; a new one's password is "
             "asked\nfor, or none with --no-password) and grant it only what a login needs."),
         runServerSetup},
        {QStringLiteral("users"),
         {QStringLiteral("LOCATION")},
         {},
         QStringLiteral("列出用户名和角色(管理员、值班员)。List the users and their roles."),
         runUsers},
        {QStringLiteral("useradd"),
         {QStringLiteral("LOCATION"), QStringLiteral("NAME")},
         {roleOption, passwordStdin},
         QStringLiteral("添加用户:--role admin 为管理员,clerk 为值班员(默认);用户名已有时不添加。\n"
                        "Add a user: an administrator with --role admin, a clerk with clerk "
                        "(the default);\na name that is taken is refused."),
         runUseradd},
        {QStringLiteral("userdel"),
         {QStringLiteral("LOCATION"), QStringLiteral("NAME")},
         {},
         QStringLiteral("删除用户;最后一个管理员不能删除。\n"
                        "Remove a user; the last administrator cannot be removed."),
         runUserdel},
        {QStringLiteral("log"),
         {QStringLiteral("LOCATION")},
         {userOption,
          {QStringLiteral("--from"), QStringLiteral("DATE")},
          {QStringLiteral("--to"), QStringLiteral("DATE")},
          csvOption},
         QStringLiteral("操作记录:谁在什么时候修改了哪条记录,原来和修改后的内容,最新的在前;\n"
                        "可按用户和日期(2026-12-22,含首尾两天)筛选;对齐的表格(本机时间),\n"
                        "或加 --csv 输出 CSV(时间为 UTC)。\n"
                        "Print who changed which record when, what it was and what it became, "
                        "newest\nfirst; by user and between dates (both included); as an aligned "
                        "table in local\ntime, or as CSV with times in UTC with --csv."),
         runLog},
        {QStringLiteral("intake"),
         {QStringLiteral("LOCATION"), QStringLiteral("FILE")},
         {{QStringLiteral("--allocate"), QString()},
          {QStringLiteral("--sheet"), QStringLiteral("NAME|N")},
          {QStringLiteral("--column"), QStringLiteral("FIELD=HEADER"), false, true},
          {QStringLiteral("--notes"), QStringLiteral("HEADER"), false, true},
          {QStringLiteral("--skip-problems"), QString()},
          {QStringLiteral("--skip-hidden"), QString()},
          buildingOption,
          dryRun},
         QStringLiteral(
             "从电子表格 FILE(.xlsx、.xls 或 .csv)批量入住新生:按表头找到各列,列出每一行\n"
             "的问题和房间;加 --allocate 则为没有房间的学生分配空床位(逐栋按楼层从低到高,\n"
             "一个班尽量住在同一层)。--building 只入住这个楼栋的房间(可以多次;未分楼栋\n"
             "的房间写“未分楼栋”)。--sheet 选择工作表\n"
             "(名称,或从 1 数起的序号);--column 班级=专业班级 指定某项在哪一列(可以多次);\n"
             "--notes 身份证号 把这一列的表头和内容存入每个学生的备注(可以多次)。\n"
             "任何一行有问题,或加了 --dry-run,都不写入(有问题时退出状态为 1);加\n"
             "--skip-problems 则不导入有问题的行,其余的入住;--skip-hidden 不导入隐藏的行。\n"
             "否则在一个事务中全部入住。\n"
             "Bring new students in from a spreadsheet (.xlsx, .xls or .csv): each row's "
             "problems\nand room are printed; --allocate finds beds for rows without a "
             "room (building by\nbuilding, floors from the lowest, a class on one floor "
             "where the beds allow);\n--building NAME brings them into that building's rooms "
             "only (as often as\nneeded; 未分楼栋 for the rooms of none); --sheet\nchooses the "
             "worksheet (by name, or its number from 1); --column "
             "FIELD=HEADER says\nwhich column holds a field (as often as needed); --notes "
             "HEADER keeps that column's\nheader and value in each student's notes (as often "
             "as needed). Nothing is "
             "written with\n--dry-run or when any row has a problem (exit status 1), unless "
             "--skip-problems\nleaves those rows out and brings the rest in; --skip-hidden "
             "leaves hidden rows\nout. Every row that comes in comes in one transaction."),
         runIntake},
        {QStringLiteral("moveout"),
         {QStringLiteral("LOCATION")},
         {{QStringLiteral("--class"), QStringLiteral("NAME"), true}, dryRun},
         QStringLiteral("让班级 NAME 的全部学生退宿(在一个事务中,文件先备份);加 --dry-run 只列出\n"
                        "这些学生。\n"
                        "Move a whole class out at once (in one transaction, a file backed up "
                        "first);\n--dry-run only lists its students."),
         runMoveout},
        {QStringLiteral("rooms-add"),
         {QStringLiteral("LOCATION")},
         {{QStringLiteral("--from"), QStringLiteral("N"), true},
          {QStringLiteral("--to"), QStringLiteral("N"), true},
          {QStringLiteral("--type"), QStringLiteral("NAME"), true},
          {QStringLiteral("--sex"), QStringLiteral("男|女"), true},
          {QStringLiteral("--building"), QStringLiteral("NAME")},
          {QStringLiteral("--closed"), QString()},
          dryRun},
         QStringLiteral("添加编号从 --from 到 --to 的全部房间,类型为 NAME(类型名称),使用性别为\n"
                        "男或女,可以入住(加 --closed 则不能入住),属于楼栋 --building(不给或写"
                        "“未分楼栋”则\n不属于任何楼栋),楼层按编号读出(301 为 3 层);先列出每个"
                        "房间和它的问题(编号\n在楼栋内已存在、超出范围、楼栋只供另一性别使用)。"
                        "有问题或加了 --dry-run 都不\n添加(有问题时退出状态为 1),否则在一个事务"
                        "中全部添加。\n"
                        "Add every room numbered from --from to --to, of the type NAME, for 男 or "
                        "女, open\n(--closed: closed to moving in), in the building --building "
                        "(none, or 未分楼栋: of\nno building), each on the floor its number reads "
                        "as (301: 3); each room is listed\nfirst with its problem (a number taken "
                        "in the building, out of range, a building of\nthe other sex). Nothing is "
                        "added with --dry-run or when any room has a problem\n(exit status 1); "
                        "otherwise all in one transaction."),
         runRoomsAdd},
        {QStringLiteral("buildings"),
         {QStringLiteral("LOCATION")},
         {},
         QStringLiteral("列出楼栋:名称、性别(不限或男、女)、房间数和备注。\n"
                        "List the buildings: name, sex (either, 男 or 女), rooms and note."),
         runBuildings},
        {QStringLiteral("building-add"),
         {QStringLiteral("LOCATION"), QStringLiteral("NAME")},
         {{QStringLiteral("--sex"), QStringLiteral("男|女")},
          {QStringLiteral("--note"), QStringLiteral("TEXT")}},
         QStringLiteral("添加楼栋 NAME,可以只供男生或女生使用(--sex),并有备注;名称已有时不添加。\n"
                        "Add the building NAME, of one sex with --sex, with a note; a name that "
                        "is taken\nis refused."),
         runBuildingAdd},
        {QStringLiteral("building-del"),
         {QStringLiteral("LOCATION"), QStringLiteral("NAME")},
         {},
         QStringLiteral("删除楼栋 NAME;还有房间的楼栋不能删除。\n"
                        "Delete the building NAME; one that still has rooms is refused."),
         runBuildingDel},
        {QStringLiteral("cards"),
         {QStringLiteral("LOCATION"), QStringLiteral("OUT")},
         {buildingOption},
         QStringLiteral(
             "把每个房间(或 --building 所给楼栋的房间,可以多次)的门牌写成 PDF 文件 OUT:\n"
             "每张 A4 纸六张门牌,写明楼栋、房间、房间类型和每个床位的学生,空床位为“空”。\n"
             "Write the door cards of every room (or of the buildings given with "
             "--building)\nto the PDF file OUT, six to an A4 page: building, room, "
             "type, and each bed's\nstudent, a free bed 空."),
         runCards},
        {QStringLiteral("terms"),
         {QStringLiteral("LOCATION")},
         {csvOption},
         QStringLiteral("列出办公室的学期(或学年):名称、开始日期、结束日期。\n"
                        "List the office's terms (or academic years): name, first and last day."),
         runTerms},
        {QStringLiteral("term-add"),
         {QStringLiteral("LOCATION"), QStringLiteral("TERM"), QStringLiteral("FIRST"),
          QStringLiteral("LAST")},
         {},
         QStringLiteral("添加学期 TERM(例如 2026-2027学年第一学期),从 FIRST 到 LAST(含首尾两天,\n"
                        "2026-09-01 或 2026/9/1);不能与别的学期重叠。\n"
                        "Add the term TERM, from FIRST to LAST (both days included); it may not "
                        "overlap\nanother."),
         runTermAdd},
        {QStringLiteral("prices"),
         {QStringLiteral("LOCATION")},
         {{QStringLiteral("--term"), QStringLiteral("NAME")}, csvOption},
         QStringLiteral("住宿费标准:每种房间类型自哪个学期起每学期(或学年)多少钱;加 --term 则列出\n"
                        "该学期各类型的住宿费。\n"
                        "Print each room type's fee and the term it applies from; with --term, "
                        "each type's\nfee for that term."),
         runPrices},
        {QStringLiteral("price-set"),
         {QStringLiteral("LOCATION"), QStringLiteral("TYPE"), QStringLiteral("AMOUNT")},
         {{QStringLiteral("--from"), QStringLiteral("TERM"), true}},
         QStringLiteral("设置房间类型 TYPE(名称或类型编号)自学期 TERM 起的住宿费 AMOUNT(元,\n"
                        "最多两位小数);以前的标准保留,已生成的费用不变。\n"
                        "Set the fee of the room type TYPE (its name or id) from the term TERM on; "
                        "earlier\nfees are kept, charges made stay as they are."),
         runPriceSet},
        {QStringLiteral("charge-term"),
         {QStringLiteral("LOCATION")},
         {{QStringLiteral("--term"), QStringLiteral("NAME"), true}, dryRun},
         QStringLiteral("生成学期 NAME 的住宿费:学期开始时在住的每位学生按房间类型收费,学期中\n"
                        "入住、调换房间、迁出的按办公室设置(按天、按整月或不调整)计算;再次运行\n"
                        "只补上尚未生成的部分。先列出每笔费用,加 --dry-run 则只列出;否则在一个\n"
                        "事务中生成。\n"
                        "Charge the term NAME: everyone living there at its start by their room's "
                        "type,\nmoves during it by the office's method (days, whole months, or "
                        "none); run again,\nit charges only what is not charged yet. The charges "
                        "are listed; --dry-run only\nlists them, otherwise they are made in one "
                        "transaction."),
         runChargeTerm},
        {QStringLiteral("fees"),
         {QStringLiteral("LOCATION")},
         {{QStringLiteral("--term"), QStringLiteral("NAME")},
          {QStringLiteral("--owing"), QString()},
          csvOption},
         QStringLiteral("住宿费:每个账户的应缴、已缴、欠费和起欠日期;加 --term 则为该学期的,\n"
                        "并按房间类型合计;加 --owing 只列出欠费的(欠费名单);加 --csv 输出\n"
                        "CSV(金额不带 ¥ 和千位分隔符)。\n"
                        "Print each account's charges, payments, balance and since when it owes; "
                        "with\n--term those of the term, with totals by room type; --owing only "
                        "those who owe;\n--csv as CSV with plain amounts."),
         runFees},
        {QStringLiteral("pay"),
         {QStringLiteral("LOCATION"), QStringLiteral("STUDENT"), QStringLiteral("AMOUNT")},
         {{QStringLiteral("--how"), QStringLiteral("现金|转账|微信/支付宝|其他")},
          {QStringLiteral("--date"), QStringLiteral("DATE")},
          {QStringLiteral("--note"), QStringLiteral("TEXT")}},
         QStringLiteral("记录学号 STUDENT 缴的住宿费 AMOUNT(元,最多两位小数),给出下一个收据号;\n"
                        "学生已迁出时记入其最后的账户。--how 缴费方式(默认现金),--date 缴费日期\n"
                        "(默认今天)。\n"
                        "Record a payment of AMOUNT by the student STUDENT (one who left: to their "
                        "last\naccount) under the next receipt number; --how how it was paid (cash "
                        "unless given),\n--date when (today unless given)."),
         runPay},
        {QStringLiteral("refund"),
         {QStringLiteral("LOCATION"), QStringLiteral("STUDENT"), QStringLiteral("AMOUNT")},
         {{QStringLiteral("--how"), QStringLiteral("现金|转账|微信/支付宝|其他")},
          {QStringLiteral("--date"), QStringLiteral("DATE")},
          {QStringLiteral("--note"), QStringLiteral("TEXT")}},
         QStringLiteral("退还学号 STUDENT 多缴的住宿费 AMOUNT(例如迁出时),不超过多缴的金额。\n"
                        "Pay back AMOUNT that the student STUDENT paid beyond their charges (at "
                        "moving out,\nsay); never more than that."),
         runRefund},
    };
    return all;
}

namespace {

// Shared by the full help, a command's help and the usage errors.
const QString usageHeading = QStringLiteral("用法 / usage:");

// Builds the one-line form from the entry, so that it cannot differ from what parsing accepts. For
// price-set it gives: tarnwick-db price-set LOCATION TYPE AMOUNT --from TERM. For backup the
// optional operand is bracketed: tarnwick-db backup LOCATION [DEST].
QString usageLine(const Command &command)
{
    QString line = QStringLiteral("tarnwick-db ") + command.name;
    for (const QString &operand : command.operands)
        line += QLatin1Char(' ') + operand;
    // After the required operands, as parsing fills them in this order as well.
    for (const QString &operand : command.optionalOperands)
        line += QStringLiteral(" [") + operand + QLatin1Char(']');
    for (const CommandOption &option : command.options) {
        // A flag is its name alone; an option with a value has the value's name after a space.
        const QString written =
            option.name +
            (option.valueName.isEmpty() ? QString() : QLatin1Char(' ') + option.valueName);
        // A required option stands without brackets, like a required operand: --room N for
        // repair-add, but [--room N] for history.
        line += option.required ? QLatin1Char(' ') + written
                                : QStringLiteral(" [") + written + QLatin1Char(']');
        // Added after the closing bracket, so that the dots cover the option with its value:
        // [--building NAME]...
        if (option.repeatable)
            line += QStringLiteral("..."); // given as often as needed
    }
    return line;
}

// Indents the usage line by two spaces and each line of the description by six. Nothing is wrapped
// here, so the descriptions in the table must already be broken into lines short enough for a
// terminal.
QString commandParagraph(const Command &command)
{
    QString text = QStringLiteral("  ") + usageLine(command) + QLatin1Char('\n');
    for (const QString &description : command.description.split(QLatin1Char('\n')))
        text += QStringLiteral("      ") + description + QLatin1Char('\n');
    return text;
}

// Like the two notes below, this ends with a line break of its own; the one its users add after it
// makes the empty line before the next note.
const QString locationsNote = QStringLiteral(
    "LOCATION、FILE、NEW、FROM、TO 可以是数据库文件,也可以是 PostgreSQL 服务器上的数据库:\n"
    "postgresql://主机/数据库、\"host=... dbname=...\" 或 service=名称。服务器的口令放在\n"
    "~/.pgpass 或 pg_service.conf 中,不能写在位置里。\n"
    "LOCATION, FILE, NEW, FROM and TO are database files or databases on a PostgreSQL\n"
    "server: postgresql://host/db, \"host=... dbname=...\" or service=NAME; the server's\n"
    "password comes from ~/.pgpass or pg_service.conf, never from the location.\n");
// A single command's help shows this only when the command takes --password-stdin; the full help
// always has it.
const QString passwordsNote = QStringLiteral(
    "口令在终端上输入两次(不回显),或用 --password-stdin 从标准输入读一行;\n"
    "从不从命令行读取。已存在的文件不会被覆盖。\n"
    "Passwords are typed twice on the terminal, or read as one line from standard input\n"
    "with --password-stdin; never from the command line. Existing files are never replaced.\n");
// Comes last in both kinds of help, so no empty line is added after it.
const QString exitStatusNote = QStringLiteral(
    "退出状态 / exit status: 0 成功 success, 1 失败 failure, 2 用法错误 usage error.\n");

// Tells whether the command's help needs the note on locations, by asking addedBeside about each
// operand, the optional ones included.
bool namesALocation(const Command &command)
{
    for (const QString &operand : command.operands + command.optionalOperands) {
        // Zero counts too: it stands for a file that is only read, such as the FROM of copy, and
        // only -1 is no file. OUT is left out because it is a file to be written, not a database
        // that could be on a server.
        if (addedBeside(command.name, operand) >= 0 && operand != QLatin1String("OUT"))
            return true;
    }
    return false;
}

} // namespace

// The full help: a paragraph for each command in the table's order, then the three notes, each set
// apart by an empty line.
QString usage()
{
    QString text = usageHeading + QLatin1Char('\n');
    for (const Command &command : commands())
        text += commandParagraph(command);
    // These forms are no entries of the table, as parseCommandLine handles them apart from the
    // commands, so they are written out here and must be kept in step with it by hand.
    text += QStringLiteral("  tarnwick-db --help | --version\n"
                           "  tarnwick-db COMMAND --help\n\n") +
            locationsNote + QLatin1Char('\n') + passwordsNote + QLatin1Char('\n') + exitStatusNote;
    return text;
}

// The help of one command. Unlike the full help it adds the notes on locations and passwords only
// where the command's operands or options call for them; the exit statuses are always told.
QString usageOf(const Command &command)
{
    QString text = usageHeading + QLatin1Char('\n') + commandParagraph(command) + QLatin1Char('\n');
    if (namesALocation(command))
        text += locationsNote + QLatin1Char('\n');
    if (findOption(command, QStringLiteral("--password-stdin")))
        text += passwordsNote + QLatin1Char('\n');
    return text + exitStatusNote;
}

// Gives the reason first, then the usage line alone, without the description, so that the reason
// is not lost above a long text. With a null command there is no usage line.
QString usageErrorText(const QString &why, const Command *command)
{
    QString text = why + QLatin1Char('\n');
    if (command)
        text += usageHeading + QLatin1Char(' ') + usageLine(*command) + QLatin1Char('\n');
    // Leads to the command's own help when the command is known, else to the full one.
    const QString help = command ? QStringLiteral("tarnwick-db %1 --help").arg(command->name)
                                 : QStringLiteral("tarnwick-db --help");
    return text + QStringLiteral("详见 / more: %1\n").arg(help);
}

// Takes the arguments from the command's name on, without the program's. They are read from left
// to right and the first fault ends the reading; what is missing is looked for only at the end.
// For example, history db.mdb --building A --building B --csv gives the operand db.mdb, --building
// with A and B on two lines, and --csv with an empty value.
Parsed parseCommandLine(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return failed(QStringLiteral("缺少命令。"));
    const QString first = arguments.first();
    // Help is given whatever follows it, while --version has to stand alone. Both leave the
    // command null, so Help with a null command means the full help.
    if (isHelp(first) || (first == QLatin1String("--version") && arguments.size() == 1)) {
        Parsed parsed;
        parsed.kind = isHelp(first) ? Parsed::Kind::Help : Parsed::Kind::Version;
        return parsed;
    }
    // Reached only when something follows --version, since alone it was answered above.
    if (first == QLatin1String("--version"))
        return failed(QStringLiteral("--version 后面不应有参数。"));
    // Told apart from an unknown command, because the usual cause is an option typed too early. A
    // first argument such as -5 is no option and is reported as an unknown command below.
    if (isOption(first))
        return failed(QStringLiteral("缺少命令: 选项 %1 之前应先写命令。").arg(first));

    const Command *command = nullptr;
    for (const Command &candidate : commands()) {
        // The name must match exactly, upper and lower case included; abbreviations are not
        // accepted.
        if (candidate.name == first)
            command = &candidate;
    }
    if (!command)
        return failed(QStringLiteral("不认识的命令: %1").arg(first));
    // From here on each error carries the command, so that its usage line is shown with the
    // reason.
    const auto failedOn = [command](const QString &why) { return failed(why, command); };

    Parsed parsed;
    parsed.command = command;
    parsed.invocation.command = command->name;
    // Set by a bare --, after which everything is an operand. This is how a file whose name begins
    // with a dash is given: check -- -old.mdb. A second -- is then an operand as well.
    bool optionsEnded = false;
    // Starts behind the command's name. The index moves a second time in the loop when an option
    // takes its value.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Asked before the operands are counted, so pay --help works with nothing else given. A
        // fault further left has already ended the reading, and an option's value is not seen
        // here: in --note --help the second word is the note. The command stays set, which lets
        // its own help be shown.
        if (!optionsEnded && isHelp(argument)) {
            parsed.kind = Parsed::Kind::Help;
            return parsed;
        }
        if (optionsEnded || !isOption(argument)) {
            // Required operands come first, so an optional one can be filled only after them. For
            // backup the names are LOCATION and DEST, and a third operand is refused.
            const QStringList names = command->operands + command->optionalOperands;
            // The number of operands read so far is also the index of the next one's name; this
            // test keeps that index within the list.
            if (parsed.invocation.operands.size() == names.size())
                return failedOn(QStringLiteral("多余的参数: %1").arg(argument));
            const QString &name = names.at(parsed.invocation.operands.size());
            // An empty argument, as a script passes for an unset variable in quotes, is no option
            // and so arrives here. It is refused before it can be checked as a path.
            if (argument.isEmpty())
                return failedOn(QStringLiteral("%1 不能为空。").arg(name));
            // The name of the operand, not its text, tells whether it is a file. A result of 0 is
            // checked too: a file that is only read still needs a usable path. A server's location
            // is no path and is left to the opening. Checking here makes a bad path a usage error,
            // told before a database is opened.
            const int added = addedBeside(command->name, name);
            if (added >= 0 && !DatabaseLocation::isServer(argument)) {
                if (const Outcome usable = usablePath(argument, added); !usable)
                    return failedOn(usable.text);
            }
            parsed.invocation.operands.append(argument);
            continue;
        }
        const CommandOption *option = findOption(*command, argument);
        if (!option)
            return failedOn(QStringLiteral("%1 不接受选项 %2。").arg(command->name, argument));
        // Asked before the value is read, so a second --term is refused whatever follows it.
        if (!option->repeatable && parsed.invocation.has(option->name))
            return failedOn(QStringLiteral("选项 %1 给了两次。").arg(option->name));
        QString value;
        if (!option->valueName.isEmpty()) {
            // The next argument is the value whatever it looks like: --note -x stores -x, and --to
            // --csv takes --csv as the date instead of as an option. Only the end of the arguments
            // counts as a missing value.
            if (i + 1 >= arguments.size())
                return failedOn(
                    QStringLiteral("%1 后面缺少 %2。").arg(option->name, option->valueName));
            value = arguments.at(++i);
            // Because of this, an empty value in the options belongs to a flag and not to an
            // option whose value was left blank.
            if (value.isEmpty())
                return failedOn(
                    QStringLiteral("%1 的 %2 不能为空。").arg(option->name, option->valueName));
        }
        QHash<QString, QString> &options = parsed.invocation.options;
        // The values of a repeated option share one string, in the order typed, with a line break
        // between them: A and then B become two lines under --building. The other options cannot
        // be here twice, as the test above refused them.
        if (option->repeatable && options.contains(option->name))
            options[option->name] += QLatin1Char('\n') + value;
        else
            options.insert(option->name, value);
    }
    // Names all the operands still missing at once: pay db.mdb has one of three, so the message
    // lists STUDENT AMOUNT. Optional operands are not counted.
    if (parsed.invocation.operands.size() < command->operands.size())
        return failedOn(
            QStringLiteral("%1 缺少参数 %2。")
                .arg(command->name, command->operands.mid(parsed.invocation.operands.size())
                                        .join(QLatin1Char(' '))));
    // Done after the whole line is read, since options may stand anywhere after the command.
    // charge-term without --term is told that --term NAME is missing. A flag can be required too,
    // as --id-number-stdin is for visit-in, and is then named alone.
    for (const CommandOption &option : command->options) {
        if (option.required && !parsed.invocation.has(option.name))
            return failedOn(
                QStringLiteral("%1 缺少选项 %2。")
                    .arg(command->name, option.valueName.isEmpty()
                                            ? option.name
                                            : option.name + QLatin1Char(' ') + option.valueName));
    }
    // The only place that says Run, so the command's function can count on its required operands
    // and options being there, and on no operand being empty. That is why the functions take
    // operands.at(0) without a test, while backup fetches its optional DEST with value(1), which
    // is empty when none was given. What the texts mean is still theirs to check.
    parsed.kind = Parsed::Kind::Run;
    return parsed;
}
