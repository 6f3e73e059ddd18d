/*
 * Sets up a program that has no database: the user picks a way to get one, and BtnOK_Click
 * branches to createDatabase or openExistingFile. The second sorts the chosen file by its contents
 * into a SQLite database to copy, a spreadsheet to remember for after the login, or an Access file
 * handed to an external tool through runImport. Every branch that yields a database writes it to
 * m_target, which formLoad must have set, and ends in finish, which swaps this window for the
 * login. A branch that fails or is cancelled returns with the window still open, so the user can
 * choose again.
 */
#include "FrmFirstRun.h"

#include "FrmIntake.h"
#include "FrmOfficeSettings.h"
#include "common/BusyCursor.h"
#include "common/MessageBox.h"
#include "common/SaveFileDialog.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/accounts/UserAccounts.h"
#include "data/base/Password.h"
#include "data/base/PathCheck.h"
#include "data/base/Text.h"
#include "data/dormitory/DemoData.h"
#include "data/dormitory/MoveInRules.h"
#include "data/engine/SqliteEngine.h"
#include "data/files/DatabaseFile.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/Connection.h"
#include "frmLogin.h"
#include "sheets/IntakeSheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One path for the whole program, kept in a function static so that setDatabaseTool can write
// through the returned reference. While it is empty, runImport falls back to the tool in the
// program's own folder.
QString &databaseTool()
{
    static QString path;
    return path;
}

// The header is 15 characters and a closing NUL, hence the explicit length 16: without it
// QByteArray would stop before the NUL and the comparison would fail. A file that cannot be opened
// or is shorter than 16 bytes counts as not SQLite.
bool isSqliteFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

