#pragma once
#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <span>

#include "KmmCall.h"
#include "LinkOptions.h"

// One row per command of kmm; the rows drive the dispatch, the general help and each command's
// options and help. The name is never translated; the description and the placeholders of the
// arguments are (context "Kmm").
struct KmmCommand {
    static constexpr int kAnyCount = -1;

    const char* name;
    const char* description;
    const char* arguments; // the syntax of the arguments after the name, nullptr for none
    int leastArguments;
    int mostArguments; // kAnyCount: no limit
    TLinkOptions::Scope link;
    bool session; // false: the command opens its port itself
    QList<QCommandLineOption> (*options)(); // its own options after the link's, nullptr for none
    // The exit code (KmmExit), after a message on stderr where it is not kDone.
    int (*run)(const KmmCall& call);
    // Offers --json: the result as one object of schema "kmm/1" (Console.h, KmmJson).
    bool json = false;
    // Which of its own options may be given more than once (each adds a value); nullptr: none.
    bool (*repeatable)(const QString& option) = nullptr;
};

// The rows, in the order the general help lists them.
std::span<const KmmCommand> KmmCommands();
// The row named `name`, nullptr for none.
const KmmCommand* FindKmmCommand(const QString& name);
// Every option of the row's command in the order of its help: --lang, the link's, --json where
// it offers it, then its own (--help and --version come from the parser).
QList<QCommandLineOption> KmmCommandOptions(const KmmCommand& command);
// The options of any row that take a value, as written ("--tcp"), so that looking at the arguments
// before the parser runs never takes a value for the command.
QStringList KmmOptionsWithValue();
