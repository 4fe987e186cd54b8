// The one way of the process to the engine: its automation server, or a TCP
// connection to an engine server. Both carry the same command and reply texts.
#pragma once

#include "bridge/SocketChannel.h"
#include "platform/com/Interfaces.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// A failing automation call: it ends the control member that sent the command.
class CDispatchException : public std::runtime_error {
public:
    CDispatchException(com::HRESULT hr, const std::string& what) : std::runtime_error(what), m_hr(hr) {}
    com::HRESULT Code() const { return m_hr; }

private:
    com::HRESULT m_hr;
};

class CEngineLink {
public:
    enum Mode : std::int32_t { NotConnected = 0, Socket = 1, Automation = 2 };
    static constexpr com::DISPID DispidCall = 0x60010000;

    CEngineLink();
    ~CEngineLink();
    CEngineLink(const CEngineLink&) = delete;
    CEngineLink& operator=(const CEngineLink&) = delete;

    bool Connect(const std::string& serverAddress, std::uint16_t port);
    bool Disconnect();
    // The reply stays the link's last reply until the next call.
    const std::string& Call(const std::string& command);
    static std::string ToCrLf(const std::string& text);

    std::int32_t GetMode() const { return m_mode; }
    // Why the last call's exchange ended before its reply was complete; "" when it did not.
    const std::string& LastFailure() const;
    // How long the socket way waits; takes effect at the next Connect.
    void SetSocketTiming(const CSocketChannel::Timing& timing) { m_timing = timing; }

private:
    std::int32_t m_mode = NotConnected;
    com::Ptr<com::IDispatch> m_automation;
    std::unique_ptr<CSocketChannel> m_channel;
    std::string m_lastReply;
    std::string m_serverAddress;
    std::uint16_t m_serverPort = 0;
    CSocketChannel::Timing m_timing;
};

// Calls the engine's Call method (dispatch id 0x60010000) with the command.
void InvokeEngineCall(com::IDispatch* engine, const std::string& command, std::string& reply);
