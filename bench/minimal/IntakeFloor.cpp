// The floor of the intake: the cells of the sheet's first worksheet read with libzip and expat
// (inline strings and numbers, as the sheet has them), then the same rows inserted in one
// transaction as the intake writes them: each student, the registrar's number, the stay and
// the log's entry. Usage: intake_floor DB SHEET.xlsx TODAY (TODAY as 学生信息.日期 keeps it)

#include <expat.h>
#include <sqlite3.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The state the three expat handlers share through the user data pointer: text gathers one cell,
// row one row, and each is stored only when its closing tag arrives.
struct Parse
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string text;
    int column = 0;
    bool inText = false;
};

// Reads the letters as base 26 with A as 1, stops at the row digits and returns a zero-based
// index: "AB12" gives 1, then 1 * 26 + 2 = 28, so 27.
int columnOf(const char *reference)
{
    int column = 0;
    for (; *reference >= 'A' && *reference <= 'Z'; ++reference)
        column = column * 26 + (*reference - 'A' + 1);
    return column - 1;
}

void XMLCALL start(void *data, const char *name, const char **attributes)
{
    auto *parse = static_cast<Parse *>(data);
    if (!std::strcmp(name, "row")) {
        parse->row.clear();
    } else if (!std::strcmp(name, "c")) {
        // Expat passes attributes as name and value in turn, ended by a null, hence the step of
        // two.
        for (const char **a = attributes; *a; a += 2) {
            if (!std::strcmp(a[0], "r"))
                parse->column = columnOf(a[1]);
        }
        // Without this a cell that has no t or v would take over the text of the cell before it.
        parse->text.clear();
    } else if (!std::strcmp(name, "t") || !std::strcmp(name, "v")) {
        parse->inText = true;
    }
}

void XMLCALL end(void *data, const char *name)
{
    auto *parse = static_cast<Parse *>(data);
    if (!std::strcmp(name, "t") || !std::strcmp(name, "v")) {
        parse->inText = false;
    } else if (!std::strcmp(name, "c")) {
        // A sheet may leave out empty cells, so the row grows to the cell's own column: A followed
        // by C goes from size 1 to 3, with an empty string at index 1. It never shrinks here.
        if (int(parse->row.size()) <= parse->column)
            parse->row.resize(size_t(parse->column) + 1);
        parse->row[size_t(parse->column)] = parse->text;
    } else if (!std::strcmp(name, "row")) {
        parse->rows.push_back(parse->row);
    }
}

void XMLCALL characters(void *data, const char *text, int length)
{
    auto *parse = static_cast<Parse *>(data);
    // Expat may hand over one text in several pieces, without a terminating null, so they are
    // appended by length; text outside t and v is dropped.
    if (parse->inText)
        parse->text.append(text, size_t(length));
}

