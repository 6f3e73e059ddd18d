#!/usr/bin/env bash
# Reads the program's exports with the spreadsheet programs an office uses (LibreOffice Calc
# and Gnumeric), which make test does not install. Run by hand:
#
#   tests/reference-clients.sh BUILD_DIR
#
# It installs libreoffice-calc-nogui and gnumeric when they are missing (as root, or through
# sudo), and prints PASS or FAIL for each check, with exit status 1 when one failed.
set -euo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
tool=$build/tarnwick-db

missing=$(for p in libreoffice-calc-nogui gnumeric sqlite3 python3; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || echo "$p"
done)
if [ -n "$missing" ]; then
    sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
failures=0
check() {
    if [ "$2" = "$3" ]; then echo "PASS: $1"; else
        echo "FAIL: $1: got [$2], wanted [$3]"
        failures=$((failures + 1))
    fi
}
# What a reader does that no file can change: told, not counted.
note() { echo "NOTE: $1: [$2]"; }

# Texts that must come back as they went in: a formula, a phone with a leading zero, digits
# beyond a double, a text looking like the format's escape, a line break, Chinese.
db=$work/db.mdb
echo pw | "$tool" init "$db" --password-stdin >/dev/null
sqlite3 "$db" <<'SQL'
insert into 房间类型 values (1, '四人间', 4);
insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别, 房间标识) values (101, 1, 1, '男', 1);
insert into 学生信息 (学号, 姓名, 性别, 房间编号, 房间标识, 年龄, 电话, 班级, 日期) values
  (1, '=1+1', '男', 101, 1, 19, '013800138000', '_x0041_', '2024/9/1'),
  (2, '张三', '男', 101, 1, 20, '12345678901234567890', '第一行' || char(13) || char(10) || '第二行', '2024/9/2'),
  (3, '-5', '男', 101, 1, 21, '2', '@SUM(1)', '2024/9/3');
SQL
"$tool" export "$db" students "$work/students.xlsx" >/dev/null
"$tool" export "$db" students "$work/students.csv" >/dev/null

# Each file as each program reads it: its cells' texts, and whether each is a number.
cells() { # FILE (a .fods): "row,column,type,text" lines
    python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
      'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
      'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'}
t = '{%s}' % ns['table']; o = '{%s}' % ns['office']
sheet = ET.parse(sys.argv[1]).getroot().find('.//table:table', ns)
for r, row in enumerate(sheet.iter(t + 'table-row')):
    c = 0
    for cell in row.iter(t + 'table-cell'):
        repeat = int(cell.get(t + 'number-columns-repeated', '1'))
        text = '\\n'.join(''.join(p.itertext()) for p in cell.findall('text:p', ns))
        for _ in range(min(repeat, 20)):
            print('%d,%d,%s,%s' % (r, c, cell.get(o + 'value-type', ''), text.replace('\n', '\\n')))
            c += 1
PY
}
soffice --headless --convert-to fods --outdir "$work/lo" "$work/students.xlsx" >/dev/null 2>&1
soffice --headless --infilter="CSV:44,34,76,1" --convert-to fods --outdir "$work/locsv" \
    "$work/students.csv" >/dev/null 2>&1
ssconvert "$work/students.xlsx" "$work/gnumeric.fods" >/dev/null 2>&1 ||
    ssconvert --export-type=Gnumeric_OpenCalc:odf "$work/students.xlsx" "$work/gnumeric.ods" >/dev/null 2>&1
ssconvert "$work/students.xlsx" "$work/gnumeric.csv" >/dev/null 2>&1

cell() { grep "^$2,$3," "$1" | head -1 | cut -d, -f3-; }
for reader in lo; do
    f=$work/$reader.cells
    cells "$work/$reader/students.fods" >"$f"
    check "LibreOffice: 学号 is a number" "$(cell "$f" 1 0)" "float,1"
    check "LibreOffice: a formula is a text, never run" "$(cell "$f" 1 1)" "string,=1+1"
    check "LibreOffice: a phone keeps its leading zero" "$(cell "$f" 1 6)" "string,013800138000"
    check "LibreOffice: every digit of a long number" "$(cell "$f" 2 6)" "string,12345678901234567890"
    check "LibreOffice: a numeric text stays a text" "$(cell "$f" 3 6)" "string,2"
    check "LibreOffice: a text like the format's escape" "$(cell "$f" 1 5)" "string,_x0041_"
    check "LibreOffice: a line break inside a cell" "$(cell "$f" 2 5)" 'string,第一行\n第二行'
    check "LibreOffice: -5 in a name is a text" "$(cell "$f" 3 1)" "string,-5"
done
f=$work/locsv.cells
cells "$work/locsv/students.fods" >"$f"
check "LibreOffice, the CSV: a guarded formula is a text" "$(cell "$f" 1 1 | cut -d, -f1)" "string"
note "LibreOffice, the CSV: a CSV file has no types, Calc guesses a phone is a number" \
    "$(cell "$f" 1 6)"
check "Gnumeric reads the workbook" "$(sed -n 2p "$work/gnumeric.csv" | cut -d, -f1,2,7)" \
    "1,=1+1,013800138000"
note "Gnumeric shows the format's escapes as written (_x000D_, _x005F_), in any workbook" \
    "$(sed -n 2p "$work/gnumeric.csv" | cut -d, -f6)"

[ "$failures" -eq 0 ] && echo "All checks passed." || echo "$failures checks failed."
[ "$failures" -eq 0 ]
