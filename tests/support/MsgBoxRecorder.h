#pragma once

#include "common/MessageBox.h"

#include <QList>
#include <QStringList>

// Records every box shown while it lives and answers it: with the queued answers first,
// then with OK.
class MsgBoxRecorder
{
public:
    MsgBoxRecorder()
    {
        m_previous = setMsgBoxHandler([this](const MsgRequest &request) {
            boxes.append(request);
            return answers.isEmpty() ? MsgAnswer::Ok : answers.takeFirst();
        });
    }
    ~MsgBoxRecorder() { setMsgBoxHandler(m_previous); }
    MsgBoxRecorder(const MsgBoxRecorder &) = delete;
    MsgBoxRecorder &operator=(const MsgBoxRecorder &) = delete;

    QStringList texts() const
    {
        QStringList result;
        for (const MsgRequest &box : boxes)
            result.append(box.text);
        return result;
    }
    void clear() { boxes.clear(); }

    QList<MsgRequest> boxes;
    QList<MsgAnswer> answers;

private:
    MsgBoxHandler m_previous;
};
