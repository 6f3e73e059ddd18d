// The floor of the stays' .xlsx export: the same columns of every stay read with the sqlite3 C
// API and written with libxlsxwriter in its constant-memory mode (row by row, texts inline),
// numbers as numbers, dates as date cells, the header bold and frozen; nothing else.
// Usage: stays_xlsx_floor DB OUT.xlsx

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_stmt *stmt = nullptr;
    const char *sql =
        "select 学号, 姓名, 性别, 班级, 电话, 房间编号, 类型名称, 入住日期, 迁出日期, "
        "结束方式, 入住登记人, 迁出登记人, 学籍号 from 住宿记录 order by 记录编号";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return 1;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(argv[2], &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "住宿记录");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy/m/d");
    const char *headers[] = {"学号",       "姓名",       "性别",     "班级",     "电话",
                             "房间",       "房间类型",   "入住日期", "迁出日期", "结束方式",
                             "入住登记人", "迁出登记人", "学籍号"};
    for (int c = 0; c < 13; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c], bold);
    lxw_row_t row = 1;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < 13; ++c) {
            const int type = sqlite3_column_type(stmt, c);
            if (c == 0 || c == 5) {
                worksheet_write_number(sheet, row, lxw_col_t(c),
                                       double(sqlite3_column_int(stmt, c)), nullptr);
                continue;
            }
            if (type == SQLITE_NULL) {
                if (c == 7)
                    worksheet_write_string(sheet, row, lxw_col_t(c), "不详", nullptr);
                continue;
            }
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            lxw_datetime day{};
            if ((c == 7 || c == 8) &&
                std::sscanf(text, "%d-%d-%d", &day.year, &day.month, &day.day) == 3) {
                worksheet_write_datetime(sheet, row, lxw_col_t(c), &day, date);
                continue;
            }
            worksheet_write_string(sheet, row, lxw_col_t(c), text, nullptr);
        }
        ++row;
    }
    worksheet_freeze_panes(sheet, 1, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
