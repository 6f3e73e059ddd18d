#!/usr/bin/python3
"""The real program read from outside, as a screen reader reads it through AT-SPI.

Starts an X server, a session bus and the accessibility bus of its own, runs the program on a
demo database, logs in by the login window's accessible text boxes and button, opens the
student editor and the room manager and reads every text box's and drop-down list's name, the
entries and the current entry of the lists, and a list's rows against the database.

Usage: screen-reader-check.py TARNWICK TARNWICK-DB
Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when the session bus or
the accessibility bus cannot start here.
"""

import ctypes
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gio", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

SKIPPED = 77
WAIT = 30.0  # seconds for a window to appear while other tests load the machine

failures = []
passed = 0


def check(condition, what):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def skip(why):
    print("SKIPPED:", why, flush=True)
    sys.exit(SKIPPED)


def wait_for(find, what, timeout=WAIT):
    end = time.monotonic() + timeout
    while True:
        try:
            found = find()
        except GLib.Error:
            found = None  # an object that went away while it was read
        if found:
            return found
        if time.monotonic() > end:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(0.1)


# ---- the private X server and buses -------------------------------------------------------

def start_x_server(started):
    """An Xvfb on a display number it picks itself, so parallel runs never collide."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
         "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(server)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = numbers.readline().strip()
    if not display:
        raise AssertionError("Xvfb did not start")
    return ":" + display


def start_session_bus(started, env):
    try:
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    except OSError as error:
        skip("no session bus: dbus-daemon cannot run (%s)" % error)
    started.append(bus)
    address = bus.stdout.readline().strip()
    if not address:
        skip("no session bus: dbus-daemon ended without an address")
    return address


def accessibility_bus_address():
    """Asks the session bus for the accessibility bus, which starts it."""
    try:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                  "GetAddress", None, GLib.VariantType("(s)"),
                                  Gio.DBusCallFlags.NONE, 20000, None)
    except GLib.Error as error:
        skip("the accessibility bus (at-spi-bus-launcher) did not start: " + error.message)
    return reply.unpack()[0]


# ---- reading the accessible tree ----------------------------------------------------------

def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def descendants(node):
    for child in children(node):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def has(node, state):
    return node.get_state_set().contains(state)


def showing(node):
    return has(node, Atspi.StateType.SHOWING)


def named(root, role, name):
    return next((n for n in descendants(root)
                 if n.get_role() == role and n.get_name() == name and showing(n)), None)


def of_role(root, *roles):
    return [n for n in descendants(root) if n.get_role() in roles and showing(n)]


def label_of(node):
    """The text of the label that labels the control, as a screen reader reads it beside it."""
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            target = relation.get_target(0)
            if target is not None:
                return target.get_name()
    return None


def spoken_label(text):
    return text.replace("&", "").rstrip(":\uff1a")


class Program:
    def __init__(self, process):
        self.process = process

    def application(self):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app is not None and app.get_process_id() == self.process.pid:
                # What the program changes (a refilled list) is read afresh each time.
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    def window(self, role, title):
        """A window by its title, announced as a window of its kind (a frame, a dialog)."""
        def find():
            app = self.application()
            if app is None:
                return None
            return next((w for w in children(app) if w is not None
                         and w.get_name() == title and showing(w)), None)
        window = wait_for(find, "the window %r" % title)
        check(window.get_role() == role, "%r is announced as a %s, not a %s" % (
            title, Atspi.role_get_name(role), window.get_role_name()))
        return window

    def gone(self, title):
        def find():
            app = self.application()
            return app is not None and not any(
                w is not None and w.get_name() == title and showing(w) for w in children(app))
        wait_for(find, "the window %r to close" % title)


def press(node):
    """The control's first action: a button's or a menu item's press."""
    Atspi.Action.do_action(node, 0)


def read_entries(combo):
    """A drop-down list's entries as its one child, the list, gives them, and the selected;
    None when it has no such child."""
    lists = children(combo)
    if len(lists) != 1 or lists[0].get_role() != Atspi.Role.LIST:
        return None
    rows = children(lists[0])
    return ([r.get_name() for r in rows], [r.get_role() for r in rows],
            [r.get_name() for r in rows if has(r, Atspi.StateType.SELECTED)])


