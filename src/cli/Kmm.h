#pragma once
#include <QCoreApplication>
#include <QString>
#include <QStringList>

struct KmmCommand;

// The kmm program: one command against one controller. Run returns the exit code (KmmExit in
// Console.h): 0 done, 1 link or device error, 2 usage or file error, 3 read-back differs. Results
// go to stdout, messages (one line each, German unless --lang or KMM_LANG chose English) to
// stderr. The command table (CommandTable.h) says which commands there are, what they take and
// what runs them.
class TKmm {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    // `arguments` without the program name.
    int Run(const QStringList& arguments);

    // The help of "kmm --help": the call and one line per command of the table.
    static QString GeneralHelp();

private:
    // Parses the options of `command` (named `name`) and runs it.
    static int RunCommand(const KmmCommand& command, const QString& name, const QStringList& arguments);
};