// The tool's lines as a box shows them.
QString boxLines(const QString &text)
{
    return text.trimmed().replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

// One run of the tool's import, with its progress in a progress dialog.
struct ImportRun
{
    bool started = false;
    bool cancelled = false;
    int exitCode = -1;
    QString report; // standard output
    QString errors; // standard error, without the progress lines
};

// Blocks the caller until the tool has ended, yet keeps the window alive through a local event
// loop. Standard error is read as it arrives, because progress lines are mixed into it; standard
// output stays in QProcess's buffer and is fetched once at the end.
ImportRun runImport(QWidget *parent, const QStringList &arguments, const QString &file)
{
    ImportRun run;
    QProcess tool;
    tool.setStandardInputFile(QProcess::nullDevice());
    QProgressDialog progress(QStringLiteral("正在导入[%1]…").arg(QFileInfo(file).fileName()),
                             QStringLiteral("取消"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowTitle(programTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Reaching the maximum must not close or reset the dialog: the tool may still be working after
    // its last progress line.
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    // Holds the bytes after the last newline, since a read can end in the middle of a line, or
    // even of a UTF-8 character; inside the handler only whole lines are decoded.
    QByteArray pending;
    QObject::connect(&tool, &QProcess::readyReadStandardError, &progress, [&] {
        pending += tool.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            // Nine is the length of the prefix with its space: "progress 30/120" leaves "30/120",
            // which splits into value 30 and maximum 120. A line without the prefix, or without
            // exactly one slash, is kept as error text.
            const QStringList parts = line.mid(9).split(QLatin1Char('/'));
            if (line.startsWith(QLatin1String("progress ")) && parts.size() == 2) {
                progress.setMaximum(parts.at(1).toInt());
                progress.setValue(parts.at(0).toInt());
            } else {
                run.errors += line + QLatin1Char('\n');
            }
        }
    });
    QEventLoop loop;
    QObject::connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
    // A tool that fails to start never emits finished, so this error has to end the loop too.
    // Other errors do not: after a crash, finished still follows.
    QObject::connect(&tool, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    // Stopped, the tool removes what it was making.
    QObject::connect(&progress, &QProgressDialog::canceled, &tool, [&] {
        // Only asks the tool to stop; the loop runs on until finished arrives. The flag lets the
        // caller tell a cancelled import from a failed one.
        run.cancelled = true;
        tool.terminate();
    });
    const BusyCursor busy;
    tool.start(databaseTool().isEmpty()
                   ? QCoreApplication::applicationDirPath() + QStringLiteral("/tarnwick-db")
                   : databaseTool(),
               arguments);
    progress.show();
    // A start that has already failed would have called quit before exec, where it has no effect,
    // and the loop would then never end.
    if (tool.state() != QProcess::NotRunning || tool.waitForStarted(0))
        loop.exec();
    run.started = tool.error() != QProcess::FailedToStart;
    if (!run.started)
        run.errors = tool.errorString();
    tool.waitForFinished();
    run.errors += QString::fromUtf8(pending + tool.readAllStandardError());
    run.report = QString::fromUtf8(tool.readAllStandardOutput());
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return run;
}

} // namespace

FrmFirstRun::FrmFirstRun()
{
    setObjectName(QStringLiteral("FrmFirstRun"));
    setWindowTitle(QStringLiteral("Tarnwick - 首次使用"));
    setNoMaximizeFrame(this);

    LblIntro = new QLabel(QStringLiteral("欢迎使用 Tarnwick。还没有数据库,请选择:"), this);
    LblIntro->setObjectName(QStringLiteral("LblIntro"));
    OptNew = new QRadioButton(QStringLiteral("新建一个空的数据库(&N)"), this);
    OptNew->setObjectName(QStringLiteral("OptNew"));
    OptDemo = new QRadioButton(
        QStringLiteral("建立演示宿舍(&D):5 种房间类型,30 个房间,约 100 名学生"), this);
    OptDemo->setObjectName(QStringLiteral("OptDemo"));
    OptOpen = new QRadioButton(
        QStringLiteral("打开已有的文件(&O):Tarnwick 数据库,或旧版 Access 的 db.mdb"), this);
    OptOpen->setObjectName(QStringLiteral("OptOpen"));
    OptNew->setChecked(true);

    FrameUser = new QGroupBox(QStringLiteral("第一个用户"), this);
    FrameUser->setObjectName(QStringLiteral("FrameUser"));
    auto *grid = new QGridLayout(FrameUser);
    // The three arrays go by the same index, boxes pointing at the members to fill, so a new field
    // needs an entry in each and a larger loop bound.
    const QString labels[3] = {QStringLiteral("用户名:"), QStringLiteral("口令:"),
                               QStringLiteral("再输入一次:")};
    const char *names[3] = {"TxtUserName", "TxtPassword", "TxtPassword2"};
    QLineEdit **boxes[3] = {&TxtUserName, &TxtPassword, &TxtPassword2};
    for (int i = 0; i < 3; ++i) {
        auto *box = new QLineEdit(FrameUser);
        box->setObjectName(QLatin1String(names[i]));
        box->setAccessibleName(labels[i].chopped(1));
        box->setMinimumWidth(twips(2400));
        if (i > 0)
            box->setEchoMode(QLineEdit::Password);
        auto *label = new QLabel(labels[i], FrameUser);
        label->setBuddy(box);
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        *boxes[i] = box;
    }
    TxtUserName->setText(QStringLiteral("admin"));
    FrameRule = FrmOfficeSettings::ruleFrame(this, &OptAccept, &OptAsk, &OptRefuse);

    LblLocation = new QLabel(this);
    LblLocation->setObjectName(QStringLiteral("LblLocation"));
    LblLocation->setWordWrap(true);
    LblLocation->setTextInteractionFlags(Qt::TextSelectableByMouse);

    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblIntro);
    layout->addWidget(OptNew);
    layout->addWidget(OptDemo);
    layout->addWidget(OptOpen);
    layout->addWidget(FrameUser);
    layout->addWidget(FrameRule);
    layout->addWidget(LblLocation);
    layout->addLayout(buttons);

    // A file brought in keeps its own users.
    connect(OptOpen, &QRadioButton::toggled, FrameUser, [this](bool on) {
        FrameUser->setEnabled(!on);
        FrameRule->setEnabled(!on);
    });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });
    connect(BtnExit, &QPushButton::clicked, this, [] { endProgram(); });
    setTabChain({OptNew, OptDemo, OptOpen, TxtUserName, TxtPassword, TxtPassword2, OptAccept,
                 OptAsk, OptRefuse, BtnOK, BtnExit});
}

void FrmFirstRun::setDatabaseTool(const QString &path)
{
    databaseTool() = path;
}

void FrmFirstRun::formLoad()
{
    m_target = programDatabase(Separator::WhenMissing);
    LblLocation->setText(QStringLiteral("数据库将保存为 %1,备份保存在它旁边的 backups 文件夹中。")
                             .arg(QDir::toNativeSeparators(m_target)));
}

