// The floor of the program's start: a minimal Qt Widgets program showing one dialog with two
// line edits, built with the same compiler and flags. With --chinese it also shows the login
// window's Chinese texts in the login window's face, at its size: what any program showing
// that window's text pays for it.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(new QLineEdit(&dialog));
    if (argc > 1 && qstrcmp(argv[1], "--chinese") == 0) {
        QFont face;
        face.setFamilies({QStringLiteral("Noto Serif CJK SC")});
        face.setStyleName(QStringLiteral("Regular"));
        face.setStyleStrategy(QFont::PreferNoShaping);
        for (const char *text : {"宿舍楼", "床位", "钥匙", "用户名:", "口令:", "确定", "取消"}) {
            auto *label = new QLabel(QString::fromUtf8(text), &dialog);
            label->setFont(face);
            layout->addWidget(label);
        }
        dialog.setFixedSize(447, 392);
    }
    dialog.show();
    return app.exec();
}
