#pragma once

// libmdb may loop for ever, or grow without bound, on a damaged file, and prints to both standard
// streams. The import therefore reads the Access file in a child process of its own, limited in
// processor time, memory and elapsed time, whose output is caught and bounded; what it read comes
// back whole, or the read fails with a message naming the file.

#include "importmdb/AccessFile.h"

#include <QString>
#include <QStringList>

namespace importmdb {

struct ReadLimits {
    int cpuSeconds = 0;
    int wallSeconds = 0;
    qint64 memoryBytes = 0;  // beyond what the reading process had when it started
    qint64 outputBytes = 0;  // libmdb's own lines; more ends the read

    // Room for a sound file of that size many times over.
    static ReadLimits forFileSize(qint64 bytes);
};

// Everything readAccessContent gives, read in a child process within limits. libmdbLines gets
// the first of libmdb's own lines (never blank ones), and a last line saying how many more there
// were; none of them reach this process's standard output.
bool readAccessFileGuarded(const QString& path, const ReadLimits& limits, AccessContent* content,
                           QStringList* libmdbLines, QString* error);

}  // namespace importmdb
