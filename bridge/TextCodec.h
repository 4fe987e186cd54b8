// Texts are single-byte texts inside the control and wide texts on its
// interfaces; they cross as Latin-1, the code page of the engine server too.
#pragma once

#include <QString>

#include <string>

inline std::string Ansi(const QString& s)
{
    return s.toLatin1().toStdString();
}

inline QString Wide(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}
