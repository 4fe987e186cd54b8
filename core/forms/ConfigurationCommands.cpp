#include "core/forms/ConfigurationCommands.h"

#include "core/forms/ConfigTree.h"
#include "core/forms/Forms.h"
#include "core/forms/FormsHost.h"
#include "core/forms/FrameCommands.h"
#include "core/forms/HBEFront1.h"
#include "core/forms/KeyedTree.h"
#include "core/forms/frmWindow.h"
#include "core/model/ConfigurationFiles.h"
#include "core/model/ModelEvents.h"
#include "core/model/ProgramState.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/Pointer.h"

#include <QTreeWidgetItem>

#include <optional>

namespace core {

using platform::MessageBox;

namespace {

HBEFront1* frame()
{
    return HBEFront1::instance();
}

KeyedTree* tree()
{
    HBEFront1* f = frame();
    return f ? f->tvwComponents : nullptr;
}

void setFrameCaption(const QString& caption)
{
    if (HBEFront1* f = frame())
        f->setWindowTitle(caption);
}

// The caption with the configuration's name, the root's text.
void setNamedCaption()
{
    setFrameCaption(FrameCaption + QStringLiteral(" - ") + session().RootText);
}

void setStatus(const QString& text)
{
    SetStatusText(text);
}

void clearWindow()
{
    if (frmWindow* window = frmWindow::loaded())
        window->ClearForm();
}

void followLifeCycle(const ConfigurationChange& change)
{
    switch (change.what) {
    case ConfigurationChange::New:
        setFrameCaption(FrameCaption);
        clearWindow();
        ShowConfigurationTree();
        UnloadSecondaryForms();
        break;
    case ConfigurationChange::ResetAll:
        clearWindow();
        ShowConfigurationTree();
        break;
    case ConfigurationChange::Open:
        ShowConfigurationTree();
        break;
    case ConfigurationChange::Name:
        if (KeyedTree* t = tree()) {
            if (QTreeWidgetItem* root = t->node(RootKey))
                root->setText(0, session().RootText);
        }
        setNamedCaption();
        break;
    case ConfigurationChange::Pick:
        break;
    }
}

} // namespace

void mNew_Click()
{
    platform::ShowHourglass();
    setStatus(QStringLiteral("Please wait, Resetting"));
    ShowFileResult(NewConfiguration());
    setStatus(QString());
    platform::RestorePointer();
}

void mReset_Click()
{
    const MessageBox::Result answer = MessageBox::show(QStringLiteral("Reset current configuration?"),
                                                       MessageBox::OkCancel | MessageBox::Question,
                                                       QStringLiteral("Reset Configuration"), frame());
    if (answer != MessageBox::Ok)
        return;
    ResetAllConfiguration();
}

void mSave_Click()
{
    platform::ShowHourglass();
    ShowFileResult(SaveConfiguration(false));
    setStatus(QString());
    platform::RestorePointer();
}

void mSaveAs_Click()
{
    platform::ShowHourglass();
    ShowFileResult(SaveConfiguration(true));
    setNamedCaption();
    setStatus(QString());
    platform::RestorePointer();
}

void mOpen_Click()
{
    platform::ShowHourglass();
    ShowFileResult(OpenConfiguration());
    setNamedCaption();
    const std::vector<qint16> windows = ConfigurationWindowsUnderRoot();
    if (!windows.empty())
        frmWindow::form()->BuildWindow(windows.front());
    UnloadSecondaryForms();
    setStatus(QString());
    platform::RestorePointer();
}

void InstallConfigurationCommands()
{
    FrameCommands& commands = frameCommands();
    commands.newConfiguration = mNew_Click;
    commands.open = mOpen_Click;
    commands.save = mSave_Click;
    commands.saveAs = mSaveAs_Click;
    commands.resetAll = mReset_Click;
    commands.closeConfiguration = [] {
        const FileResult asked = AskToSaveConfiguration();
        ShowFileResult(asked);
        // A save refused or failed leaves the program open: as it was, not busy.
        setStatus(QString());
        platform::RestorePointer();
        return asked.done;
    };
    static bool following = false;
    if (!following) {
        following = true;
        QObject::connect(&modelEvents(), &ModelEvents::configurationChanged, &modelEvents(), &followLifeCycle);
    }
}

} // namespace core
