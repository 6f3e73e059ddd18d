#include "Desk.h"

#include "data/dormitory/Rooms.h"

#include "data/base/Session.h"
#include "data/dormitory/RecordOperations.h"
#include "data/files/DatabaseLocation.h"
#include "data/store/DBCtrl.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

// desk LOCATION GOFILE OPERATION...; an operation is one argument, its words split by ':'.
int runDesk(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return 2;
    DatabaseLocation::setFromCommandLine(arguments.at(0));
    // Each desk works as an administrator of its own name.
    Session::setUser(QStringLiteral("desk-%1").arg(QCoreApplication::applicationPid()));
    Session::setRole(Session::Role::Administrator);
    QStringList told;
    DBCtrl::setNoticeHandler([&](const Outcome &outcome) { told.append(outcome.text); });
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 类型编号 from 房间类型 limit 1")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    while (!QFile::exists(arguments.at(1)))
        QThread::usleep(200);
    for (const QString &operation : arguments.mid(2)) {
        const QStringList w = operation.split(QLatin1Char(':'));
        bool ok = false;
        const QString &what = w.at(0);
        if (what == QLatin1String("add-student") && w.size() == 3)
            ok = bool(DBCtrl::AddStuInfo(qint16(w.at(1).toInt()), QStringLiteral("桌面"),
                                         QStringLiteral("男"),
                                         *Rooms::numbered(qint16(w.at(2).toInt())), 20, QString(),
                                         QString(), QStringLiteral("2026/12/22")));
        else if (what == QLatin1String("add-room") && w.size() == 3)
            ok = bool(DBCtrl::AddRoomInfo(qint16(w.at(1).toInt()), qint16(w.at(2).toInt()),
                                          QStringLiteral("男"), true));
        else if (what == QLatin1String("add-type") && w.size() == 2)
            ok = bool(DBCtrl::AddRoomClass(w.at(1), 4));
        else if (what == QLatin1String("delete-type") && w.size() == 2)
            ok = bool(DBCtrl::DelRoomClass(qint16(w.at(1).toInt())));
        else if (what == QLatin1String("move-out") && w.size() == 2)
            ok = bool(DBCtrl::DelStuInfo(qint16(w.at(1).toInt())));
        else if (what == QLatin1String("change-room") && w.size() == 3)
            ok = bool(DBCtrl::EditStuInfo(
                qint16(w.at(1).toInt()), QStringLiteral("调换"), QStringLiteral("男"),
                *Rooms::numbered(qint16(w.at(2).toInt())), 20, QString(), QString()));
        else if (what == QLatin1String("delete-room") && w.size() == 2)
            ok = bool(DBCtrl::DelRoomInfo(*Rooms::numbered(qint16(w.at(1).toInt()))));
        std::printf("%s%s\n", ok ? "true" : "false",
                    told.isEmpty() ? "" : (" " + told.join(QLatin1Char('|'))).toUtf8().constData());
        told.clear();
    }
    std::fflush(stdout);
    DBCtrl::CloseConn();
    return 0;
}

bool startDesk(QProcess &desk, const QString &location, const QString &goFile,
               const QStringList &operations)
{
    desk.start(QCoreApplication::applicationFilePath(),
               QStringList{QString::fromLatin1(deskFlag), location, goFile} + operations);
    return desk.waitForStarted() && desk.waitForReadyRead(10000) &&
           desk.readLine().trimmed() == "ready";
}