void FrmFirstRun::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
    TxtPassword->setFocus();
}

void FrmFirstRun::reject()
{
    endProgram();
}

void FrmFirstRun::BtnOK_Click()
{
    // The data folder holds the register and its backups: for its owner only.
    if (const Outcome folder = makeFolder(QFileInfo(m_target).absolutePath()); !folder) {
        msgBox(QStringLiteral("无法建立文件夹[%1]!").arg(QFileInfo(m_target).absolutePath()),
               MsgButtons::Ok, MsgIcon::None, QString(), folder.text);
        return;
    }
    if (OptOpen->isChecked()) {
        // A spreadsheet remembered by an earlier offerNewDatabaseFor would otherwise still be
        // taken in after the login.
        FrmIntake::takeInAfterLogin(QString()); // another file is chosen now
        openExistingFile();
    } else {
        createDatabase(OptDemo->isChecked());
    }
}

void FrmFirstRun::createDatabase(bool demo)
{
    // As tarnwick-db init: a name, and a password that is not empty, typed twice alike.
    const QString user = TxtUserName->text();
    const QString password = TxtPassword->text();
    if (isBlank(user)) {
        msgBox(QStringLiteral("用户名不能为空!"));
        TxtUserName->setFocus();
        return;
    }
    if (password.isEmpty() || password != TxtPassword2->text()) {
        msgBox(password.isEmpty() ? QStringLiteral("口令不能为空!")
                                  : QStringLiteral("两次输入的口令不一致!"));
        TxtPassword->clear();
        TxtPassword2->clear();
        TxtPassword->setFocus();
        return;
    }
    using MoveInRules::Rule;
    const Rule rule = OptRefuse->isChecked() ? Rule::Refuse
                      : OptAsk->isChecked()  ? Rule::Ask
                                             : Rule::Accept;
    Outcome made;
    {
        const BusyCursor busy;
        // The leading :: is needed, as the member of the same name hides the free function. The
        // callback stops at the first step that fails: the rule is not written when the user or
        // the demo data could not be added. fillDemoData is given a hash, UserAccounts::add the
        // password as typed.
        made = ::createDatabase(m_target, [&](Engine &db, EngineError *e) {
            return (demo ? fillDemoData(db, hashPassword(password), e, user)
                         : UserAccounts::add(db, user, password, e)) &&
                   MoveInRules::setRule(db, rule, e);
        });
    }
    if (!made) {
        msgBox(QStringLiteral("建立数据库失败!"), MsgButtons::Ok, MsgIcon::None, QString(),
               made.text);
        return;
    }
    QString next;
    if (!FrmIntake::sheetAfterLogin().isEmpty())
        next = QStringLiteral("\r\n登录后将打开\"批量入住\",读取[%1];先在\"学生宿舍管理\"中添加房间"
                              "类型和房间,学生才有房间可住。")
                   .arg(QDir::toNativeSeparators(FrmIntake::sheetAfterLogin()));
    msgBox((demo ? QStringLiteral("演示宿舍已建立。") : QStringLiteral("数据库已建立。")) +
           QStringLiteral("请用用户名[%1]和刚才输入的口令登录。").arg(user) + next);
    finish();
}

// The dialog lets any file through, so the contents decide and not the extension: SQLite is tried
// first, then a spreadsheet, and an Access file is what remains.
void FrmFirstRun::openExistingFile()
{
    const QString file = SaveFileDialog::askForExisting(
        this, QStringLiteral("打开已有的数据库文件"), "OpenFile",
        {QStringLiteral("数据库文件 (*.mdb *.db *.sqlite)"),
         QStringLiteral("电子表格 (*.xlsx *.xls *.csv)"), QStringLiteral("所有文件 (*)")},
        QDir::homePath());
    if (file.isEmpty())
        return;
    if (const Outcome usable = usableFile(file); !usable) {
        msgBox(usable.text);
        return;
    }
    if (!isSqliteFile(file)) {
        if (!offerNewDatabaseFor(file))
            importAccessFile(file, false);
        return;
    }
    // A Tarnwick database is copied, consistently, and the original left as it was.
    QString error;
    {
        const BusyCursor busy;
        EngineError failure;
        const auto source = std::dynamic_pointer_cast<SqliteEngine>(openDatabase(file, &failure));
        if (!source) {
            error = failure.message();
        } else if (const Fallible<QString> copied = copyDatabaseFile(*source, {m_target});
                   !copied) {
            error = QStringLiteral("复制失败: ") + copied.outcome.text;
        }
    }
    if (!error.isEmpty()) {
        msgBox(QStringLiteral("文件[%1]不能作为数据库打开!").arg(file), MsgButtons::Ok,
               MsgIcon::None, QString(), error);
        return;
    }
    msgBox(QStringLiteral("已把[%1]复制为本程序的数据库,原来的文件没有改动。").arg(file));
    finish();
}

