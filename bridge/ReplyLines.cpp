#include "bridge/ReplyLines.h"

#include <algorithm>

CReplyLines::CReplyLines(const std::string& text)
{
    SetText(text);
}

void CReplyLines::SetText(const std::string& text)
{
    m_lines.clear();
    m_lines.shrink_to_fit();
    std::size_t from = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', from);
        if (lf == std::string::npos)
            break;
        if (lf > from)
            m_lines.emplace_back(text, from, lf - from);
        from = lf + 1;
    }
    if (from < text.size())
        m_lines.emplace_back(text, from);  // a reply need not end in a line feed
    m_closed = std::any_of(m_lines.begin(), m_lines.end(), [](const std::string& line) {
        return line == "Done" || line == "TRUEDone" || line == "FALSEDone";
    });
    m_columnCount = -1;
    MoveFirst();
}

bool CReplyLines::MoveFirst()
{
    if (m_lines.empty()) {
        m_cursor = -1;
        m_columnCount = -1;
        return false;
    }
    if (m_cursor != 0) {
        m_cursor = 0;
        m_columnCount = -1;
    }
    return true;
}

bool CReplyLines::MoveNext()
{
    if (m_cursor >= GetLineCount() - 1)
        return false;
    ++m_cursor;
    m_columnCount = -1;
    return true;
}

bool CReplyLines::RemoveCurrent()
{
    if (m_cursor < 0 || m_cursor >= GetLineCount())
        return false;
    m_lines.erase(m_lines.begin() + m_cursor);
    m_columnCount = -1;
    if (m_cursor < GetLineCount())
        return true;
    m_cursor = GetLineCount() - 1;
    return false;
}

std::string CReplyLines::GetLine(std::int32_t index) const
{
    if (index < 0 || index >= GetLineCount())
        return {};
    return m_lines[std::size_t(index)];
}

std::string CReplyLines::GetCurrentLine() const
{
    return GetLine(m_cursor);
}

std::int32_t CReplyLines::GetColumnCount()
{
    if (m_columnCount >= 0)
        return m_columnCount;
    const std::string line = GetCurrentLine();
    m_columnCount = line.empty() ? 0 : 1 + std::int32_t(std::count(line.begin(), line.end(), '\t'));
    return m_columnCount;
}

std::string CReplyLines::GetField(std::int16_t n)
{
    if (m_cursor < 0 || n < 0 || n >= GetColumnCount())
        return {};
    const std::string& line = m_lines[std::size_t(m_cursor)];
    std::size_t start = 0;
    for (std::int16_t passed = 0; passed < n; ++passed)
        start = line.find('\t', start) + 1;
    const std::size_t end = line.find('\t', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::int32_t CReplyLines::GetDataLineCount() const
{
    if (m_lines.empty())
        return 0;
    const std::string& last = m_lines.back();
    return GetLineCount() - (last == "TRUEDone" || last == "FALSEDone" ? 1 : 0);
}
