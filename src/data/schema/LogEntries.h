#pragma once

#include <QList>
#include <QString>

#include <optional>

// What an entry of the log of changes (操作记录) says, and of which row: the words and the
// shape of the rows of our tables that both the program's log (AuditLog) and a server's own
// log write entries from.
namespace AuditLog {

enum class Record {
    Student,
    Room,
    Type,
    User,
    Database,
    Settings,
    Building,
    Term,
    Price,
    Charge,
    Payment,
    Repair,
    Inspection,
    InspectionResult,
    Visit,
    LateReturn,
};
// As the log names it: 学生, 房间, 房间类型, 用户, 数据库 (a restore), 办公室设置, 楼栋, 学期,
// 住宿费标准, 住宿费 (a charge or its correction), 收费 (a payment, a refund, a reversal), 报修,
// 卫生检查 (a round), 卫生检查结果 (a room's result), 访客登记, 晚归登记.
QString recordName(Record record);
std::optional<Record> recordNamed(const QString &name);
// Every kind, in that order, for choosing one.
const QList<Record> &records();

inline const QString addedText = QStringLiteral("添加");
inline const QString changedText = QStringLiteral("修改");
inline const QString deletedText = QStringLiteral("删除");
inline const QString passwordText = QStringLiteral("修改口令");
inline const QString restoredText = QStringLiteral("恢复备份");
// Moves, as the work that moves students names its entries of them (see Naming).
inline const QString movedOutText = QStringLiteral("迁出");
inline const QString roomChangedText = QStringLiteral("调换房间");
// An account's logins: one that got in, a wrong password (or a name nobody has), and the
// wrong password after which the name must wait.
inline const QString loggedInText = QStringLiteral("登录");
inline const QString loginFailedText = QStringLiteral("登录失败");
inline const QString lockedText = QStringLiteral("锁定");
// A student's notes in an entry of the student: "备注: " and the notes.
inline const QString notesLabel = QStringLiteral("备注: ");
// What the entry of a wrong password says (how many in a row), and that of a lock (how long
// the wait is), from the number as text: the program's and a server's log say it alike.
inline QString failuresText(const QString &count)
{
    return QStringLiteral("连续输错 %1 次").arg(count);
}
inline QString waitText(const QString &seconds)
{
    return QStringLiteral("须等待 %1 秒").arg(seconds);
}

// What the work under way does to students, so that the log says a move as one: while a
// Naming lives, the students that record operations delete are moved out (迁出) and those
// whose room they change change rooms (调换房间); an edit that keeps the room, and the
// record operations on their own, say 修改 and 删除. Made before the work's transaction starts:
// a server's log reads it from the transaction (DBCtrl's transaction names it). When several live,
// the first one made holds.
enum class Move { None, MoveOut, ChangeOfRoom };
class Naming
{
public:
    explicit Naming(Move move);
    ~Naming();
    Naming(const Naming &) = delete;
    Naming &operator=(const Naming &) = delete;
};
Move currentMove();
// While an Undoing lives, the work under way undoes the change of the entry: the students'
// entries it writes say the word (撤销迁出, 重做迁出) and name that entry (撤销). Made before the
// work's transaction starts, as a Naming is: a server's log reads it from the transaction.
struct UndoUnderWay
{
    qint64 entry = 0;
    QString word;
};
class Undoing
{
public:
    Undoing(qint64 entry, const QString &word);
    ~Undoing();
    Undoing(const Undoing &) = delete;
    Undoing &operator=(const Undoing &) = delete;
};
std::optional<UndoUnderWay> currentUndo();
// What undoing an entry of the operation is called: 撤销迁出; undoing an undo is a redo
// (重做迁出), undoing that an undo again.
QString undoWord(const QString &operation);
inline const QString undoPrefix = QStringLiteral("撤销");
inline const QString redoPrefix = QStringLiteral("重做");

// The operation's word for a move: 迁出, 调换房间; empty for none.
QString moveText(Move move);

// What an entry says of a row of a record's table: each field's label and its text (SQL that
// both engines read, over the row's bare column names, giving text, never Null). The server's
// own log writes entries from the same description.
struct Field
{
    QString label;
    QString text;
    // Where it is told: in the row's whole text (added, deleted) and its edits; in edits only
    // (a room's building and floor); in edits that keep the row's room only (a student's bed:
    // a new room comes with a bed of its own, which the stays keep).
    enum class Told { Always, InEdits, InEditsOfTheSameRoom } told = Told::Always;
};
struct Shape
{
    QString table;
    QString key; // what names the row in an entry
    QList<Field> fields;
    QString orderOfDeleted; // the order in which the entries of several deleted rows come
    QString lookup = key;   // what finds the row
    // The room an entry is about, by its identity (房间标识): SQL over the row, or null.
    QString room = QStringLiteral("null");
    // The column whose change an edit tells first, where the key is a column that no field
    // tells already; empty when none.
    QString keyColumn = key;

    // The row as one text: what an entry says was added or deleted.
    QString text() const;
    // Each field's text of the row with the bound key, in order, first the key's, last the
    // room's.
    QString select() const;
};
// For students, rooms, room types, buildings, the fees' terms, prices, charges and entries and
// the entries of the building's registers, as a database of the version logs them: from
// buildingsVersion on a room is named as the user reads it ("3号楼 512"), also a student's, and
// an edit tells a room's building and floor and a student's bed. A visitor's document number is
// in it only as the lists show it (masked), never whole.
const Shape &shapeOf(Record record, int version);
const Shape &shapeOf(Record record); // of the newest version
// The label of the field that names a row's room.
inline const QString roomLabel = QStringLiteral("房间");
// An amount in fen in the column as an entry shows it: 1234.50, -20.00.
QString moneyText(const QString &column);
// The columns an entry is written with, in order; an entry of a room has its identity too.
inline const QString columns = QStringLiteral("时间, 用户, 操作, 对象, 记录, 原值, 新值");
inline const QString roomColumn = QStringLiteral("房间标识");

} // namespace AuditLog
