#include "bridge/EngineOperation.h"

#include "bridge/EngineCommandPort.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

bool beginsWith(const std::string& s, const char* word)
{
    return s.rfind(word, 0) == 0;
}

std::string trimLeft(const std::string& s)
{
    const std::size_t at = s.find_first_not_of(" \t\r\n\v\f");
    return at == std::string::npos ? std::string() : s.substr(at);
}

// Splits at the first blank: the word before it, the rest from the blank on.
void splitAtBlank(const std::string& s, std::string& word, std::string& rest)
{
    const std::size_t blank = s.find(' ');
    word = blank == std::string::npos ? s : s.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : s.substr(blank);
}

}  // namespace

CEngineOperation::CEngineOperation(const char* name, const char* description, IEngineCommandPort* control)
    : m_description(description ? description : "")
    , m_name(name ? name : "")
    , m_control(control)
{
    if (m_control)
        m_control->ClearReplyState();
}

CEngineOperation::~CEngineOperation()
{
    if (m_milestonesFired > 0)
        FireMilestone("Done", 0);
    if (!m_handled && m_control)
        HandleReply(m_control->GetLastReply());
}

void CEngineOperation::FireMilestone(const std::string& milestone, std::int16_t step)
{
    const std::int16_t dots = step < 0 ? 0 : step > GaugeLimit ? GaugeLimit : step;
    if (m_control)
        m_control->FireMilestone(m_name, m_description, milestone, std::string(std::size_t(dots), '.'));
    if (m_milestonesFired < INT16_MAX)
        ++m_milestonesFired;
}

void CEngineOperation::HandleReply(const std::string& reply)
{
    m_ownedLines = std::make_unique<CReplyLines>(reply);
    HandleReplyLines(*m_ownedLines);
}

void CEngineOperation::HandleReplyLines(CReplyLines& lines)
{
    bool more = lines.MoveFirst();
    while (more) {
        const std::string line = lines.GetCurrentLine();
        if (beginsWith(line, "Error") || beginsWith(line, "[") || beginsWith(line, "<")) {
            std::int16_t enableDefault = -1;
            if (m_control)
                m_control->FireDoError(line.substr(0, MessageLength), enableDefault);
            more = lines.RemoveCurrent();
        } else if (beginsWith(line, "CMD:")) {
            more = lines.RemoveCurrent();
            std::string command, arguments;
            splitAtBlank(trimLeft(line), command, arguments);
            std::int16_t enableDefault = -1;
            if (m_control)
                m_control->FireDoCommand(command, arguments, enableDefault);
            if (enableDefault != 0) {
                std::string word, rest;
                splitAtBlank(trimLeft(arguments), word, rest);
                rest = trimLeft(rest);
                if (beginsWith(word, "MsgBox")) {
                    if (m_control)
                        m_control->FireDoMessageBox(rest, enableDefault);
                    if (enableDefault != 0 && m_control)
                        m_control->ShowEngineMessage(rest);
                }
            }
        } else if (beginsWith(line, "Status")) {
            std::int16_t enableDefault = -1;
            if (m_control)
                m_control->FireDoStatus(line.substr(0, MessageLength), enableDefault);
            more = lines.RemoveCurrent();
        } else if (line == "Done") {
            // Only the whole line closes a reply: an item or value may begin with the word.
            while (lines.RemoveCurrent()) {
            }
            more = false;
        } else {
            more = lines.MoveNext();
        }
    }
    m_handled = true;
}

bool FileExists(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return true;
    // A pattern in the last part of the path matches entries of its folder.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    if (pattern.find_first_of("*?") == std::string::npos)
        return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (::fnmatch(pattern.c_str(), entry.path().filename().c_str(), 0) == 0)
            return true;
    }
    return false;
}
