/*
 * Collects the data store's notices in a list by taking the place of its notice handler; the
 * handler holds this object's address, which is why the object can't be copied.
 */
#pragma once

#include "data/store/DBCtrl.h"

#include <QList>
#include <QStringList>

// Records every notice of the data store while it lives, in place of the window layer's boxes.
class NoticeRecorder
{
public:
    struct Notice
    {
        Outcome outcome;
        QString text;
        QString details;
    };

    NoticeRecorder()
    {
        m_previous = DBCtrl::setNoticeHandler([this](const Outcome &outcome) {
            notices.append({outcome, outcome.text, outcome.details()});
        });
    }
    // Puts back the handler found at the start, so nested recorders must go in the reverse order
    // of their making.
    ~NoticeRecorder() { DBCtrl::setNoticeHandler(m_previous); }
    NoticeRecorder(const NoticeRecorder &) = delete;
    NoticeRecorder &operator=(const NoticeRecorder &) = delete;

    QStringList texts() const
    {
        QStringList result;
        for (const Notice &notice : notices)
            result.append(notice.text);
        return result;
    }
    void clear() { notices.clear(); }

    QList<Notice> notices;

private:
    DBCtrl::NoticeHandler m_previous;
};