def entries(combo):
    read = read_entries(combo)
    if not check(read is not None,
                 "%r has one child, the list of its entries" % combo.get_name()):
        return [], []
    names, roles, selected = read
    check(all(role == Atspi.Role.LIST_ITEM for role in roles),
          "every entry of %r is a list item" % combo.get_name())
    return names, selected


def current_entry(combo):
    names, selected = entries(combo)
    check(len(selected) == (1 if names else 0),
          "%r has one current entry among its entries (%s selected)" % (
              combo.get_name(), selected))
    return selected[0] if selected else None


def shown_entry(combo):
    """The current entry, read without checking, while waiting for it to change."""
    read = read_entries(combo)
    return read[2][0] if read and len(read[2]) == 1 else None


def table_rows(table):
    rows, columns = table.get_n_rows(), table.get_n_columns()
    headers = [table.get_column_header(c).get_name() for c in range(columns)]
    cells = [tuple(table.get_accessible_at(r, c).get_name() for c in range(columns))
             for r in range(rows)]
    return headers, cells


def check_controls_named(window, title):
    """Every control the keyboard reaches says what it is; a box or list says its label."""
    controls = (Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT, Atspi.Role.COMBO_BOX,
                Atspi.Role.PUSH_BUTTON, Atspi.Role.RADIO_BUTTON, Atspi.Role.CHECK_BOX,
                Atspi.Role.TREE, Atspi.Role.TABLE, Atspi.Role.LIST, Atspi.Role.IMAGE)
    for node in of_role(window, *controls):
        if node.get_role() == Atspi.Role.LIST and node.get_parent().get_role() == \
                Atspi.Role.COMBO_BOX:
            continue  # a drop-down list's entries speak for it
        if not has(node, Atspi.StateType.FOCUSABLE):
            continue
        name = node.get_name()
        check(bool(name), "%s: a %s the keyboard reaches has a name" % (
            title, node.get_role_name()))
        if node.get_role() in (Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT, Atspi.Role.COMBO_BOX):
            check(name == spoken_label(name),
                  "%s: %r is said without a colon or an access key" % (title, name))
            label = label_of(node)
            if label is not None:
                check(name == spoken_label(label),
                      "%s: %r is named by its label %r" % (title, name, label))


def money(fen):
    """An amount in fen as the lists show it: ¥1,234.50, -¥20.00; nothing for none."""
    if fen is None:
        return ""
    sign = "-" if fen < 0 else ""
    yuan, cents = divmod(abs(fen), 100)
    return "%s¥%s.%02d" % (sign, "{:,}".format(yuan), cents)


# ---- the checks ---------------------------------------------------------------------------

