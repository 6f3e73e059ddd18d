#include "common/ApplicationSetup.h"
#include "data/DBCtrl.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setupApplication(app);

    QLabel window;
    window.setWindowTitle(QStringLiteral("Tarnwick"));
    window.setMinimumSize(360, 120);
    window.setAlignment(Qt::AlignCenter);
    if (DBCtrl::ExecuteSQL(QStringLiteral("select count(*) as n from 学生信息")))
        window.setText(QStringLiteral("数据库已打开,共有 %1 名学生。")
                           .arg(DBCtrl::Rs.field(QStringLiteral("n")).toInt()));
    else
        window.setText(QStringLiteral("无法打开数据库 db.mdb。"));
    window.show();
    return app.exec();
}
