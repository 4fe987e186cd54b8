// Loading and unloading a model, and the window list built from the engine's.
#include "bridge/TesselMCtrl.h"

#include "platform/desktop/CommonDialog.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The engine level: the first decimal digit of the reply's first line, else 0.
int engineLevel(const std::string& reply)
{
    const std::string first = CReplyLines(reply).GetLine(0);
    const auto digit = std::find_if(first.begin(), first.end(), [](unsigned char c) { return std::isdigit(c); });
    return digit == first.end() ? 0 : *digit - '0';
}

struct PathParts {
    std::string drive, dir, name, ext;
};

// Both separators count; a drive is a letter and a colon in front.
PathParts splitPath(const std::string& path)
{
    PathParts p;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        p.drive = rest.substr(0, 2);
        rest = rest.substr(2);
    }
    const std::size_t sep = rest.find_last_of("\\/");
    if (sep != std::string::npos) {
        p.dir = rest.substr(0, sep + 1);
        rest = rest.substr(sep + 1);
    }
    const std::size_t dot = rest.rfind('.');
    p.name = dot == std::string::npos ? rest : rest.substr(0, dot);
    p.ext = dot == std::string::npos ? std::string() : rest.substr(dot);
    return p;
}

int kindOfExtension(const std::string& ext)
{
    const std::string e = lower(ext);
    return e == ".xma" ? 1 : e == ".xmn" ? 2 : e == ".xmb" ? 4 : 0;
}

std::string patternsOf(std::int16_t kinds)
{
    std::string list;
    for (const auto& [bit, pattern] : {std::pair{2, "*.xmn"}, std::pair{1, "*.xma"}, std::pair{4, "*.xmb"}}) {
        if (kinds & bit)
            list += (list.empty() ? "" : ";") + std::string(pattern);
    }
    return list;
}

}  // namespace

bool CTesselMCtrl::LoadModel(const com::Variant& pathArg, std::int16_t modelType, std::int16_t* iStatus)
{
    CEngineOperation op("LoadModel", "Loading model", this);
    const bool named = !(pathArg.isNull() || pathArg.isEmpty() || pathArg.toString().isEmpty());
    std::string path = named ? Ansi(pathArg.toString()) : std::string();
    std::int16_t status = 0;
    ClearModel();
    const std::uint32_t generation = m_ModelGeneration;
    std::int16_t count = 1;
    std::int16_t kinds = modelType;

    // A handler that unloaded or loaded a model meanwhile has the last word: this load
    // stops where it is and reports that it was called off.
    auto calledOff = [&] { return m_ModelGeneration != generation; };
    auto finish = [&] {
        if (status == 0 && calledOff())
            status = 3;
        if (status == 0) {
            if (kinds == -1)
                m_ModelIsLoaded = true;
            op.FireMilestone("Building model information", count);
            CReplyLines lines(SendEngineCommand("BEwinGet"));
            op.HandleReplyLines(lines);
            if (calledOff())
                status = 3;
            else if (!BuildWindows(lines))
                status = WindowListCutStatus;
        }
        if (iStatus)
            *iStatus = status;
        return status == 0;
    };

    for (;;) {
        if (kinds == -1)
            return finish();
        if (kinds != -2) {
            const int level = engineLevel(SendEngineCommand("optimizeGet streamout"));
            if (kinds == 0)
                kinds = std::int16_t(4 + (level >= 1 ? 1 : 0) + (level >= 2 ? 2 : 0));
            if (((kinds & 2) && level < 2) || ((kinds & 1) && level < 1)) {
                status = 4;
                return finish();
            }
        }
        if (!named) {
            platform::CommonDialog::FileRequest request;
            request.kind = platform::CommonDialog::FileKind::Open;
            request.title = QStringLiteral("Open Model");
            const QString patterns = Wide(patternsOf(kinds));
            request.filter = QStringLiteral("Tessel Models (%1)|%1||").arg(patterns);
            request.flags = platform::CommonDialog::HideReadOnly;
            const QString chosen = platform::CommonDialog::showOpen(request);
            if (chosen.isEmpty()) {
                status = 3;
                return finish();
            }
            path = Ansi(chosen);
        }
        status = 1;
        if (kinds == -2 || FileExists(path))
            break;
        // A path the caller named that does not exist ends the call; a chosen one asks again.
        if (named)
            return finish();
    }

    const PathParts parts = splitPath(path);
    m_ModelDir = parts.dir;
    m_ModelDrive = parts.drive;
    m_ModelPath = parts.drive + parts.dir;
    m_ModelFileName = parts.name + parts.ext;
    m_SystemScriptFolder = "./brantext/";
    m_UserScriptFolder = "./userext/";

    const int kind = kindOfExtension(parts.ext);
    if (kinds != -2 && (kinds & kind) == 0) {
        status = 5;
        return finish();
    }

    status = 0;
    op.FireMilestone("Clearing engine", 1);
    if (!m_SocketMode && !calledOff())
        op.HandleReply(SendEngineCommand("clear"));
    count = 2;
    auto loadStep = [&](const std::string& milestone, const std::string& command, const std::string& file) {
        if (calledOff())
            return;
        op.FireMilestone(milestone, count);
        if (calledOff())
            return;
        op.HandleReply(SendEngineCommand(command, file));
        if (count < INT16_MAX)
            ++count;
    };
    if (kind == 4 || kind == 1) {
        loadStep(parts.name, kind == 4 ? "oload" : "bload", path);
    } else if (kind == 2) {
        loadStep("common.brn", "load", m_SystemScriptFolder + "common.brn");
        loadStep("runtimeh.brn", "load", m_SystemScriptFolder + "runtimeh.brn");
        if (FileExists(m_UserScriptFolder + "rmacro.hdr"))
            loadStep("rmacro.hdr", "load", m_UserScriptFolder + "rmacro.hdr");
        loadStep(parts.name, "load", path);
        loadStep("runtime.brn", "load", m_SystemScriptFolder + "runtime.brn");
        loadStep("quote.brn", "load", m_SystemScriptFolder + "quote.brn");
        if (FileExists(m_UserScriptFolder + "rmacro.brn"))
            loadStep("rmacro.brn", "load", m_UserScriptFolder + "rmacro.brn");
    }
    if (calledOff())
        return finish();
    op.FireMilestone("Initializing for runtime", count);
    ++count;
    if (calledOff())
        return finish();
    SendEngineCommand("setCurrentModel", path);
    SendEngineCommand("BEruntimeInit streamout", m_ModelPath + "DATA/");
    if (calledOff())
        return finish();
    m_ModelIsLoaded = true;
    m_ModelName = m_ModelFileName;
    return finish();
}

