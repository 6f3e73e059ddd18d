#pragma once

#include "RegisterWindow.h"

class QGroupBox;
class QTreeWidget;

// 卫生检查: the results of the rounds, the latest round first, each round's rooms by number;
// those below the office's mark (状态 低于合格, for a notice); a round entered room by room;
// and each building's rooms ranked for the month (of the first day asked, else this one),
// printable.
class FrmInspections : public RegisterWindow
{
public:
    FrmInspections();
    explicit FrmInspections(Opening opening);

    // Opens the window on one room's results (from the room manager, modal: over it, modally).
    static void showRoom(const QString &room, bool modal = false);

    // The month ranked, and its ranking as printed.
    Registers::Period rankedMonth() const;
    ReportDocument rankingPrintout() const;

    QPushButton *BtnAdd, *BtnEdit, *BtnPrintRanking;
    QGroupBox *FrameRanking;
    QTreeWidget *LstRanking;

protected:
    Fallible<Recordset> read(const Asked &asked) override;
    Outcome remove(qint64 id) override;
    void openSelected() override;
    void refreshSide(bool afresh) override;

private:
    TextTable m_ranking;
    QString m_rankedFor; // the month and building of the ranking shown
};
