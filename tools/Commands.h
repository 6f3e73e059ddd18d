/*
 * Declares the functions behind the tool's commands, which share one signature so that a caller
 * can keep them in a single table of function pointers. Invocation is only forward-declared here;
 * a source file that reads operands or options from it also needs CommandLine.h.
 */
#pragma once

struct Invocation;

// The tool's commands; each returns the exit status.
int runInit(const Invocation &invocation);
// Takes its operand by position without counting, so the caller must have made sure that it is
// there.
int runDemo(const Invocation &invocation);
int runPasswd(const Invocation &invocation);
int runCheck(const Invocation &invocation);
int runImport(const Invocation &invocation);
int runReport(const Invocation &invocation);
// Returns 2 for an unknown table name or file ending, 1 when the export itself fails, and 0 once
// the file is written.
int runExport(const Invocation &invocation);
int runHistory(const Invocation &invocation);
int runCopy(const Invocation &invocation);
int runBackup(const Invocation &invocation);
int runRestore(const Invocation &invocation);
int runUpgrade(const Invocation &invocation);
int runServerSetup(const Invocation &invocation);
int runUsers(const Invocation &invocation);
int runUseradd(const Invocation &invocation);
int runUserdel(const Invocation &invocation);
int runLog(const Invocation &invocation);
int runIntake(const Invocation &invocation);
int runMoveout(const Invocation &invocation);
int runRoomsAdd(const Invocation &invocation);
int runBuildings(const Invocation &invocation);
int runBuildingAdd(const Invocation &invocation);
int runBuildingDel(const Invocation &invocation);
int runCards(const Invocation &invocation);
// Only reads, so a database of an older version is refused, not upgraded.
int runFees(const Invocation &invocation);
int runChargeTerm(const Invocation &invocation);
int runPay(const Invocation &invocation);
int runRefund(const Invocation &invocation);
int runTerms(const Invocation &invocation);
int runTermAdd(const Invocation &invocation);
int runPrices(const Invocation &invocation);
int runPriceSet(const Invocation &invocation);
int runRepairs(const Invocation &invocation);
int runInspections(const Invocation &invocation);
int runVisits(const Invocation &invocation);
int runLate(const Invocation &invocation);
int runRepairAdd(const Invocation &invocation);
int runVisitIn(const Invocation &invocation);
int runVisitOut(const Invocation &invocation);
