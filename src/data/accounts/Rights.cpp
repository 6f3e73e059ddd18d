#include "data/accounts/Rights.h"

#include "data/accounts/Session.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"

namespace Rights {

bool allows(Right)
{
    return Session::role() == Session::Role::Administrator;
}

QString whyNot(Right right)
{
    QString what;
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
    case Right::DeleteEntries:
        what = QStringLiteral("删除登记");
        break;
    case Right::ReadIdNumbers:
        what = QStringLiteral("查看访客的完整证件号码");
        break;
    }
    return QStringLiteral("只有管理员才能%1。").arg(what);
}

namespace {

const QString roleNow = QStringLiteral("select 角色 from 用户角色 where 用户名 = ?");

// The role as the rows read say it: none for an account that is no longer there.
void follow(const Recordset &rows)
{
    Session::setRole(rows.recordCount() == 0 ? Session::Role::None
                                             : Session::roleNamed(rows.field(0).toString()));
}

} // namespace

Outcome check(Right right)
{
    if (Session::roleKeptByDatabase()) {
        Recordset rows;
        if (!DBCtrl::select(roleNow, {Session::user()}, &rows))
            return DBCtrl::failure();
        follow(rows);
    }
    if (allows(right))
        return Outcome::done();
    return DBCtrl::tell(Outcome::of(Outcome::Kind::Refused, whyNot(right)));
}

Outcome check(Engine &db, Right right)
{
    if (Session::roleKeptByDatabase()) {
        Recordset rows;
        EngineError error;
        if (!db.execute(roleNow, {Session::user()}, &rows, &error))
            return Outcome::failed(QStringLiteral("没有保存成功: ") + error.message(), error);
        follow(rows);
    }
    if (allows(right))
        return Outcome::done();
    return Outcome::of(Outcome::Kind::Refused, whyNot(right));
}

} // namespace Rights
