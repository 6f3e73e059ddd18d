// The floor of the program's start: a minimal Qt Widgets program showing one dialog with two
// line edits, built with the same compiler and flags.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(new QLineEdit(&dialog));
    dialog.show();
    return app.exec();
}