bool run(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    int error = 0;
    zip_t *zip = zip_open(argv[2], ZIP_RDONLY, &error);
    zip_file_t *part = zip ? zip_fopen(zip, "xl/worksheets/sheet1.xml", 0) : nullptr;
    if (!part)
        return 1;
    Parse parse;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &parse);
    XML_SetElementHandler(parser, start, end);
    XML_SetCharacterDataHandler(parser, characters);
    char chunk[65536];
    zip_int64_t got;
    while ((got = zip_fread(part, chunk, sizeof chunk)) > 0)
        XML_Parse(parser, chunk, int(got), 0);
    // The empty last call tells expat that the document is complete; the chunks before it may
    // break off in the middle of a tag.
    XML_Parse(parser, chunk, 0, 1);
    XML_ParserFree(parser);
    zip_fclose(part);
    zip_discard(zip);

    // The header row names the columns: 学籍号, 姓名, 性别, 班级, 手机, 房间号.
    sqlite3 *db = nullptr;
    // Without the create flag a wrong path fails here instead of leaving a new, empty database.
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    char now[32];
    const std::time_t t = std::time(nullptr);
    // The log's time is in UTC, the stay's date below in local time. gmtime and localtime may
    // share one static result, so each is formatted before the next call.
    std::strftime(now, sizeof now, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    char iso[16];
    std::strftime(iso, sizeof iso, "%Y-%m-%d", std::localtime(&t));
    sqlite3_stmt *student = nullptr, *registrar = nullptr, *stay = nullptr, *entry = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, 日期) "
                       "values (?, ?, ?, ?, 0, ?, ?, ?)",
                       -1, &student, nullptr);
    sqlite3_prepare_v2(db, "insert into 学生学籍号 (学号, 学籍号) values (?, ?)", -1, &registrar,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "insert into 住宿记录 (学号, 姓名, 性别, 班级, 电话, 房间编号, 类型名称, "
                       "入住日期, 入住登记人, 学籍号) values (?, ?, ?, ?, ?, ?, (select t.类型名称 "
                       "from 房间信息 r join 房间类型 t on t.类型编号 = r.房间类型 where "
                       "r.房间编号 = ?), ?, 'admin', ?)",
                       -1, &stay, nullptr);
    sqlite3_prepare_v2(db,
                       "insert into 操作记录 (时间, 用户, 操作, 对象, 记录, 新值) values (?, "
                       "'admin', '添加', '学生', ?, ?)",
                       -1, &entry, nullptr);
    // A statement that failed to prepare is null, so one test covers all four. The immediate
    // transaction takes the write lock before the first insert.
    if (!student || !registrar || !stay || !entry || !run(db, "begin immediate"))
        return 1;
    // Row 0 is the header, so r starts at 1 and also serves as the student's number.
    for (size_t r = 1; r < parse.rows.size(); ++r) {
        std::vector<std::string> &cells = parse.rows[r];
        // Pads short rows with empty strings, so that the indexes up to 5 below are valid.
        cells.resize(6);
        const int number = int(r);
        const int room = std::atoi(cells[5].c_str());
        // SQLITE_STATIC makes SQLite keep the pointer without copying: each string bound must stay
        // alive and unchanged until its statement has been stepped.
        const auto text = [](sqlite3_stmt *s, int i, const std::string &value) {
            sqlite3_bind_text(s, i, value.c_str(), int(value.size()), SQLITE_STATIC);
        };
        sqlite3_bind_int(student, 1, number);
        text(student, 2, cells[1]);
        text(student, 3, cells[2]);
        sqlite3_bind_int(student, 4, room);
        // The insert takes phone before class, the sheet has them the other way round, so cells 4
        // and 3 swap here but not in the stay.
        text(student, 5, cells[4]);
        text(student, 6, cells[3]);
        sqlite3_bind_text(student, 7, argv[3], -1, SQLITE_STATIC);
        sqlite3_bind_int(registrar, 1, number);
        text(registrar, 2, cells[0]);
        sqlite3_bind_int(stay, 1, number);
        text(stay, 2, cells[1]);
        text(stay, 3, cells[2]);
        text(stay, 4, cells[3]);
        text(stay, 5, cells[4]);
        sqlite3_bind_int(stay, 6, room);
        // The room is bound a second time for the subquery that finds its type's name.
        sqlite3_bind_int(stay, 7, room);
        sqlite3_bind_text(stay, 8, iso, -1, SQLITE_STATIC);
        text(stay, 9, cells[0]);
        const std::string added = "姓名: " + cells[1] + "; 性别: " + cells[2] +
                                  "; 房间: " + cells[5] + "; 年龄: 0; 班级: " + cells[3] +
                                  "; 电话: " + cells[4] + "; 入住时间: " + argv[3];
        const std::string key = std::to_string(number);
        sqlite3_bind_text(entry, 1, now, -1, SQLITE_STATIC);
        text(entry, 2, key);
        text(entry, 3, added);
        for (sqlite3_stmt *s : {student, registrar, stay, entry}) {
            if (sqlite3_step(s) != SQLITE_DONE)
                return 1;
            // A statement must be reset before the next row can bind new values to it.
            sqlite3_reset(s);
        }
    }
    if (!run(db, "commit"))
        return 1;
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    for (sqlite3_stmt *s : {student, registrar, stay, entry})
        sqlite3_finalize(s);
    sqlite3_close(db);
    return 0;
}
