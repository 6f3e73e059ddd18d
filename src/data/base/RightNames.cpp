/*
 * Builds the sentence that says an action is reserved for administrators. whyNot picks the words
 * for the action and sets them into one shared sentence, so Right::Undo gives 只有管理员才能撤销操作。 It does
 * not check who holds a right.
 */
#include "data/base/RightNames.h"

namespace Rights {

QString whyNot(Right right)
{
    QString what;
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // at a right added without its words.
    switch (right) {
    case Right::DeleteRooms:
        what = QStringLiteral("删除房间");
        break;
    case Right::EditTypes:
        what = QStringLiteral("修改房间类型");
        break;
    case Right::DeleteTypes:
        what = QStringLiteral("删除房间类型");
        break;
    case Right::Restore:
        what = QStringLiteral("恢复备份");
        break;
    case Right::ManageUsers:
        what = QStringLiteral("管理用户");
        break;
    case Right::ReadLog:
        what = QStringLiteral("查看操作记录");
        break;
    case Right::ChangeSettings:
        what = QStringLiteral("修改办公室设置");
        break;
    case Right::Undo:
        what = QStringLiteral("撤销操作");
        break;
    case Right::SetFees:
        what = QStringLiteral("设置学期和住宿费标准");
        break;
    case Right::CorrectFees:
        what = QStringLiteral("冲正住宿费");
        break;
    case Right::RefundFees:
        what = QStringLiteral("退住宿费");
        break;
    case Right::DeleteBuildings:
        what = QStringLiteral("删除楼栋");
        break;
    case Right::DeleteEntries:
        what = QStringLiteral("删除登记");
        break;
    case Right::ReadIdNumbers:
        what = QStringLiteral("查看访客的完整证件号码");
        break;
    }
    return QStringLiteral("只有管理员才能%1。").arg(what);
}

} // namespace Rights