// Returns true once the file has been dealt with, even if the user declined, and false to let the
// Access import try it. No database is made here: on a yes the file is only remembered and the
// window prepared, and the user has to press BtnOK again, which then leads to createDatabase.
bool FrmFirstRun::offerNewDatabaseFor(const QString &file)
{
    const Fallible<Intake::Sheet> sheet = Intake::readSheet(file);
    const Fallible<Spreadsheet::Book> &book = sheet->book;
    // A workbook that cannot be read says why. Any text reads as a .csv: only one with a
    // header of students counts; anything else may be an Access file.
    const bool text = book->format == Spreadsheet::Format::Csv;
    // A text file without a header of students goes on to the Access import, as does one that
    // cannot be read. An unreadable workbook falls through to the next test instead and stops
    // there with its reason.
    if (text && (!book || sheet->mapping.headerRow < 0))
        return false;
    if (!book) {
        msgBox(book.outcome.text);
        return true;
    }
    if (!confirmed(QStringLiteral("[%1]是电子表格,不是数据库。\r\n是否新建一个空的数据库,登录后再"
                                  "从这个表批量入住学生?\r\n(请在下面输入第一个用户的用户名和口令,"
                                  "再按\"确定\"。)")
                       .arg(QDir::toNativeSeparators(file)),
                   QStringLiteral("首次使用")))
        return true;
    FrmIntake::takeInAfterLogin(file);
    // Checking OptNew unchecks OptOpen, whose toggled handler enables the user frame again; only
    // then can the password box take the focus.
    OptNew->setChecked(true);
    TxtPassword->setFocus();
    return true;
}

// Runs the tool at most twice. A first run that exits with 1 and names --allow-partial in its
// errors leads to a question; on a yes the method calls itself with allowPartial true, which adds
// the option and shuts this branch, so a second exit with 1 ends in the failure box.
void FrmFirstRun::importAccessFile(const QString &file, bool allowPartial)
{
    QStringList arguments{QStringLiteral("import"), QStringLiteral("--progress")};
    if (allowPartial)
        arguments.append(QStringLiteral("--allow-partial"));
    // The -- ends the options, so a file name that begins with a dash is still taken as a file.
    // The target comes last.
    arguments << QStringLiteral("--") << file << m_target;
    const ImportRun run = runImport(this, arguments, file);
    if (run.cancelled) {
        msgBox(QStringLiteral("导入已取消,没有建立数据库。"));
        return;
    }
    if (run.exitCode == 0) {
        msgBox(QStringLiteral("导入完成。\r\n") + boxLines(run.report));
        finish();
        return;
    }
    // Some of it cannot come along: the report says what, and the user may take the rest.
    if (run.exitCode == 1 && !allowPartial &&
        run.errors.contains(QLatin1String("--allow-partial"))) {
        if (confirmed(boxLines(run.report) + QStringLiteral("\r\n是否只导入其余内容?"),
                      QStringLiteral("警告 - 导入")))
            importAccessFile(file, true);
        return;
    }
    msgBox(QStringLiteral("导入[%1]失败,没有建立数据库!").arg(file), MsgButtons::Ok, MsgIcon::None,
           QString(), boxLines(run.errors + run.report));
}

void FrmFirstRun::finish()
{
    // Call finish last: the window is unloaded here, and the callers return without touching a
    // member again.
    Forms::unload(this);
    Forms::show<frmLogin>();
}

void showFirstWindow()
{
    if (programHasNoDatabase())
        Forms::show<FrmFirstRun>();
    else
        Forms::show<frmLogin>();
}
