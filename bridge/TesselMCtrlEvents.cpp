// The events the control raises to its container, and the default message box.
#include "bridge/TesselMCtrl.h"

#include "platform/desktop/MessageBox.h"

using namespace tesselm;

namespace {

// Runs an event with enableDefault by reference; the handler may set it to FALSE.
template <class Fire>
void withEnableDefault(std::int16_t& enableDefault, Fire fire)
{
    com::Variant flag(enableDefault != 0);
    fire(com::Variant::byRef(&flag));
    enableDefault = flag.toBool() ? -1 : 0;
}

}  // namespace

namespace {

// Counts an event or message box that is out: the container may call back meanwhile.
class Yielding {
public:
    explicit Yielding(int& depth) : m_depth(depth) { ++m_depth; }
    ~Yielding() { --m_depth; }
    Yielding(const Yielding&) = delete;
    Yielding& operator=(const Yielding&) = delete;

private:
    int& m_depth;
};

}  // namespace

void CTesselMCtrl::Raise(com::DISPID id, const std::vector<com::Variant>& args)
{
    Yielding out(m_YieldDepth);
    FireEvent(id, args);
}

void CTesselMCtrl::FireMilestone(const std::string& command, const std::string& commandDescription,
                                 const std::string& milestoneDescription, const std::string& milestoneGauge)
{
    Raise(eventidMilestone,
              {Wide(command), Wide(commandDescription), Wide(milestoneDescription), Wide(milestoneGauge)});
}

void CTesselMCtrl::FireDoError(const std::string& message, std::int16_t& enableDefault)
{
    withEnableDefault(enableDefault, [&](const com::Variant& ref) { Raise(eventidDoError, {Wide(message), ref}); });
}

void CTesselMCtrl::FireDoCommand(const std::string& command, const std::string& arguments, std::int16_t& enableDefault)
{
    withEnableDefault(enableDefault, [&](const com::Variant& ref) {
        Raise(eventidDoCommand, {Wide(command), Wide(arguments), ref});
    });
}

void CTesselMCtrl::FireDoMessageBox(const std::string& message, std::int16_t& enableDefault)
{
    withEnableDefault(enableDefault,
                      [&](const com::Variant& ref) { Raise(eventidDoMessageBox, {Wide(message), ref}); });
}

void CTesselMCtrl::FireDoStatus(const std::string& message, std::int16_t& enableDefault)
{
    withEnableDefault(enableDefault, [&](const com::Variant& ref) { Raise(eventidDoStatus, {Wide(message), ref}); });
}

void CTesselMCtrl::FireItemSelected(const std::string& controlID, std::int16_t itemIndex)
{
    Raise(eventidItemSelected, {Wide(controlID), com::Variant(itemIndex)});
}

void CTesselMCtrl::ShowEngineMessage(const std::string& text)
{
    Yielding out(m_YieldDepth);
    platform::MessageBox::show(Wide(text), platform::MessageBox::OkOnly, QString());
}
