#pragma once

#include <QString>

#include <functional>

class QWidget;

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
    // Lines of the program's own beside a box whose text is fixed: above it, what the question
    // is about (in numbers); under it, what else the user should know.
    QString lead;
    QString more;
    // The window the box is centred over: the active one, else the one shown last.
    const QWidget *over = nullptr;
};

inline const QString programTitle = QStringLiteral("Tarnwick");

MsgAnswer msgBox(const QString &text, MsgButtons buttons = MsgButtons::Ok,
                 MsgIcon icon = MsgIcon::None, const QString &title = QString(),
                 const QString &details = QString());
// The same with every part of the box given (an empty title: the program's).
MsgAnswer msgBox(MsgRequest request);

struct Outcome;
// A box for what an operation came to when it was not done and the data store has not told it
// already (a cancel by the user is no news); true when it was done.
bool told(const Outcome &outcome);

// The delete confirmations: OK and Cancel under their warning title; true on OK. The lead
// stands above the text.
inline bool confirmed(const QString &text, const QString &title, const QString &lead = QString())
{
    MsgRequest request{text, MsgButtons::OkCancel, MsgIcon::None, title};
    request.lead = lead;
    return msgBox(std::move(request)) == MsgAnswer::Ok;
}

using MsgBoxHandler = std::function<MsgAnswer(const MsgRequest &)>;
// Replaces the function that shows a box; an empty handler restores the real boxes.
// Returns the handler that was in place.
MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler);
