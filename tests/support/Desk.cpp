#include "Desk.h"

#include "data/base/Session.h"
#include "data/dormitory/Fees.h"
#include "data/dormitory/IntakePlan.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/Rooms.h"
#include "data/dormitory/StudentMoves.h"
#include "data/engine/LockWait.h"
#include "data/files/DatabaseLocation.h"
#include "data/store/DBCtrl.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

// COUNT boys numbered from FROM brought in as a sheet would bring them, into ROOM or, without
// one, into rooms allocated: planned from the database as it is, then written. "false changed"
// when the database changed between the two, "false problems" when the plan has any.
Outcome intake(const QStringList &w)
{
    QList<Intake::RawRow> rows;
    for (int i = 0; i < w.at(2).toInt(); ++i) {
        Intake::RawRow row;
        row.sheetRow = i + 2;
        row.setValue(Intake::Field::StudentNo, QString::number(w.at(1).toInt() + i));
        row.setValue(Intake::Field::Name, QStringLiteral("新生%1").arg(w.at(1).toInt() + i));
        row.setValue(Intake::Field::Sex, QStringLiteral("男"));
        if (w.size() > 3)
            row.setValue(Intake::Field::Room, w.at(3));
        rows.append(row);
    }
    Intake::Options options;
    options.allocate = w.size() == 3;
    const Fallible<Intake::Dormitory> dormitory = Intake::readDormitory();
    if (!dormitory)
        return dormitory.outcome;
    const Intake::Plan plan = Intake::makePlan(rows, *dormitory, options);
    if (!plan.writable())
        return Outcome::of(Outcome::Kind::Invalid, QStringLiteral("problems"));
    return Intake::write(rows, options, plan).outcome;
}

} // namespace

// desk LOCATION GOFILE OPERATION...; an operation is one argument, its words split by ':'.
// "round:N" prints nothing: it waits for GOFILE-N, so that a test lets all desks go at once
// round after round, setting the database back in between.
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
    // A desk whose test ended without letting it go (a test that failed, or was stopped) ends
    // too, rather than waiting for ever.
    const pid_t test = getppid();
    const auto waitFor = [&](const QString &file) {
        while (!QFile::exists(file)) {
            if (getppid() != test)
                return false;
            QThread::usleep(200);
        }
        return true;
    };
    if (!waitFor(arguments.at(1)))
        return 3;
    for (const QString &operation : arguments.mid(2)) {
        const QStringList w = operation.split(QLatin1Char(':'));
        const QString &what = w.at(0);
        if (what == QLatin1String("round") && w.size() == 2) {
            if (!waitFor(arguments.at(1) + QLatin1Char('-') + w.at(1)))
                return 3;
            continue;
        }
        // Each operation is an action of its own, as a click is.
        LockWait::beginAction();
        Outcome outcome = Outcome::of(Outcome::Kind::Invalid, QStringLiteral("unknown"));
        if (what == QLatin1String("add-student") && w.size() == 3)
            outcome =
                DBCtrl::AddStuInfo(qint16(w.at(1).toInt()), QStringLiteral("桌面"),
                                   QStringLiteral("男"), *Rooms::numbered(qint16(w.at(2).toInt())),
                                   20, QString(), QString(), QStringLiteral("2026/12/22"));
        else if (what == QLatin1String("add-room") && w.size() == 3)
            outcome = DBCtrl::AddRoomInfo(qint16(w.at(1).toInt()), qint16(w.at(2).toInt()),
                                          QStringLiteral("男"), true);
        else if (what == QLatin1String("add-type") && w.size() == 2)
            outcome = DBCtrl::AddRoomClass(w.at(1), 4);
        else if (what == QLatin1String("delete-type") && w.size() == 2)
            outcome = DBCtrl::DelRoomClass(qint16(w.at(1).toInt()));
        else if (what == QLatin1String("move-out") && w.size() == 2)
            outcome = DBCtrl::DelStuInfo(qint16(w.at(1).toInt()));
        else if (what == QLatin1String("change-room") && w.size() == 3)
            outcome = DBCtrl::EditStuInfo(
                qint16(w.at(1).toInt()), QStringLiteral("调换"), QStringLiteral("男"),
                *Rooms::numbered(qint16(w.at(2).toInt())), 20, QString(), QString());
        else if (what == QLatin1String("delete-room") && w.size() == 2)
            outcome = DBCtrl::DelRoomInfo(*Rooms::numbered(qint16(w.at(1).toInt())));
        else if (what == QLatin1String("swap") && w.size() == 3)
            outcome = StudentMoves::swapRooms(qint16(w.at(1).toInt()), qint16(w.at(2).toInt()));
        else if (what == QLatin1String("intake") && (w.size() == 3 || w.size() == 4))
            outcome = intake(w);
        else if (what == QLatin1String("pay") && w.size() == 3) {
            // A payment in fen; its receipt number follows the result.
            const Fallible<Fees::Receipt> paid = Fees::pay({0,
                                                            qint16(w.at(1).toInt()),
                                                            Money::fen(w.at(2).toLongLong()),
                                                            {},
                                                            Fees::How::Cash,
                                                            {}});
            outcome = paid.outcome;
            if (paid)
                told.append(QString::number(paid->number));
        }
        // A refusal or a question of the office's rule says why; a changed database says so.
        QString line = outcome ? QStringLiteral("true") : QStringLiteral("false");
        if (outcome.is(Outcome::Kind::Changed))
            line += QStringLiteral(" changed");
        else if (!outcome && !outcome.told && !outcome.text.isEmpty())
            line += QLatin1Char(' ') + outcome.text;
        if (!told.isEmpty())
            line += QLatin1Char(' ') + told.join(QLatin1Char('|'));
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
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
    // Gives false when the child exits before printing, or prints nothing for ten seconds.
    return desk.waitForStarted() && desk.waitForReadyRead(10000) &&
           desk.readLine().trimmed() == "ready";
}
