#include "ListExport.h"

#include "ColumnRoles.h"
#include "MessageBox.h"
#include "RecordsetModel.h"
#include "SaveFileDialog.h"
#include "export/TableExport.h"
#include "export/Utf8.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTableView>
#include <QTreeView>

namespace ListExport {

namespace {

// A list's shown rows for an export, each cell read when it is written; from a snapshot's
// list straight from the snapshot's UTF-8.
class ListRows : public ExportRows
{
public:
    explicit ListRows(const QAbstractItemView *view)
        : m_model(view->model()), m_snapshot(dynamic_cast<const RecordsetModel *>(m_model)),
          m_shown(shownOf(view))
    {
        for (const int c : std::as_const(m_shown.columns)) {
            headers.append(m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            numberColumns.append(
                m_model->headerData(c, Qt::Horizontal, ColumnRoles::Number).toBool());
            percentColumns.append(
                m_model->headerData(c, Qt::Horizontal, ColumnRoles::Percent).toBool());
            dateColumns.append(m_model->headerData(c, Qt::Horizontal, ColumnRoles::Date).toBool());
        }
    }
    int rowCount() const override { return int(m_shown.rows.size()); }
    bool next() override { return ++m_row < m_shown.rows.size(); }
    void cell(int column, QByteArray *out) const override
    {
        out->truncate(0);
        const int r = m_shown.rows.at(m_row), c = m_shown.columns.at(column);
        if (m_snapshot) {
            m_snapshot->appendText(r, c, out);
            makeValidUtf8(out);
        } else {
            appendUtf8(out, wholeText(m_model->index(r, c)));
        }
    }

private:
    const QAbstractItemModel *m_model;
    const RecordsetModel *m_snapshot;
    Shown m_shown;
    qsizetype m_row = -1;
};

} // namespace

// A .csv is text for other programs: a spreadsheet program that opens it reads 学籍号, phones
// and other long numbers as numbers.
const QString csvNote =
    QStringLiteral(".csv 是给其他程序读取的:在电子表格程序里打开时,开头的 0 会丢掉,很长的数字"
                   "(学籍号、电话)会变成 1.23E+11 那样;要在电子表格程序里用,请保存为 .xlsx,"
                   "它们都会保持原样。");

void exportList(QAbstractItemView *view, const QString &fileStem)
{
    const QString path = SaveFileDialog::ask(
        view->window(), QStringLiteral("导出为电子表格"), fileStem,
        {{QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx")},
         {QStringLiteral("CSV 文件,UTF-8 (*.csv)"), QStringLiteral("csv"), csvNote}});
    if (!path.isEmpty())
        saveList(view, path, fileStem);
}

bool saveList(QAbstractItemView *view, const QString &path, const QString &sheet)
{
    ListRows rows(view);
    QProgressDialog progress(QStringLiteral("正在导出 %1 行…").arg(rows.rowCount()),
                             QStringLiteral("取消"), 0, rows.rowCount(), view->window());
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(programTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // Shown, the dialog repaints at each new value: ten times a second is enough.
    QElapsedTimer sinceShown;
    sinceShown.start();
    const Outcome written = TableExport::write(path, rows, sheet, [&](int done, int total) {
        if (progress.maximum() != total)
            progress.setMaximum(total);
        if (!progress.isVisible() || done == total || sinceShown.elapsed() >= 100) {
            progress.setValue(done);
            sinceShown.restart();
        }
        return !progress.wasCanceled();
    });
    progress.close();
    if (written.is(Outcome::Kind::Failed))
        msgBox(written.text);
    return bool(written);
}

} // namespace ListExport
