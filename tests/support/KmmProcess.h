#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// kmm as a process, for the tests that start it. Every start clears KMM_LANG, so that a language
// chosen in a developer's shell never changes the texts a test matches; a test that wants one
// says so. The test target defines KMM_PROGRAM as the path of the kmm it tests.
#ifndef KMM_PROGRAM
#error "KMM_PROGRAM must name the kmm program under test"
#endif

struct KmmRun {
    int exitCode = -1; // -1: crashed or did not end in time
    QString out;
    QString err;
};

// Starts kmm with `arguments`; `language` is KMM_LANG for it, unset when empty.
inline void StartKmm(QProcess& process, const QStringList& arguments, const QString& language = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KMM_LANG"));
    if (!language.isEmpty())
        environment.insert(QStringLiteral("KMM_LANG"), language);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KMM_PROGRAM), arguments);
}

// Waits up to `timeoutMs` for a started kmm to end and takes what it printed; one that does not end
// in time is killed and says "timed out" on err.
inline KmmRun FinishKmm(QProcess& process, int timeoutMs)
{
    KmmRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("timed out");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Runs kmm to its end.
inline KmmRun Kmm(const QStringList& arguments, int timeoutMs = 30000, const QString& language = QString())
{
    QProcess process;
    StartKmm(process, arguments, language);
    return FinishKmm(process, timeoutMs);
}
