#pragma once
#include <QCoreApplication>
#include <QString>
#include <vector>

#include "Catalog.h"
#include "Trend.h"

// The recording "kmm set --record FILE" adds its write to, as one "geschrieben" line. Checked
// before anything is sent: a file that exists must be a recording of this version with a column
// for every key to be written and a complete last line; one that does not exist is made with the
// controller's trend columns. The line is appended with O_APPEND in one write, so that a
// "kmm watch --out" writing the same file meanwhile keeps its lines whole, and so does this one.
class TSetRecording {
    Q_DECLARE_TR_FUNCTIONS(Kmm)

public:
    explicit TSetRecording(QString path);
    // The exit code (KmmExit): done, or a usage error after its message; reads the file only.
    int Check(const std::vector<const CatalogEntry*>& keys);
    // Appends `cycle` in the file's columns, after a header where the file is new; false with
    // `reason` (a file removed meanwhile is not made again: it would lack its head).
    bool Append(const TrendCycle& cycle, bool basic, QString& reason) const;
    const QString& Path() const { return path; }

private:
    int Refuse(const QString& why) const;

    QString path;
    bool exists = false;
    std::vector<const CatalogEntry*> columns; // the columns of the file that exists, nullptr where unknown
};