bool CTesselMCtrl::UnloadModel()
{
    CEngineOperation op("UnloadModel", "Unloading model", this);
    if (EngineLink && EngineLink->GetMode() != CEngineLink::NotConnected) {
        op.FireMilestone("Clearing engine", 1);
        SendEngineCommand("clear");
    }
    ClearModel();
    return true;
}

bool CTesselMCtrl::ResetModel()
{
    SendEngineCommand("BEreset", "reset.sel");
    std::int16_t status = 0;
    LoadModel(com::Variant(), -1, &status);
    return true;
}

void CTesselMCtrl::ClearModel()
{
    m_ModelIsLoaded = false;
    m_ModelDir.clear();
    m_ModelDrive.clear();
    m_ModelPath.clear();
    m_ModelFileName.clear();
    m_ModelName.clear();
    RetireWindows();
    ClearConflicts();
}

void CTesselMCtrl::RetireWindows()
{
    ++m_ModelGeneration;
    // Events raised while the records go find no current record pointing into them.
    m_CurrentWindow = nullptr;
    m_CurrentControl = nullptr;
    m_CurrentItem = nullptr;
    m_CurrentWindowIndex = m_CurrentControlIndex = m_CurrentItemIndex = -1;
    auto old = std::move(m_WindowList);
    m_WindowList.clear();
    m_WindowList.shrink_to_fit();
    if (m_YieldDepth > 0) {
        for (auto& w : old)
            m_RetiredWindows.push_back(std::move(w));
        return;
    }
    // Outside any event nothing further up the stack holds a record: all may go now.
    auto retired = std::move(m_RetiredWindows);
    m_RetiredWindows.clear();
    old.clear();
    retired.clear();
}

bool CTesselMCtrl::BuildWindows(CReplyLines& lines)
{
    RetireWindows();
    // A list without its closing line lost windows at its end, perhaps half a line: none is
    // taken from it. Unconnected, every reply is empty and there is nothing to be cut.
    if (EngineLink && EngineLink->GetMode() != CEngineLink::NotConnected && !lines.HadClosingLine()) {
        std::int16_t enableDefault = -1;
        FireDoError(WindowListCut, enableDefault);
        return false;
    }
    const std::int32_t n = lines.GetDataLineCount();
    bool more = lines.MoveFirst();
    for (std::int32_t i = 0; i < n && more; ++i, more = lines.MoveNext()) {
        if (lines.GetField(1).rfind('y', 0) != 0 || m_WindowList.size() >= std::size_t(INT16_MAX))
            continue;
        auto w = std::make_unique<CEngineWindow>(lines.GetField(0).c_str(), lines.GetField(2).c_str(), this);
        w->SetPosition(std::int16_t(m_WindowList.size()));
        m_WindowList.push_back(std::move(w));
    }
    return true;
}
