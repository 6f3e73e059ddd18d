#pragma once

#include "data/base/Money.h"
#include "data/base/Outcome.h"
#include "data/engine/Value.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// What the fees' units share, through the data store: the residences and their accounts.
namespace FeeStore {

QDate today();
// Now, as an entry records it (UTC, ISO 8601).
QString now();
// A stored day (yyyy-MM-dd, as the columns' checks keep it), read without the general parser
// (a list reads one a row); invalid for Null. A stored time as the desk's local time.
QDate dayOf(const Value &stored);
QDateTime localTime(const Value &stored);

// The fee of each type for the term (Fees::pricesIn).
Fallible<QHash<qint16, Money>> pricesIn(qint64 term);

// How an entry's residence is found from a student's number: the living student's (that of
// the open stay), else the latest account of the number; 0 when there is none.
Fallible<qint64> residenceOf(qint16 student);
// Whether the residence is one of the history's (a stay names it).
Fallible<bool> residenceKnown(qint64 residence);

// The accounts of the residences made again from their charges and entries, with the student
// as their latest stay has them, and the balance of each living one; inside the transaction
// that wrote the entries.
Outcome refreshAccounts(const QList<qint64> &residences);

// The building of a room (by its identity, an SQL expression), as the lists name it; Null
// for a room in none.
QString buildingOf(const QString &roomIdentity);

// The transaction of a change that reads much to write much (a term's charges, the terms and
// prices): serializable, so that another desk's change of what it read makes it run again.
Outcome inOneTransaction(const std::function<Outcome()> &steps);
// The transaction of an entry of one account (a payment, a refund, a correction): the steps
// run once the account's row is held (made first when it has none), so that two desks' entries
// of one account are counted one after the other without either running again. The steps
// start from what they read after it.
Outcome onAccount(const std::function<Fallible<qint64>()> &residence,
                  const std::function<Outcome(qint64 residence)> &steps);

// Numbers joined for an "in (...)" list, a chunk of them at a time.
QString joined(const QList<qint64> &numbers);

} // namespace FeeStore
