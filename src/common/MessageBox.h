#pragma once

#include <QString>

#include <functional>

// Every message box of the program goes through msgBox(), so that tests can record each box
// and answer it.
enum class MsgButtons { Ok, OkCancel };
enum class MsgIcon { None, Critical, Information };
enum class MsgAnswer { Ok, Cancel };

struct MsgRequest
{
    QString text; // a line break is "\r\n"
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    QString title;   // as shown: the program's title when none was given
    QString details; // behind the box's "details" button: the technical reason, if any
};

inline const QString programTitle = QStringLiteral("Tarnwick");

MsgAnswer msgBox(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                 MsgIcon icon = MsgIcon::None, const QString &title = QString(),
                 const QString &details = QString());

struct Outcome;
// A box for what an operation came to when it was not done and the data store has not told it
// already (a cancel by the user is no news); true when it was done.
bool told(const Outcome &outcome);

// The delete confirmations: OK and Cancel under their warning title; true on OK.
inline bool confirmed(const QString &text, const QString &title)
{
    return msgBox(text, MsgButtons::OkCancel, MsgIcon::None, title) == MsgAnswer::Ok;
}

using MsgBoxHandler = std::function<MsgAnswer(const MsgRequest &)>;
// Replaces the function that shows a box; an empty handler restores the real boxes.
// Returns the handler that was in place.
MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler);
