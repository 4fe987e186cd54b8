// The control's one route to the engine, the reply state and BrantResult, and the
// connection members.
#include "bridge/TesselMCtrl.h"

#include "bridge/AboutDlg.h"
#include "bridge/WinsockLib.h"

std::string CTesselMCtrl::SendEngineCommand(const std::string& command, const std::string& arguments)
{
    bool whole = false;
    return SendEngineCommand(command, arguments, &whole);
}

std::string CTesselMCtrl::SendEngineCommand(const std::string& command, const std::string& arguments, bool* whole)
{
    // The blank is always there: a command without arguments ends in one.
    std::string reply = EngineLink ? EngineLink->Call(command + " " + arguments) : std::string();
    // Taken before the failure is reported: the handler of that event may send again.
    *whole = EngineLink && EngineLink->GetMode() != CEngineLink::NotConnected && EngineLink->LastFailure().empty();
    ReportLinkFailure();
    return reply;
}

void CTesselMCtrl::ReportLinkFailure()
{
    if (!EngineLink || EngineLink->LastFailure().empty())
        return;
    std::int16_t enableDefault = -1;
    FireDoError(EngineLink->LastFailure().substr(0, CEngineOperation::MessageLength), enableDefault);
}

void CTesselMCtrl::ClearReplyState()
{
    m_LastReply.clear();
    m_BrantResult.clear();
}

QString CTesselMCtrl::GetBrantResult() const
{
    return Wide(m_BrantResult);
}

void CTesselMCtrl::SetBrantResult(const QString& result)
{
    m_LastReply = Ansi(result);
    m_BrantResult = CEngineLink::ToCrLf(m_LastReply);
    SetModifiedFlag();
}

void CTesselMCtrl::SetResultText(const std::string& text)
{
    SetBrantResult(Wide(text + "\nDone"));
}

// --- connection ---

bool CTesselMCtrl::SetInetServer(const com::Variant& serverAddress, const com::Variant& serverPort)
{
    // A port above 32767 may come as a negative 16-bit number or as a wider one.
    m_ServerPort = std::uint16_t(serverPort.toInt32());
    m_ServerAddress = serverAddress.isNull() || serverAddress.isEmpty() ? std::string() : Ansi(serverAddress.toString());
    return true;
}

bool CTesselMCtrl::BrantConnect()
{
    m_SocketMode = false;
    if (m_Connected)
        BrantDisconnect();
    bool ok = true;
    if (!m_ServerAddress.empty()) {
        if (!m_WinsockLoaded) {
            ok = LoadWinsock() == 0;
            m_WinsockLoaded = ok;
        }
        m_SocketMode = true;
    }
    if (ok)
        ok = EngineLink->Connect(m_ServerAddress, m_ServerPort);
    if (ok) {
        SetResultText("Connected");
        m_Connected = true;
        return true;
    }
    SetResultText("Error: Failed to connect");
    return false;
}

bool CTesselMCtrl::BrantDisconnect()
{
    bool ok = true;
    if (m_Connected)
        ok = EngineLink->Disconnect();
    if (ok) {
        SetResultText("Disconnected");
        m_Connected = false;
        return true;
    }
    SetResultText("Error: Failed to disconnect");
    return false;
}

bool CTesselMCtrl::BrantCall(const QString& command, const QString& arguments)
{
    CEngineOperation op("BrantCall", "Calling Brant", this);
    const std::string reply = SendEngineCommand(Ansi(command), Ansi(arguments));
    SetBrantResult(Wide(reply));
    CReplyLines lines(reply);
    op.HandleReplyLines(lines);
    return true;
}

void CTesselMCtrl::AboutBox()
{
    CTesselMAboutDlg dlg;
    dlg.exec();
}