def run(program, database):
    data = sqlite3.connect("file:%s?mode=ro" % database, uri=True)
    types = [t for (t,) in data.execute("select 类型名称 from 房间类型 order by 类型编号")]
    # Each room by its name as the windows give it ("3号楼 512", "512" in no building), in the
    # order the lists give them: those of no building first, then building by building.
    rooms = {}
    for number, kind, sex, usable, beds, building, floor in data.execute(
            "select r.房间编号, 类型名称, 使用性别, 可否入住, 限住人数, b.楼栋名称, r.楼层 "
            "from 房间信息 r join 房间类型 on r.房间类型 = 类型编号 left join 楼栋 b on "
            "b.楼栋标识 = r.楼栋标识 order by r.楼栋标识 is not null, r.楼栋标识, r.房间编号"):
        name = "%s %d" % (building, number) if building else str(number)
        rooms[name] = (str(number), kind, sex, bool(usable), str(beds), building or "未分楼栋",
                       "" if floor is None else str(floor))
    buildings = [b for (b,) in data.execute("select 楼栋名称 from 楼栋 order by 楼栋标识")]
    students = {(str(no), name, str(room), sex, grade or "", phone or "", date, registrar or "",
                 money(balance), building or "未分楼栋", "" if bed is None else "%d号床" % bed)
                for no, name, room, sex, grade, phone, date, registrar, balance, building, bed in
                data.execute(
                    "select s.学号, 姓名, s.房间编号, 性别, 班级, 电话, 日期, 学籍号, 余额, "
                    "b.楼栋名称, s.床位 from 学生信息 s left join 学生学籍号 using (学号) left join "
                    "住宿费余额 using (学号) left join 房间信息 r on r.房间标识 = s.房间标识 left "
                    "join 楼栋 b on b.楼栋标识 = r.楼栋标识")}
    data.close()

    # The login: its boxes by their names, typed into through the interface, and 确定 pressed.
    login = program.window(Atspi.Role.DIALOG, "Tarnwick")
    check_controls_named(login, "the login")
    name_box = named(login, Atspi.Role.TEXT, "用户名")
    password_box = named(login, Atspi.Role.PASSWORD_TEXT, "口令")
    ok = named(login, Atspi.Role.PUSH_BUTTON, "确定")
    if not (check(name_box is not None, "the login has the text box 用户名")
            and check(password_box is not None, "the login has the password box 口令")
            and check(ok is not None, "the login has the button 确定")):
        return
    name_box.set_text_contents("admin")
    password_box.set_text_contents(program.password)
    check(name_box.get_text(0, -1) == "admin", "用户名 reads what was typed")
    press(ok)

    menu = program.window(Atspi.Role.FRAME, "宿舍管理")
    bar = next(iter(of_role(menu, Atspi.Role.MENU_BAR)), None)
    check(bar is not None and [m.get_name() for m in children(bar)] ==
          ["学生宿舍信息", "查询输出", "系统维护", "帮助", "日常管理", "退出"],
          "the main menu's menus")
    item = next((n for n in descendants(menu) if n.get_role() == Atspi.Role.MENU_ITEM
                 and n.get_name() == "学生幸福之家"), None)
    if not check(item is not None, "the menu item 学生幸福之家"):
        return
    press(item)

    # The student list: a window, its query list and its rows as the database holds them.
    main = program.window(Atspi.Role.FRAME, "Tarnwick - Mossvale")
    check_controls_named(main, "the student list")
    query = named(main, Atspi.Role.COMBO_BOX, "请选择查询类型")
    if check(query is not None, "the student list's drop-down list 请选择查询类型"):
        names, selected = entries(query)
        check(names == ["所有房间"] + list(rooms),
              "请选择查询类型 lists 所有房间 and every room: %s" % names[:5])
        check(selected == ["所有房间"], "请选择查询类型 is at 所有房间: %s" % selected)
    listed = named(main, Atspi.Role.TREE, "学生信息")
    if check(listed is not None, "the student list's list 学生信息"):
        headers, rows = table_rows(listed)
        check(headers == ["学号", "姓名", "房间", "性别", "班级", "电话", "入住时间", "学籍号", "余额",
                          "楼栋", "床位"],
              "学生信息's columns: %s" % headers)
        check(len(rows) == len(students) and set(rows) == students,
              "学生信息 reads every student as stored (%d rows, %d students)" % (
                  len(rows), len(students)))

    # The student editor: its boxes by their labels, its lists' entries and current entries.
    press(named(main, Atspi.Role.PUSH_BUTTON, "新生入住宿舍(N)"))
    editor = program.window(Atspi.Role.DIALOG, "Tarnwick - 添加学生信息")
    check_controls_named(editor, "the student editor")
    boxes = sorted(n.get_name() for n in of_role(editor, Atspi.Role.TEXT))
    check(boxes == sorted(["学号", "姓名", "电话", "年龄", "班级", "备注"]),
          "the student editor's text boxes: %s" % boxes)
    for box in of_role(editor, Atspi.Role.TEXT):
        check(label_of(box) is not None, "the text box %r has its label" % box.get_name())
    kind = named(editor, Atspi.Role.COMBO_BOX, "类型")
    room = named(editor, Atspi.Role.COMBO_BOX, "房间")
    sex = named(editor, Atspi.Role.COMBO_BOX, "性别")
    if check(None not in (kind, room, sex), "the student editor's lists 类型, 房间 and 性别"):
        check(entries(kind)[0] == types, "类型 lists every room type: %s" % entries(kind)[0])
        check(entries(sex)[0] == ["男", "女"], "性别 lists 男 and 女")
        current_entry(sex)
        # Another type chosen at the keyboard: the current entry follows, and 房间 lists rooms
        # of that type.
        for wanted in types[:2]:
            if wanted != current_entry(kind):
                kind.grab_focus()
                wait_for(lambda: has(kind, Atspi.StateType.FOCUSED), "类型 to have the focus")
                subprocess.run(["xdotool", "key", "Down"], check=True)
                wait_for(lambda: shown_entry(kind) not in (None, types[0]), "类型 to change")
            shown = current_entry(kind)
            check(shown == wanted, "类型 reads its current entry %r (%r)" % (wanted, shown))
            numbers, _ = entries(room)
            current_entry(room)
            check(bool(numbers) and all(rooms.get(n, ("", ""))[1] == shown for n in numbers),
                  "房间 lists rooms of the type %r: %s" % (shown, numbers))
    press(named(editor, Atspi.Role.PUSH_BUTTON, "取消操作(C)"))
    program.gone("Tarnwick - 添加学生信息")

    # The room manager: its type list and its rows as the database holds them.
    press(named(main, Atspi.Role.PUSH_BUTTON, "学生宿舍管理(M)"))
    manager = program.window(Atspi.Role.DIALOG, "Tarnwick - 宿舍管理")
    check_controls_named(manager, "the room manager")
    chooser = named(manager, Atspi.Role.COMBO_BOX, "宿舍查询")
    rooms_list = named(manager, Atspi.Role.TREE, "宿舍信息")
    if check(chooser is not None and rooms_list is not None,
             "the room manager's list 宿舍查询 and its list 宿舍信息"):
        names, _ = entries(chooser)
        check(names[1:] == types, "宿舍查询 lists every type after its first entry: %s" % names)
        first = current_entry(chooser)
        # The building and floor filters, and the selected room's beds.
        building_list = named(manager, Atspi.Role.COMBO_BOX, "楼栋")
        floor_list = named(manager, Atspi.Role.COMBO_BOX, "楼层")
        beds_list = named(manager, Atspi.Role.TREE, "床位")
        if check(None not in (building_list, floor_list, beds_list),
                 "the room manager's lists 楼栋, 楼层 and 床位"):
            listed_buildings = entries(building_list)[0]
            check(listed_buildings == ["所有楼栋"] + buildings + (["未分楼栋"] if buildings else []),
                  "楼栋 lists 所有楼栋, every building and 未分楼栋: %s" % listed_buildings)
            check(entries(floor_list)[0][0] == "所有楼层", "楼层 starts with 所有楼层")
            bed_headers, beds = table_rows(beds_list)
            check(bed_headers == ["床位", "学号", "姓名", "班级"] and len(beds) > 0,
                  "床位 lists the beds of the selected room: %s" % (beds[:2],))

        def stored(kind=None):
            return {(n, k, s, str(u), b, building, floor)
                    for (n, k, s, u, b, building, floor) in rooms.values()
                    if kind is None or k == kind}

        headers, rows = table_rows(rooms_list)
        check(headers == ["房间编号", "房间类型", "使用性别", "是否可用", "限住人数", "楼栋", "楼层"],
              "宿舍信息's columns: %s" % headers)
        check(first == names[0] and set(rows) == stored() and len(rows) == len(rooms),
              "宿舍信息 reads every room as stored under %r (%d rows)" % (first, len(rows)))
        chooser.grab_focus()
        wait_for(lambda: has(chooser, Atspi.StateType.FOCUSED), "宿舍查询 to have the focus")
        subprocess.run(["xdotool", "key", "Down"], check=True)
        wait_for(lambda: shown_entry(chooser) == types[0], "宿舍查询 to read %r" % types[0])
        check(current_entry(chooser) == types[0], "宿舍查询 reads the type chosen at the keyboard")
        wanted = stored(types[0])
        wait_for(lambda: set(table_rows(rooms_list)[1]) == wanted,
                 "宿舍信息 to list the rooms of %r" % types[0])
        rows = table_rows(rooms_list)[1]
        check(len(rows) == len(wanted) and set(rows) == wanted,
              "宿舍信息 reads the %d rooms of %r" % (len(wanted), types[0]))

        # The room editor opened on the last of them: its boxes read that room as stored.
        chosen = len(rows) - 1
        number = rows[chosen][0]
        building = rows[chosen][5]
        named_as = number if building == "未分楼栋" else "%s %s" % (building, number)
        check(rooms_list.add_row_selection(chosen), "a row of 宿舍信息 is chosen through it")
        wait_for(lambda: rooms_list.is_row_selected(chosen), "the row %s chosen" % number)
        press(named(manager, Atspi.Role.PUSH_BUTTON, "修改宿舍信息(E)"))
        room_editor = program.window(Atspi.Role.DIALOG, "学生宿舍管理 - 修改房间信息")
        check_controls_named(room_editor, "the room editor")
        _, kind, sex, usable, _, _, _ = rooms[named_as]
        number_box = named(room_editor, Atspi.Role.TEXT, "房间编号")
        room_kind = named(room_editor, Atspi.Role.COMBO_BOX, "房间类型")
        room_sex = named(room_editor, Atspi.Role.COMBO_BOX, "使用性别")
        can_use = named(room_editor, Atspi.Role.CHECK_BOX, "可否入住")
        if check(None not in (number_box, room_kind, room_sex, can_use),
                 "the room editor's 房间编号, 房间类型, 使用性别 and 可否入住"):
            check(number_box.get_text(0, -1) == number, "房间编号 reads %s: %r" % (number, number_box.get_text(0, -1)))
            check(entries(room_kind)[0] == types, "房间类型 lists every room type")
            check(current_entry(room_kind) == kind, "房间类型 reads the room's %r" % kind)
            check(entries(room_sex)[0] == ["男", "女"], "使用性别 lists 男 and 女")
            check(current_entry(room_sex) == sex, "使用性别 reads the room's %r" % sex)
            check(has(can_use, Atspi.StateType.CHECKED) == usable,
                  "可否入住 reads whether the room is open (%s)" % usable)
        press(named(room_editor, Atspi.Role.PUSH_BUTTON, "取消操作(C)"))
        program.gone("学生宿舍管理 - 修改房间信息")


def adopt_orphans():
    """The buses start their services as children of their own: when a bus ends first, they
    come to this process, which reaps them, instead of to init, which may not."""
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def own_children():
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == os.getpid():
                found.append(int(entry))
    return found


def reap_orphans():
    end = time.monotonic() + 10
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid:
            continue
        if time.monotonic() > end:
            for orphan in own_children():
                os.kill(orphan, 9)
            end = time.monotonic() + 10
        time.sleep(0.05)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tarnwick, tool = sys.argv[1:]
    adopt_orphans()
    started = []
    with tempfile.TemporaryDirectory(prefix="tarnwick-at-spi-") as home:
        try:
            runtime = os.path.join(home, "runtime")
            os.mkdir(runtime, 0o700)
            env = {k: v for k, v in os.environ.items()
                   if not k.startswith(("DBUS_", "AT_SPI", "QT_", "XDG_"))}
            env.update(HOME=home, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8")
            env["DISPLAY"] = start_x_server(started)
            env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(started, env)
            os.environ.clear()
            os.environ.update(env)
            accessibility_bus_address()
            if Atspi.init() not in (0, 1):
                skip("the AT-SPI client could not reach the accessibility bus")

            database = os.path.join(home, "db.mdb")
            made = subprocess.run([tool, "demo", database], capture_output=True, text=True,
                                  check=True)
            password = next(line.split("口令")[1].split()[0] for line in made.stdout.splitlines()
                            if line.startswith("登录"))
            log = open(os.path.join(home, "program.log"), "w")
            process = subprocess.Popen(
                [tarnwick],
                env=dict(env, TARNWICK_DATABASE=database, QT_QPA_PLATFORM="xcb",
                         QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1"),
                stdout=log, stderr=subprocess.STDOUT)
            started.append(process)
            program = Program(process)
            program.password = password
            try:
                run(program, database)
            except AssertionError as error:
                check(False, str(error))
            check(process.poll() is None, "the program is still running")
            log.close()
            with open(log.name) as printed:
                output = printed.read()
            check(not output, "the program printed nothing: " + output)
        finally:
            for child in reversed(started):
                if child.poll() is None:
                    child.terminate()
                try:
                    child.wait(10)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
            reap_orphans()
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
